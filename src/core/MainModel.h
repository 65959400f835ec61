#pragma once

#include "AppSettings.h"
#include "browser/Volumes.h"
#include "common/ColorValue.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

namespace vernoa {

// What the main window shows: the values of its controls and the window-level values that go
// with them. The logic changes it; the window mirrors it.
struct MainModel
{
    // The persisted controls, as the window holds them (the folder list's path, the selection,
    // the interval text, the check boxes, the option choices, the swatch's colour, the
    // threshold, the window position in twips, the hotkey).
    AppSettings controls;

    // Option choices in effect (0: none chosen yet).
    std::int16_t changeOrder = 0;
    std::int16_t layoutMode = 0;
    std::int16_t largeMode = 0;
    std::int16_t smallMode = 0;

    // Which layout controls can be used now, and the swatch.
    bool backColorEnabled = false;  // Check4
    bool keepAspectEnabled = false; // Check5
    bool autoEnabled = false;       // the threshold and the automatic sub-choices
    bool swatchVisible = false;
    QColor swatchColor; // controls.backColor as drawn
    QString thresholdText = QStringLiteral("35");

    ColorValue defaultBackColor = kDefaultBackColor;
    ColorValue chosenBackColor = kDefaultBackColor;

    // The picture folder browser: the folder list's path is controls.wallDir and the file
    // list's selection is controls.nowWallPaper (-1 for none).
    QList<Volume> volumes;
    QString drivePath; // the drive list's value
    QStringList fileNames;
    QString fileListToolTip;
    double lastChangeTime = 0; // date values; the last change is their sum
    double lastChangeDate = 0;
    bool timerIconOn = false; // icon 102 rather than 101
    QString trayToolTip;      // "あと…後に変更"
    int spinnerValue = 10;    // UpDown1

    QString lastChangeText; // Label4
    QString nextChangeText; // Label6
    QString remainingText;  // Label7
    QString resolutionText; // Label10

    QImage preview;             // the preview box's picture
    QString previewMessage;     // shown instead when the picture could not be read
    bool changeEnabled = false; // Command1, from the first composition on
    QString changeProblem;      // why the last change did not reach the desktop; empty when it did

    bool hotkeyEditable = true; // Text2 and the modifier boxes, locked while the hotkey is on

    bool windowVisible = false;
};

} // namespace vernoa
