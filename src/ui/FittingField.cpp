#include "ui/FittingField.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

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
    const int room = textRoom();
    const double designSize = m_designFont.pointSizeF() > 0 ? m_designFont.pointSizeF()
                                                            : QFontInfo(m_designFont).pointSizeF();
    QFont wanted = m_designFont;
    double needed = QFontMetricsF(wanted).horizontalAdvance(text());
    // Smaller sizes of the same face until the text fits: in proportion first, then by quarter
    // points, as a face's widths do not scale exactly with its size.
    double size = designSize;
    while (room > 0 && needed > room && size > kSmallestPointSize) {
        size = std::max(kSmallestPointSize, std::min(size - 0.25, size * room / needed));
        wanted.setPointSizeF(size);
        needed = QFontMetricsF(wanted).horizontalAdvance(text());
    }
    if (wanted == font())
        return;
    m_fitting = true;
    setFont(wanted);
    m_fitting = false;
}

} // namespace vernoa
