/*
 * Holds the layout group's selections and derives from them which controls are enabled and which
 * colour the swatch shows. Selecting a layout and clicking the background-colour box both go
 * through applyBackgroundRule, which makes the swatch follow the box. Selecting a sub-choice
 * leaves the swatch untouched. The threshold setters keep the value within the range of the size
 * setting's row, and the text setter passes its number on to the scroll bar.
 */
#include "LayoutOptions.h"

#include "AppSettings.h"
#include "common/NumberText.h"

#include <algorithm>

namespace vernoa {

namespace {
// For example, Automatic with large Enlarge and small Tile gives true, while Automatic with
// neither set to Enlarge gives false.
bool enlargesInAuto(LayoutMode layout, SizeMode large, SizeMode small)
{
    return layout == LayoutMode::Automatic &&
           (large == SizeMode::Enlarge || small == SizeMode::Enlarge);
}
} // namespace

// The sub-choices, the boxes and the threshold show the settings' defaults until the settings
// are restored.
LayoutOptions::LayoutOptions()
    : m_large(AppSettings::byDefault().largeMode), m_small(AppSettings::byDefault().smallMode),
      m_keepAspect(AppSettings::byDefault().saveAspect),
      m_backColorChecked(AppSettings::byDefault().newBackColor),
      m_threshold(AppSettings::byDefault().size), m_thresholdText(QString::number(m_threshold))
{
}

bool LayoutOptions::backColorEnabled() const
{
    // Tile is the only layout that never enables the box outside the automatic case.
    return m_layout == LayoutMode::Centre || m_layout == LayoutMode::Enlarge ||
           enlargesInAuto(m_layout, m_large, m_small);
}

bool LayoutOptions::keepAspectEnabled() const
{
    return m_layout == LayoutMode::Enlarge || enlargesInAuto(m_layout, m_large, m_small);
}

LayoutChoice LayoutOptions::choice() const
{
    LayoutChoice c;
    c.layoutMode = static_cast<int>(m_layout);
    c.keepAspect = m_keepAspect;
    c.largeMode = static_cast<int>(m_large);
    c.smallMode = static_cast<int>(m_small);
    c.threshold = m_threshold;
    return c;
}

void LayoutOptions::selectLayout(LayoutMode layout)
{
    m_layout = layout;
    // Back in an enabled layout, the swatch follows the box again, whatever the chosen colour did
    // meanwhile.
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
    // Unlike clickBackColor, a repeated value does not rerun the rule.
    if (checked == m_backColorChecked)
        return;
    m_backColorChecked = checked;
    applyBackgroundRule();
}

void LayoutOptions::applyBackgroundRule()
{
    // An unchecked box hides the swatch, and backColor() falls back to the desktop colour.
    m_swatchVisible = m_backColorChecked;
    m_swatchShowsChosen = m_backColorChecked;
}

void LayoutOptions::setChosenBackColor(ColorValue color)
{
    m_chosenBackColor = color;
    // The chosen colour takes effect even while the box is unchecked and the swatch hidden.
    m_swatchShowsChosen = true;
}

void LayoutOptions::setThreshold(int value)
{
    // The scroll bar's range is the setting's.
    const SettingRow& row = settingRow(&AppSettings::size);
    // A value outside the range, such as 150, becomes maxValid, and the text is rewritten to that
    // clamped number.
    m_threshold = static_cast<std::int16_t>(std::clamp(value, row.minValid, row.maxValid));
    m_thresholdText = QString::number(m_threshold);
}

void LayoutOptions::setThresholdText(const QString& text)
{
    m_thresholdText = text;
    const SettingRow& row = settingRow(&AppSettings::size);
    // Rounding is half to even, so 2.5 gives 2 and 3.5 gives 4.
    const double number = roundHalfEven(leadingNumber(text.toStdString()));
    // Clamping happens while the number is still a double, so a huge typed number never reaches an
    // int cast that cannot hold it.
    const auto value = static_cast<int>(
        std::clamp(number, static_cast<double>(row.minValid), static_cast<double>(row.maxValid)));
    // When the value is unchanged, the field keeps the text as typed; for example "07" stays "07"
    // when the threshold is already 7.
    if (value != m_threshold)
        setThreshold(value);
}

} // namespace vernoa
