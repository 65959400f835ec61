#pragma once

#include "Result.h"

#include <QString>

#include <memory>
#include <utility>

namespace vernoa {

// Starting Vernoa when the user signs in: the XDG autostart entry on Linux desktops, the Run
// key on Windows. Where the system offers neither, every call says "unsupported".
class LoginStart
{
public:
    enum class Status
    {
        Done,
        Unsupported,
        Failed,
    };
    // The code and, on failure, why in the system's words (`systemText`).
    struct [[nodiscard]] Result : vernoa::Result<Status>
    {
        Result() : vernoa::Result<Status>{Status::Failed, {}} {}
        Result(Status status, QString where, QString systemText)
            : vernoa::Result<Status>{status, std::move(systemText)}, where(std::move(where))
        {
        }

        // The file or registry value that was written or removed.
        QString where;
    };

    virtual ~LoginStart() = default;

    virtual bool isSupported() const = 0;
    // Whether the program is started at sign-in now (also when the user set it up by hand).
    virtual bool isEnabled() const = 0;
    // Turns the start at sign-in on or off; turning off what is already off succeeds.
    virtual Result setEnabled(bool on) = 0;
};

// The system's own mechanism for starting `executable` at sign-in.
std::unique_ptr<LoginStart> createLoginStart(const QString& executable);

} // namespace vernoa
