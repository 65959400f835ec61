#pragma once

#include "ui/FittingField.h"

namespace vernoa {

// A line edit that takes at most a few characters from the keyboard, yet shows in full a longer
// text the program puts in it (a stored "0005"). QLineEdit has a single maximum length for both,
// and cuts a text set to it down to that length ("0005" would show as "000"). Here the maximum
// length follows the text: the typing limit, or the text's own length when that is longer, so
// typing never makes the text longer than the limit or than it already is. A text too wide for
// the field at its font is shown in a smaller size of that font, so all of it stays in view.
class TypingLimitField : public FittingField
{
    Q_OBJECT
public:
    TypingLimitField(const QString& text, int typingLimit, QWidget* parent = nullptr);

    int typingLimit() const { return m_typingLimit; }

    // Sets the whole text. This hides QLineEdit::setText, which would cut it to the current
    // maximum length: set the text through this type.
    void setText(const QString& text);

private:
    void followText();

    int m_typingLimit;
};

} // namespace vernoa
