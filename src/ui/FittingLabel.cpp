#include "ui/FittingLabel.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>

namespace vernoa {

namespace {

// The same face at `factor` times the size, in the unit the font was given in.
QFont scaled(const QFont& font, double factor)
{
    QFont smaller = font;
    if (font.pointSizeF() > 0)
        smaller.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        smaller.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * factor)));
    return smaller;
}

double pointSizeOf(const QFont& font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
}

} // namespace

FittingLabel::FittingLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent), m_designFont(font())
{
}

void FittingLabel::setDesignedGeometry(const QRect& box)
{
    m_designed = box;
    fitText();
}

void FittingLabel::setRoom(int left, int right)
{
    m_roomLeft = left;
    m_roomRight = right;
    fitText();
}

void FittingLabel::setText(const QString& text)
{
    QLabel::setText(text);
    fitText();
}

void FittingLabel::fitText()
{
    if (m_designed.isNull())
        return;
    QRect box = m_designed;
    QFont wanted = m_designFont;
    if (!wordWrap() && !text().isEmpty()) {
        int needed = neededWidth(QFontMetrics(wanted));
        if (hasRoom()) {
            // The box widens on one side only: the room on the other side is of no use.
            const int room =
                alignment() & Qt::AlignRight
                    ? m_designed.right() - std::min(m_roomLeft, m_designed.left()) + 1
                    : std::max(m_roomRight, m_designed.right()) - m_designed.left() + 1;
            // Smaller sizes of the same face until the text fits: in proportion first, then by
            // quarter points, as a face's widths do not scale exactly with its size.
            const double designSize = pointSizeOf(m_designFont);
            double size = designSize;
            while (needed > room && size > kSmallestPointSize && designSize > 0) {
                size = std::max(kSmallestPointSize,
                                std::min(size - 0.25, size * room / static_cast<double>(needed)));
                wanted = scaled(m_designFont, size / designSize);
                needed = neededWidth(QFontMetrics(wanted));
            }
            needed = std::min(needed, room);
        }
        if (needed > box.width()) {
            if (alignment() & Qt::AlignRight)
                box.setLeft(box.right() + 1 - needed);
            else
                box.setWidth(needed);
        }
    }
    if (wanted != font()) {
        m_fitting = true;
        setFont(wanted);
        m_fitting = false;
    }
    if (geometry() != box)
        setGeometry(box);
}

void FittingLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // Another face or style draws the same text wider or narrower.
    if (event->type() == QEvent::FontChange && !m_fitting) {
        m_designFont = font();
        fitText();
    } else if (event->type() == QEvent::StyleChange) {
        fitText();
    }
}

int FittingLabel::neededWidth(const QFontMetrics& metrics) const
{
    // Besides the text: the frame and contents margins, the label's margin on both sides, and
    // the indent on the aligned side, which a framed label without one sets to half an "x".
    const int border = width() - contentsRect().width();
    int indent = this->indent();
    if (indent < 0)
        indent = frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    return metrics.horizontalAdvance(text()) + border + 2 * margin() + indent;
}

} // namespace vernoa
