#include "ui/FittingLabel.h"

#include "ui/FontFitting.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace vernoa {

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
            wanted = fontToFit(m_designFont, room, [this](const QFont& font) {
                return neededWidth(QFontMetrics(font));
            });
            needed = std::min(neededWidth(QFontMetrics(wanted)), room);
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
