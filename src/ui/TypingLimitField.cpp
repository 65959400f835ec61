#include "ui/TypingLimitField.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace vernoa {

TypingLimitField::TypingLimitField(const QString& text, int typingLimit, QWidget* parent)
    : QLineEdit(parent), m_typingLimit(typingLimit), m_designFont(font())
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

void TypingLimitField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && !m_fitting) {
        m_designFont = font();
        fitText();
    }
}

void TypingLimitField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    fitText();
}

void TypingLimitField::fitText()
{
    // The room the text has: the style's contents rectangle less the line edit's side margins.
    QStyleOptionFrame option;
    initStyleOption(&option);
    constexpr int kSideMargin = 2;
    const double room =
        style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width() -
        2 * kSideMargin;
    const double needed = QFontMetricsF(m_designFont).horizontalAdvance(text());
    QFont wanted = m_designFont;
    if (room > 0 && needed > room && m_designFont.pointSizeF() > 0)
        wanted.setPointSizeF(std::max(6.0, m_designFont.pointSizeF() * room / needed));
    if (wanted == font())
        return;
    m_fitting = true;
    setFont(wanted);
    m_fitting = false;
}

void TypingLimitField::followText()
{
    fitText();
    const int wanted = std::max(m_typingLimit, static_cast<int>(text().size()));
    if (maxLength() == wanted)
        return;
    // A new maximum length puts the text back in, which moves the cursor to its end.
    const int cursor = cursorPosition();
    setMaxLength(wanted);
    setCursorPosition(cursor);
}

} // namespace vernoa
