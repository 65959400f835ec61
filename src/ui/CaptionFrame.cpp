#include "ui/CaptionFrame.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>

namespace vernoa {

namespace {

// The first run of two or more blanks inside the caption, with words on both sides.
QRegularExpressionMatch blankRun(const QString& caption)
{
    static const QRegularExpression run(QStringLiteral("\\S( {2,})\\S"));
    return run.match(caption);
}

} // namespace

CaptionFrame::CaptionFrame(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

void CaptionFrame::setCaptionGapEnd(int x)
{
    m_gapEnd = x;
    update();
}

QList<QRect> CaptionFrame::captionRects() const
{
    const QString caption = title();
    if (caption.isEmpty())
        return {};
    const QFontMetrics metrics(font());
    const int height = metrics.height();
    const QRegularExpressionMatch match = blankRun(caption);
    if (!match.hasMatch()) {
        return {QRect(kCaptionIndent, 0, metrics.horizontalAdvance(caption), height)};
    }
    const QString before = caption.left(match.capturedStart(1));
    const QString after = caption.mid(match.capturedEnd(1));
    const int naturalGapEnd =
        kCaptionIndent + metrics.horizontalAdvance(caption.left(match.capturedEnd(1)));
    const int afterLeft = std::max(naturalGapEnd, m_gapEnd);
    return {QRect(kCaptionIndent, 0, metrics.horizontalAdvance(before), height),
            QRect(afterLeft, 0, metrics.horizontalAdvance(after), height)};
}

void CaptionFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());

    // An etched line through the middle of the caption. The styles' own group-box frames
    // start below a caption row of their own, which the hand-placed contents would overlap.
    const QRect line = rect().adjusted(0, metrics.height() / 2, 0, 0);
    qDrawShadeRect(&painter, line, palette(), true, 1, 0);

    const QList<QRect> words = captionRects();
    if (words.isEmpty())
        return;
    // The line is broken from just before the first word to just after the last, blanks
    // included, so controls laid over the blanks sit in the caption's line.
    const int pad = 2;
    const QRect behind(words.first().left() - pad, 0,
                       words.last().right() - words.first().left() + 1 + 2 * pad, metrics.height());
    painter.fillRect(behind, palette().brush(backgroundRole()));

    const QString caption = title();
    const QRegularExpressionMatch match = blankRun(caption);
    const QStringList texts = words.size() == 1 ? QStringList{caption}
                                                : QStringList{caption.left(match.capturedStart(1)),
                                                              caption.mid(match.capturedEnd(1))};
    for (qsizetype k = 0; k < words.size(); ++k) {
        style()->drawItemText(&painter, words[k], Qt::AlignLeft | Qt::AlignVCenter, palette(),
                              isEnabled(), texts[k], QPalette::WindowText);
    }
}

} // namespace vernoa
