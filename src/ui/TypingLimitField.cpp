#include "ui/TypingLimitField.h"

#include <algorithm>

namespace vernoa {

TypingLimitField::TypingLimitField(const QString& text, int typingLimit, QWidget* parent)
    : FittingField(QString(), parent), m_typingLimit(typingLimit)
{
    setText(text);
    // The user may shorten a long text; the limit then comes down with it.
    connect(this, &QLineEdit::textChanged, this, &TypingLimitField::followText);
}

void TypingLimitField::setText(const QString& text)
{
    // Room for the whole text before it goes in, then the limit it leaves for typing.
    if (text.size() > maxLength())
        setMaxLength(static_cast<int>(text.size()));
    QLineEdit::setText(text);
    followText();
}

void TypingLimitField::followText()
{
    const int wanted = std::max(m_typingLimit, static_cast<int>(text().size()));
    if (maxLength() == wanted)
        return;
    // A new maximum length puts the text back in, which moves the cursor to its end.
    const int cursor = cursorPosition();
    setMaxLength(wanted);
    setCursorPosition(cursor);
}

} // namespace vernoa
