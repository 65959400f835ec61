#include "ui/FittingLabel.h"

#include <QEvent>

namespace vernoa {

FittingLabel::FittingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void FittingLabel::setDesignedGeometry(const QRect& box)
{
    m_designed = box;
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
    if (!wordWrap() && !text().isEmpty()) {
        const int needed = neededWidth();
        if (needed > box.width()) {
            if (alignment() & Qt::AlignRight)
                box.setLeft(box.right() + 1 - needed);
            else
                box.setWidth(needed);
        }
    }
    if (geometry() != box)
        setGeometry(box);
}

void FittingLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // Another face or style draws the same text wider or narrower.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitText();
}

int FittingLabel::neededWidth() const
{
    // Besides the text: the frame and contents margins, the label's margin on both sides, and
    // the indent on the aligned side, which a framed label without one sets to half an "x".
    const int border = width() - contentsRect().width();
    int indent = this->indent();
    if (indent < 0)
        indent = frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    return fontMetrics().horizontalAdvance(text()) + border + 2 * margin() + indent;
}

} // namespace vernoa
