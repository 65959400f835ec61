#pragma once

#include <QString>

#include <cstdint>

namespace vernoa {

// The window-level values the controller holds itself. Everything else the window shows has
// its own owner: the layout options, the browser and its selection, the schedule, the change
// command's preview and the hotkey.
struct MainModel
{
    std::int16_t changeOnRun = 0;  // "起動時に壁紙を変更する"
    std::int16_t changeOnExit = 0; // "終了時に壁紙を変更しておく"
    std::int16_t changeOrder = 1;  // the rotation order, the "順序" group's selection

    // The window's top-left corner in twips, and whether it is in view.
    double top = 0;
    double left = 0;
    bool windowVisible = false;

    QString resolutionText;  // Label10
    QString fileListToolTip; // the file list's tooltip, set at the end of the start-up
};

} // namespace vernoa
