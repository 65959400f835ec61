#pragma once

#include "AppSettings.h"

#include <QString>

namespace vernoa {

// The window-level values the controller holds itself. Everything else the window shows has
// its own owner: the layout options, the browser and its selection, the schedule, the change
// command's preview and the hotkey.
struct MainModel
{
    // Until the settings are restored, their defaults.
    bool changeOnRun = AppSettings::byDefault().changeOnRun; // "起動時に壁紙を変更する"
    bool changeOnExit = AppSettings::byDefault().changeOnExit; // "終了時に壁紙を変更しておく"
    // The rotation order, the "順序" group's selection.
    ChangeOrder changeOrder = AppSettings::byDefault().changeMode;

    // The window's top-left corner in twips, and whether it is in view.
    double top = 0;
    double left = 0;
    bool windowVisible = false;

    QString resolutionText;  // Label10
    QString fileListToolTip; // the file list's tooltip, set at the end of the start-up
};

} // namespace vernoa
