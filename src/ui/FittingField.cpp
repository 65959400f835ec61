#include "ui/FittingField.h"

#include "ui/FontFitting.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionFrame>

namespace vernoa {

FittingField::FittingField(const QString& text, QWidget* parent)
    : QLineEdit(text, parent), m_designFont(font())
{
    // Every change of the text, typed or set by the program, whichever setText it went through.
    connect(this, &QLineEdit::textChanged, this, &FittingField::fitText);
}

int FittingField::textRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    // QLineEdit keeps two pixels on either side of its text, and scrolls once the text and the
    // cursor after it are wider than what is left.
    constexpr int kSideMargin = 2;
    constexpr int kCursorWidth = 1;
    const QMargins text = textMargins();
    return style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width() -
           text.left() - text.right() - 2 * kSideMargin - kCursorWidth;
}

void FittingField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange && !m_fitting) {
        m_designFont = font();
        fitText();
    } else if (event->type() == QEvent::StyleChange) {
        fitText();
    }
}

void FittingField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    fitText();
}

void FittingField::fitText()
{
    const QFont wanted = fontToFit(m_designFont, textRoom(), [this](const QFont& font) {
        return QFontMetricsF(font).horizontalAdvance(text());
    });
    if (wanted == font())
        return;
    m_fitting = true;
    setFont(wanted);
    m_fitting = false;
}

} // namespace vernoa
