#pragma once

#include <QLabel>
#include <QRect>

namespace vernoa {

// A one-line label whose text the program makes up as it runs: a time, a countdown, the screen's
// resolution. The design sized its box for the texts of one locale in one face; another locale
// ("4:14:38 AM") or another face can need more room. Then the box widens away from the side
// the text is aligned to, so the text stays where the design puts it, and it goes back to the
// designed width when the text is short again. It is never narrower than the design.
class FittingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit FittingLabel(const QString& text, QWidget* parent = nullptr);

    // The box the design gives the label, in its parent's coordinates. Until it is given, the
    // label keeps whatever geometry it is set to.
    void setDesignedGeometry(const QRect& box);
    QRect designedGeometry() const { return m_designed; }

    // Sets the text and fits the box to it. This hides QLabel::setText, which knows nothing of
    // the fitting: set the text through this type.
    void setText(const QString& text);

    // Fits the box to the text, font and alignment in effect; for a change of alignment, which
    // the label does not hear of.
    void fitText();

protected:
    void changeEvent(QEvent* event) override;

private:
    int neededWidth() const;

    QRect m_designed;
};

} // namespace vernoa
