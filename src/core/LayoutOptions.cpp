#include "LayoutOptions.h"

#include "common/NumberText.h"

#include <algorithm>

namespace vernoa {

bool LayoutOptions::backColorEnabled() const
{
    const bool enlargeInAuto = m_layout == 4 && (m_large == 3 || m_small == 3);
    return m_layout == 1 || m_layout == 3 || enlargeInAuto;
}

bool LayoutOptions::keepAspectEnabled() const
{
    const bool enlargeInAuto = m_layout == 4 && (m_large == 3 || m_small == 3);
    return m_layout == 3 || enlargeInAuto;
}

LayoutChoice LayoutOptions::choice() const
{
    LayoutChoice c;
    c.layoutMode = m_layout;
    c.keepAspect = m_keepAspect;
    c.largeMode = m_large;
    c.smallMode = m_small;
    c.threshold = m_threshold;
    return c;
}

void LayoutOptions::selectLayout(std::int16_t layout)
{
    m_layout = layout;
    if (backColorEnabled()) {
        applyBackgroundRule();
    } else {
        // Nothing of the screen stays uncovered: the desktop colour, and no swatch.
        m_swatchVisible = false;
        m_swatchShowsChosen = false;
    }
}

void LayoutOptions::clickBackColor(bool checked)
{
    m_backColorChecked = checked;
    applyBackgroundRule();
}

void LayoutOptions::setBackColorChecked(bool checked)
{
    if (checked == m_backColorChecked)
        return;
    m_backColorChecked = checked;
    applyBackgroundRule();
}

void LayoutOptions::applyBackgroundRule()
{
    m_swatchVisible = m_backColorChecked;
    m_swatchShowsChosen = m_backColorChecked;
}

void LayoutOptions::setChosenBackColor(ColorValue color)
{
    m_chosenBackColor = color;
    m_swatchShowsChosen = true;
}

void LayoutOptions::setThreshold(std::int16_t value)
{
    m_threshold = std::clamp<std::int16_t>(value, 0, 100);
    m_thresholdText = QString::number(m_threshold);
}

void LayoutOptions::setThresholdText(const QString& text)
{
    m_thresholdText = text;
    const double number = roundHalfEven(leadingNumber(text.toStdString()));
    const auto value = static_cast<std::int16_t>(std::clamp(number, 0.0, 100.0));
    if (value != m_threshold)
        setThreshold(value);
}

} // namespace vernoa
