#pragma once

#include <QStringList>

namespace vernoa::test {

// Every key of the settings file in the order it is read at start-up and written at exit.
inline const QStringList kSettingsOrder = {
    "Main/WallDir",      "Main/NowWallPaper", "Main/ChangeTimer", "Main/ChangeOnRun",
    "Main/ChangeOnExit", "Main/EnableTimer",  "Main/ChangeMode",  "Main/Align",
    "Main/SaveAspect",   "Main/NewBackColor", "Main/BackColor",   "Auto/Size",
    "Auto/LargeMode",    "Auto/SmallMode",    "Position/Top",     "Position/Left",
    "HotKey/Key",        "HotKey/Ctrl",       "HotKey/Alt",       "HotKey/Shift",
    "HotKey/Enabled",
};

} // namespace vernoa::test
