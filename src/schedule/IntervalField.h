#pragma once

#include <QString>

namespace vernoa {

// The interval field "Text1" with its spinner "UpDown1": minutes between timed changes.
class IntervalField
{
public:
    static constexpr int kMinimum = 1;
    static constexpr int kMaximum = 999;
    // The field takes at most this many characters from the keyboard. Text set by the program
    // (a value from the settings file) is not cut; the range rule corrects it instead, so a
    // stored "1000" becomes "999" and not "100".
    static constexpr int kMaxLength = 3;

    // The text the field holds once the interval rule has run on `text`: below 1 becomes "1",
    // above 999 becomes "999", text that does not begin with a number reads as 0 and becomes
    // "1"; anything else stays exactly as typed ("2.5", " 7"). Each correction is itself a
    // change of the text and runs the rule again, which always settles at once.
    static QString corrected(const QString& text);

    // The number of minutes a text stands for: its leading number rounded to an integer,
    // ties to even ("2.5" -> 2, "3.5" -> 4). Out-of-range texts are not clamped here.
    static int minutes(const QString& text);
};

} // namespace vernoa
