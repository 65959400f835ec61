#include "LayoutChoice.h"

#include <algorithm>

namespace vernoa {

namespace {

// "拡大": fit when the aspect ratio is kept, else stretch.
RenderMode enlargeMode(bool keepAspect)
{
    return keepAspect ? RenderMode::Fit : RenderMode::Stretch;
}

// A sub-choice of the automatic layout: 1 centre, 2 tile, 3 enlarge, anything else nothing.
RenderMode subChoiceMode(int subChoice, bool keepAspect)
{
    switch (subChoice) {
    case 1:
        return RenderMode::Centre;
    case 2:
        return RenderMode::Tile;
    case 3:
        return enlargeMode(keepAspect);
    default:
        return RenderMode::None;
    }
}

} // namespace

bool isLargePicture(int threshold, QSize picture, QSize screen)
{
    // Single precision throughout, the product included: p is itself a single, so a picture of
    // 350 px on a 1000 px screen gives p = 35 exactly and counts as large at a threshold of 35.
    const float rW = static_cast<float>(picture.width()) / static_cast<float>(screen.width());
    const float rH = static_cast<float>(picture.height()) / static_cast<float>(screen.height());
    const float m = std::min(rW, rH);
    const float p = m * 100.0f;
    return !(static_cast<float>(threshold) > p);
}

RenderMode chooseRenderMode(const LayoutChoice& choice, QSize picture, QSize screen)
{
    switch (choice.layoutMode) {
    case static_cast<int>(LayoutMode::Centre):
        return RenderMode::Centre;
    case static_cast<int>(LayoutMode::Tile):
        return RenderMode::Tile;
    case static_cast<int>(LayoutMode::Enlarge):
        return enlargeMode(choice.keepAspect);
    case static_cast<int>(LayoutMode::Automatic):
        if (screen.isEmpty())
            return RenderMode::None;
        return subChoiceMode(isLargePicture(choice.threshold, picture, screen) ? choice.largeMode
                                                                               : choice.smallMode,
                             choice.keepAspect);
    default:
        return RenderMode::None;
    }
}

} // namespace vernoa
