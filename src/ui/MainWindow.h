#pragma once

#include "ui/FittingField.h"
#include "ui/FittingLabel.h"
#include "ui/TypingLimitField.h"

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QColor;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTreeView;

namespace vernoa {

class UpDownSpinner;

// The main window "Form1": every control with its text, place and initial state. A view only:
// the reactions of the controls are wired by the logic that owns them. Each control's
// objectName is its numbered name ("Command1", "Option2(3)", "Check3(0)").
//
// Places and sizes are those of the design in twips divided by 15, i.e. logical pixels at
// 96 dpi; Qt scales logical pixels on screens of other densities.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Picture folder browser.
    QComboBox* driveList() const { return m_drive; }   // Drive1
    QTreeView* folderList() const { return m_folder; } // Dir1
    QListWidget* fileList() const { return m_files; }  // File1

    // Rotation order "順序": index 1 ascending, 2 descending, 3 random.
    QGroupBox* orderFrame() const { return m_orderFrame; } // Frame1
    QRadioButton* orderOption(int i) const;                // Option1(i), i = 1..3
    QButtonGroup* orderGroup() const { return m_orderGroup; }

    // Layout "表示位置": index 1 centre, 2 tile, 3 enlarge, 4 automatic.
    QGroupBox* layoutFrame() const { return m_layoutFrame; } // Frame2
    QRadioButton* layoutOption(int i) const;                 // Option2(i), i = 1..4
    QButtonGroup* layoutGroup() const { return m_layoutGroup; }
    QCheckBox* keepAspectCheck() const { return m_keepAspect; } // Check5

    // The automatic layout's threshold and its choices for large and small pictures
    // (index 1 centre, 2 tile, 3 enlarge).
    FittingField* thresholdField() const { return m_thresholdField; } // Text3
    QScrollBar* thresholdScroll() const { return m_thresholdScroll; } // VScroll1, top = 100
    QGroupBox* largeFrame() const { return m_largeFrame; }            // Frame3
    QRadioButton* largeOption(int i) const;                           // Option3(i), i = 1..3
    QButtonGroup* largeGroup() const { return m_largeGroup; }
    QGroupBox* smallFrame() const { return m_smallFrame; } // Frame4
    QRadioButton* smallOption(int i) const;                // Option4(i), i = 1..3
    QButtonGroup* smallGroup() const { return m_smallGroup; }

    // Background colour.
    QCheckBox* backColorCheck() const { return m_backColorCheck; } // Check4
    QFrame* swatch() const { return m_swatch; }                    // Picture1
    void setSwatchColor(const QColor& color);
    QColor swatchColor() const;

    // Preview of the composed wallpaper; its drawing area is 320 × 240 pixels.
    QLabel* previewBox() const { return m_preview; } // Image2

    // Change schedule.
    // The interval field takes three digits from the keyboard and shows a stored text in full.
    // The time and countdown labels widen when their text needs it, as far as their
    // neighbours allow, and beyond that show it smaller. Set their texts through these types,
    // not as QLineEdit or QLabel.
    TypingLimitField* intervalField() const { return m_intervalField; }  // Text1
    UpDownSpinner* intervalSpinner() const { return m_intervalSpinner; } // UpDown1
    QCheckBox* timerCheck() const { return m_timerCheck; }               // Check2
    FittingLabel* lastChangeLabel() const { return m_lastChange; }       // Label4
    FittingLabel* nextChangeLabel() const { return m_nextChange; }       // Label6
    FittingLabel* remainingLabel() const { return m_remaining; }         // Label7

    // Change at start-up and at exit.
    QCheckBox* changeOnRunCheck() const { return m_changeOnRun; }   // Check1
    QCheckBox* changeOnExitCheck() const { return m_changeOnExit; } // Check6

    // Hotkey: index 0 "use the hotkey", 1 Ctrl, 2 Alt, 3 Shift.
    QCheckBox* hotkeyCheck(int i) const;                        // Check3(i), i = 0..3
    FittingField* hotkeyField() const { return m_hotkeyField; } // Text2

    // The resolution line under the preview; it widens when its text needs it.
    FittingLabel* resolutionLabel() const { return m_resolution; } // Label10
    void setResolutionLine(const QString& text);

    QPushButton* changeButton() const { return m_change; } // Command1
    QPushButton* closeButton() const { return m_close; }   // Command2

private:
    void buildBrowser();
    void buildOrderFrame();
    void buildLayoutFrame();
    void buildBackground();
    void buildSchedule();
    void buildHotkey();
    void buildBottom();

    QComboBox* m_drive = nullptr;
    QTreeView* m_folder = nullptr;
    QListWidget* m_files = nullptr;

    QGroupBox* m_orderFrame = nullptr;
    std::array<QRadioButton*, 3> m_orderOptions{};
    QButtonGroup* m_orderGroup = nullptr;

    QGroupBox* m_layoutFrame = nullptr;
    std::array<QRadioButton*, 4> m_layoutOptions{};
    QButtonGroup* m_layoutGroup = nullptr;
    QCheckBox* m_keepAspect = nullptr;
    QGroupBox* m_largeFrame = nullptr;
    FittingField* m_thresholdField = nullptr;
    QScrollBar* m_thresholdScroll = nullptr;
    std::array<QRadioButton*, 3> m_largeOptions{};
    QButtonGroup* m_largeGroup = nullptr;
    QGroupBox* m_smallFrame = nullptr;
    std::array<QRadioButton*, 3> m_smallOptions{};
    QButtonGroup* m_smallGroup = nullptr;

    QCheckBox* m_backColorCheck = nullptr;
    QFrame* m_swatch = nullptr;
    QLabel* m_preview = nullptr;

    TypingLimitField* m_intervalField = nullptr;
    UpDownSpinner* m_intervalSpinner = nullptr;
    QCheckBox* m_timerCheck = nullptr;
    QCheckBox* m_changeOnRun = nullptr;
    QCheckBox* m_changeOnExit = nullptr;
    FittingLabel* m_lastChange = nullptr;
    FittingLabel* m_nextChange = nullptr;
    FittingLabel* m_remaining = nullptr;

    std::array<QCheckBox*, 4> m_hotkeyChecks{};
    FittingField* m_hotkeyField = nullptr;

    FittingLabel* m_resolution = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace vernoa
