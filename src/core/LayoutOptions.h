#pragma once

#include "common/ColorValue.h"
#include "wallpaper/LayoutChoice.h"

#include <QString>

#include <cstdint>

namespace vernoa {

// What the automatic layout does with a large or a small picture: the two sub-choices.
enum class SizeMode : std::int16_t
{
    Centre = 1,  // "中央"
    Tile = 2,    // "並べて"
    Enlarge = 3, // "拡大"
};

// The "表示位置" group and the background colour: which option buttons are selected, which
// controls can be used, and which colour the swatch shows. The one owner of these values: the
// window mirrors it and the composition reads its choice from it.
//
// The enabled states of "背景色を指定する" and "縦横比を維持" are judged by the option buttons
// as they are selected now. The swatch follows its own rules: a click on a layout or on the
// colour box sets it, a click on an automatic sub-choice only changes what is enabled, so the
// colour in effect stays as it was until the next click on a layout or the box.
class LayoutOptions
{
public:
    LayoutOptions();

    // Option buttons selected. Before the settings are restored no layout is
    // selected, and the automatic sub-choices show their designed selections, "拡大" for large
    // pictures and "並べて" for small ones.
    LayoutMode layout() const { return m_layout; }
    SizeMode largeMode() const { return m_large; }
    SizeMode smallMode() const { return m_small; }
    bool keepAspect() const { return m_keepAspect; }
    bool backColorChecked() const { return m_backColorChecked; }
    std::int16_t threshold() const { return m_threshold; }
    const QString& thresholdText() const { return m_thresholdText; }

    // The desktop colour and the colour last picked (or restored).
    ColorValue defaultBackColor() const { return m_defaultBackColor; }
    ColorValue chosenBackColor() const { return m_chosenBackColor; }

    // "背景色を指定する": where part of the screen can stay uncovered.
    bool backColorEnabled() const;
    // "縦横比を維持": where a picture can be enlarged.
    bool keepAspectEnabled() const;
    // The threshold and the two sub-choice groups: only for the automatic layout.
    bool autoEnabled() const { return m_layout == LayoutMode::Automatic; }

    bool swatchVisible() const { return m_swatchVisible; }
    // The swatch's colour, which is the background colour in effect.
    ColorValue backColor() const
    {
        return m_swatchShowsChosen ? m_chosenBackColor : m_defaultBackColor;
    }

    // What the composition draws with these options.
    LayoutChoice choice() const;

    // A layout's button was selected: the enabled states follow, and the swatch with them.
    void selectLayout(LayoutMode layout);
    // An automatic sub-choice was selected: the enabled states follow, the swatch stays.
    void selectLargeMode(SizeMode mode) { m_large = mode; }
    void selectSmallMode(SizeMode mode) { m_small = mode; }
    void setKeepAspect(bool on) { m_keepAspect = on; }

    // A click on "背景色を指定する": its rule runs even when the mark does not change.
    void clickBackColor(bool checked);
    // The box set by the program: its rule runs only when the mark changes.
    void setBackColorChecked(bool checked);
    // A colour for the swatch, restored or picked: it becomes the chosen colour and the one in
    // effect.
    void setChosenBackColor(ColorValue color);

    // The threshold scroll bar, 0 to 100; the field shows its value.
    void setThreshold(int value);
    // The threshold field was edited: the scroll bar takes its number, rounded and kept within
    // its range, and the field shows the bar's value when that moved it.
    void setThresholdText(const QString& text);

private:
    void applyBackgroundRule();

    LayoutMode m_layout = LayoutMode::None;
    SizeMode m_large;
    SizeMode m_small;
    bool m_keepAspect;
    bool m_backColorChecked;
    std::int16_t m_threshold;
    QString m_thresholdText;
    ColorValue m_defaultBackColor = kDefaultBackColor;
    ColorValue m_chosenBackColor = kDefaultBackColor;
    bool m_swatchVisible = false;
    bool m_swatchShowsChosen = true;
};

} // namespace vernoa
