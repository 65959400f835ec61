#pragma once

#include "Win32RunKey.h"
#include "platform/LoginStart.h"

namespace vernoa {

// Starting Vernoa at sign-in through the user's Run key.
class WindowsLoginStart : public LoginStart
{
public:
    explicit WindowsLoginStart(const QString& executable) : m_executable(executable) {}

    bool isSupported() const override { return true; }
    bool isEnabled() const override { return m_key.isEnabled(); }
    Result setEnabled(bool on) override;

private:
    QString m_executable;
    Win32RunKey m_key;
};

} // namespace vernoa
