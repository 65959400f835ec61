#pragma once

#include <QDateTime>

namespace vernoa {

// The current local date and time; replaced by a settable clock in tests.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace vernoa
