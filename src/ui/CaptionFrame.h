#pragma once

#include <QGroupBox>
#include <QList>
#include <QRect>

namespace vernoa {

// A frame whose caption sits on its top border line, near the left end, the line broken behind
// the caption's text. Controls inside are placed by hand relative to the frame's outer corner.
//
// A caption may hold a run of blanks over which the window lays other controls, so that the
// caption, the controls and the caption's last words read as one line. The blanks' width
// depends on the font; setCaptionGapEnd() makes sure the words after the run start only past
// the controls laid over it.
class CaptionFrame : public QGroupBox
{
    Q_OBJECT
public:
    explicit CaptionFrame(const QString& caption, QWidget* parent = nullptr);

    // The words after the caption's run of blanks start no further left than x (in this
    // frame's coordinates). A caption without such a run is not affected.
    void setCaptionGapEnd(int x);

    // Where the caption's words are drawn, in this frame's coordinates: one rectangle, or two
    // when the caption has a run of blanks (the words before it, the words after it).
    QList<QRect> captionRects() const;

    // Where the caption's text starts, measured from the frame's left edge.
    static constexpr int kCaptionIndent = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_gapEnd = 0;
};

} // namespace vernoa
