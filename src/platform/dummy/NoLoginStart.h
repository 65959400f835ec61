#pragma once

#include "platform/LoginStart.h"

namespace vernoa {

// Where Vernoa knows no way to start at sign-in: says so, changes nothing.
class NoLoginStart : public LoginStart
{
public:
    bool isSupported() const override { return false; }
    bool isEnabled() const override { return false; }
    Result setEnabled(bool) override { return {Status::Unsupported, {}, {}}; }
};

} // namespace vernoa
