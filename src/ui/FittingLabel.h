#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>

class QFontMetrics;

namespace vernoa {

// A one-line label whose text the program makes up as it runs: a time, a countdown, the screen's
// resolution. The design sized its box for the texts of one locale in one face; another locale
// ("12:58:59 PM") or another face can need more room. Then the box widens away from the side
// the text is aligned to, so the text stays where the design puts it, as far as the room beside
// it allows; a text wider still is shown in a smaller size of the label's font, so all of it
// stays in view and clear of the neighbours. The box and the font go back to the design's when
// the text is short again. The box is never narrower than the design.
class FittingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit FittingLabel(const QString& text, QWidget* parent = nullptr);

    // The box the design gives the label, in its parent's coordinates. Until it is given, the
    // label keeps whatever geometry it is set to.
    void setDesignedGeometry(const QRect& box);
    QRect designedGeometry() const { return m_designed; }

    // How far the label may widen: the span from `left` to `right` (inclusive) in its parent's
    // coordinates, the designed box always included. Until it is given, the label widens as far
    // as its text needs.
    void setRoom(int left, int right);
    int roomLeft() const { return m_roomLeft; }
    int roomRight() const { return m_roomRight; }

    // The font the label was given; font() is a smaller size of it while a text needs that.
    QFont designedFont() const { return m_designFont; }

    // Sets the text and fits the box to it. This hides QLabel::setText, which knows nothing of
    // the fitting: set the text through this type.
    void setText(const QString& text);

    // Fits the box to the text, font and alignment in effect; for a change of alignment, which
    // the label does not hear of.
    void fitText();

protected:
    void changeEvent(QEvent* event) override;

private:
    int neededWidth(const QFontMetrics& metrics) const;
    bool hasRoom() const { return m_roomLeft <= m_roomRight; }

    QRect m_designed;
    int m_roomLeft = 0;
    int m_roomRight = -1; // none until setRoom
    QFont m_designFont;
    bool m_fitting = false;
};

} // namespace vernoa
