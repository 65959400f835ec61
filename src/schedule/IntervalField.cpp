#include "IntervalField.h"

#include "common/NumberText.h"

#include <algorithm>

namespace vernoa {

namespace {
double numberOf(const QString& text)
{
    return leadingNumber(text.toStdString());
}
} // namespace

QString IntervalField::corrected(const QString& text)
{
    QString current = text;
    // The rule reruns on its own corrections; "1" and "999" are in range, so this settles on
    // the second pass at the latest.
    for (;;) {
        const double number = numberOf(current);
        if (number < kMinimum)
            current = QString::number(kMinimum);
        else if (number > kMaximum)
            current = QString::number(kMaximum);
        else
            return current;
    }
}

int IntervalField::minutes(const QString& text)
{
    // Anything the range rule lets through fits an int; keep stray texts (a run of 400 nines)
    // from overflowing the conversion.
    return static_cast<int>(std::clamp(roundHalfEven(numberOf(text)), -1.0e9, 1.0e9));
}

} // namespace vernoa
