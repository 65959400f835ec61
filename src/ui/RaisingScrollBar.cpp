#include "ui/RaisingScrollBar.h"

namespace vernoa {

RaisingScrollBar::RaisingScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent)
{
    setInvertedAppearance(true);
    // The wheel follows the thumb: turning it up raises the value.
    setInvertedControls(false);
    // Keys would need the steps turned round a second time; the bar is worked by mouse only,
    // as a scroll bar is by default.
    setFocusPolicy(Qt::NoFocus);
    // While actionTriggered runs, value() still holds the value before the action and the
    // position set here is the one that is taken.
    connect(this, &QAbstractSlider::actionTriggered, this, &RaisingScrollBar::turnRound);
}

void RaisingScrollBar::turnRound(int action)
{
    switch (action) {
    case SliderSingleStepAdd:
        setSliderPosition(value() - singleStep());
        break;
    case SliderSingleStepSub:
        setSliderPosition(value() + singleStep());
        break;
    case SliderPageStepAdd:
        setSliderPosition(value() - pageStep());
        break;
    case SliderPageStepSub:
        setSliderPosition(value() + pageStep());
        break;
    default: // dragging the thumb and the wheel already follow the appearance
        break;
    }
}

} // namespace vernoa
