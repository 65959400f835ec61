#include "ui/MainWindow.h"

#include "common/Twips.h"
#include "ui/CaptionFrame.h"
#include "ui/RaisingScrollBar.h"
#include "ui/UiFonts.h"
#include "ui/UpDownSpinner.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeView>

#include <cstddef>
#include <span>

namespace vernoa {

namespace {

// The layout is drawn in twips; at 96 dpi a logical pixel is 15 of them.
constexpr int kTwipsPerPixel = twipsPerPixel(96.0);

constexpr int px(int twips)
{
    return twips / kTwipsPerPixel;
}

// The window's client area. The design gives the outer size 10065 × 7650 twips, but its lowest
// controls (Command1, Command2, Label10) end 7575 twips down, which a title bar taken from
// 7650 twips would cut off. The outer size is therefore used as the client size: the window
// manager adds its frame around it, and every control keeps a small margin to the edges.
constexpr int kClientWidthTwips = 10065;
constexpr int kClientHeightTwips = 7650;

constexpr double kLargeFontPointSize = 18.0;
constexpr double kHotkeyFontPointSize = 14.25;

// Room between the threshold's scroll bar and the caption's words after it, in pixels.
constexpr int kCaptionGapMargin = 2;

// Room a widened label leaves to the control beside it, or to the window's edge, in pixels.
constexpr int kNeighbourGap = 4;

struct Place
{
    int left;
    int top;
    int width;
    int height;

    QRect pixels() const { return {px(left), px(top), px(width), px(height)}; }
};

// A control takes its numbered name and its place inside its parent (window or frame).
template <typename W> W* place(W* widget, const QString& name, Place where)
{
    widget->setObjectName(name);
    widget->setGeometry(where.pixels());
    return widget;
}

template <typename W> W* place(W* widget, const char* name, Place where)
{
    return place(widget, QString::fromLatin1(name), where);
}

struct OptionPlace
{
    const char* text;
    Place where;
};

// An indexed group of option buttons, "<base>(1)" … "<base>(n)", the group's id being the
// index. No button is selected unless the caller selects one.
template <std::size_t N>
QButtonGroup* makeOptions(QWidget* parent, const char* base, std::span<const OptionPlace, N> places,
                          std::array<QRadioButton*, N>& buttons)
{
    auto* group = new QButtonGroup(parent);
    group->setObjectName(QString::fromLatin1(base));
    for (std::size_t k = 0; k < N; ++k) {
        const int index = static_cast<int>(k) + 1;
        auto* button =
            place(new QRadioButton(QString::fromUtf8(places[k].text), parent),
                  QStringLiteral("%1(%2)").arg(QLatin1String(base)).arg(index), places[k].where);
        group->addButton(button, index);
        buttons[k] = button;
    }
    return group;
}

// Every label keeps its designed box, widened where the face found on this system, or a text
// the program sets later, needs more room than the design's face did.
FittingLabel* makeLabel(QWidget* parent, const char* name, const char* text, Place where)
{
    auto* label = new FittingLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    // Labels of the classic forms engine write from the top-left corner of their box.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setDesignedGeometry(where.pixels());
    return label;
}

QCheckBox* makeCheck(QWidget* parent, const QString& name, const char* text, Place where)
{
    return place(new QCheckBox(QString::fromUtf8(text), parent), name, where);
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const char* text, Place where)
{
    return makeCheck(parent, QString::fromLatin1(name), text, where);
}

CaptionFrame* makeFrame(QWidget* parent, const char* name, const char* caption, Place where)
{
    return place(new CaptionFrame(QString::fromUtf8(caption), parent), name, where);
}

// Some check boxes and option buttons of the design are 12 pixels high, less than the box or
// circle the style draws, which would then be cut at top and bottom. Such a control grows
// about its middle line until the indicator fits; its text stays on the same line.
void growToFitIndicator(QAbstractButton* button)
{
    const QStyle::PixelMetric metric = qobject_cast<QRadioButton*>(button)
                                           ? QStyle::PM_ExclusiveIndicatorHeight
                                           : QStyle::PM_IndicatorHeight;
    const int needed = button->style()->pixelMetric(metric, nullptr, button);
    const int missing = needed - button->height();
    if (missing <= 0)
        return;
    const QRect box = button->geometry();
    button->setGeometry(box.adjusted(0, -missing / 2, 0, missing - missing / 2));
}

template <typename T, std::size_t N> T* at(const std::array<T*, N>& items, int index, int first)
{
    const int k = index - first;
    return k >= 0 && k < static_cast<int>(N) ? items[static_cast<std::size_t>(k)] : nullptr;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ヴェルノア"));
    setFont(japaneseFont(kBaseFontPointSize));
    setFixedSize(px(kClientWidthTwips), px(kClientHeightTwips));

    // Controls that overlap lie in the order they are created, later ones on top.
    buildBrowser();
    buildOrderFrame();
    buildLayoutFrame();
    buildBackground();
    buildSchedule();
    buildHotkey();
    buildBottom();

    // Alignments and fonts are all set by now.
    for (FittingLabel* label : findChildren<FittingLabel*>())
        label->fitText();
    for (QCheckBox* check : findChildren<QCheckBox*>())
        growToFitIndicator(check);
    for (QRadioButton* option : findChildren<QRadioButton*>())
        growToFitIndicator(option);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildBrowser()
{
    m_drive = place(new QComboBox(this), "Drive1", {120, 240, 3135, 300});

    m_folder = place(new QTreeView(this), "Dir1", {120, 555, 3135, 2610});
    m_folder->setHeaderHidden(true);

    // Shows the picture folder's "*.bmp;*.gif;*.jpg" files once the browser fills it.
    m_files = place(new QListWidget(this), "File1", {3360, 240, 3135, 2970});
}

void MainWindow::buildOrderFrame()
{
    m_orderFrame = makeFrame(this, "Frame1", "順序", {6600, 120, 3375, 735});
    static constexpr OptionPlace kOrder[] = {
        {"昇順", {120, 240, 735, 345}},
        {"降順", {1080, 240, 735, 345}},
        {"ランダム", {2040, 240, 975, 345}},
    };
    m_orderGroup = makeOptions(m_orderFrame, "Option1", std::span(kOrder), m_orderOptions);
}

void MainWindow::buildLayoutFrame()
{
    m_layoutFrame = makeFrame(this, "Frame2", "表示位置", {6600, 960, 3375, 2295});
    static constexpr OptionPlace kLayout[] = {
        {"中央に表示", {120, 240, 1215, 180}},
        {"並べて表示", {1800, 240, 1215, 180}},
        {"拡大", {120, 480, 975, 300}},
        {"自動", {120, 750, 975, 300}},
    };
    m_layoutGroup = makeOptions(m_layoutFrame, "Option2", std::span(kLayout), m_layoutOptions);

    m_keepAspect = makeCheck(m_layoutFrame, "Check5", "縦横比を維持", {1320, 480, 1455, 300});
    m_keepAspect->setChecked(true);
    m_keepAspect->setEnabled(false);

    // The blanks of the caption leave room for the threshold field and its scroll bar, which
    // lie over the caption so that the line reads "画像が画面の [35] %以上のとき".
    auto* largeFrame = makeFrame(m_layoutFrame, "Frame3", "画像が画面の         %以上のとき",
                                 {120, 1080, 3135, 495});
    m_largeFrame = largeFrame;
    m_largeFrame->setEnabled(false);
    static constexpr OptionPlace kLarge[] = {
        {"中央", {120, 240, 735, 180}},
        {"並べて", {840, 240, 855, 180}},
        {"拡大", {1680, 240, 735, 180}},
    };
    m_largeGroup = makeOptions(m_largeFrame, "Option3", std::span(kLarge), m_largeOptions);
    m_largeOptions[2]->setChecked(true);
    for (QRadioButton* option : m_largeOptions)
        option->setEnabled(false);

    // "100" is wider than the design's field at the window's face: it takes a smaller size.
    m_thresholdField = place(new FittingField(QStringLiteral("35"), m_layoutFrame), "Text3",
                             {1350, 1020, 375, 270});
    m_thresholdField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_thresholdField->setEnabled(false);

    m_thresholdScroll =
        place(new RaisingScrollBar(m_layoutFrame), "VScroll1", {1725, 1020, 120, 270});
    m_thresholdScroll->setRange(0, 100);
    m_thresholdScroll->setValue(50);
    m_thresholdScroll->setEnabled(false);

    m_smallFrame = makeFrame(m_layoutFrame, "Frame4", "未満のとき", {120, 1680, 3135, 495});
    m_smallFrame->setEnabled(false);
    static constexpr OptionPlace kSmall[] = {
        {"中央", {240, 240, 735, 180}},
        {"並べて", {960, 240, 855, 180}},
        {"拡大", {1800, 240, 735, 180}},
    };
    m_smallGroup = makeOptions(m_smallFrame, "Option4", std::span(kSmall), m_smallOptions);
    m_smallOptions[1]->setChecked(true);
    for (QRadioButton* option : m_smallOptions)
        option->setEnabled(false);

    // Frame3's caption must lie under the field, so the field and the bar go on top, and the
    // caption's last words start past them.
    m_thresholdField->raise();
    m_thresholdScroll->raise();
    const int gapEnd = m_thresholdScroll->geometry().right() + 1 - m_largeFrame->x();
    largeFrame->setCaptionGapEnd(gapEnd + kCaptionGapMargin);
}

void MainWindow::buildBackground()
{
    m_backColorCheck = makeCheck(this, "Check4", "背景色を指定する", {5640, 3600, 1695, 255});
    m_backColorCheck->setEnabled(false);

    // Shows the background colour in effect; the composition reads it from here.
    m_swatch = place(new QFrame(this), "Picture1", {6120, 3840, 1215, 495});
    m_swatch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_swatch->setLineWidth(2);
    m_swatch->setAutoFillBackground(true);
    m_swatch->hide();

    // A 2-pixel sunken border around a 320 × 240 drawing area.
    m_preview = place(new QLabel(this), "Image2", {600, 3480, 4860, 3660});
    m_preview->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_preview->setLineWidth(2);
    m_preview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void MainWindow::buildSchedule()
{
    makeLabel(this, "Label1", "変更間隔", {7440, 3360, 735, 255});

    // Three digits from the keyboard, but a stored interval is shown as it is.
    m_intervalField =
        place(new TypingLimitField(QStringLiteral("10"), 3, this), "Text1", {8280, 3360, 735, 495});
    m_intervalField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_intervalField->setFont(japaneseFont(kLargeFontPointSize));

    m_intervalSpinner = place(new UpDownSpinner(this), "UpDown1", {9000, 3360, 240, 495});
    m_intervalSpinner->setRange(1, 999);
    // The same number as the field beside it shows at first.
    m_intervalSpinner->setValue(m_intervalField->text().toInt());

    makeLabel(this, "Label2", "分", {9360, 3600, 255, 255});
    m_timerCheck = makeCheck(this, "Check2", "タイマー有効", {8280, 3960, 1575, 255});
    m_changeOnRun = makeCheck(this, "Check1", "起動時に壁紙を変更する", {7560, 4260, 2295, 180});
    m_changeOnExit =
        makeCheck(this, "Check6", "終了時に壁紙を変更しておく", {7560, 4560, 2535, 180});

    makeLabel(this, "Label3", "前回の変更時刻", {5760, 4560, 1455, 255});
    m_lastChange = makeLabel(this, "Label4", "12:59:59", {6120, 4920, 1455, 375});
    m_lastChange->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_lastChange->setFont(japaneseFont(kLargeFontPointSize));

    makeLabel(this, "Label5", "次回の変更時刻", {5760, 5520, 1455, 255});
    m_nextChange = makeLabel(this, "Label6", "12:59:59", {6120, 5880, 1455, 375});
    m_nextChange->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_nextChange->setFont(japaneseFont(kLargeFontPointSize));

    makeLabel(this, "Label8", "あと", {5760, 6360, 375, 255});
    // A label draws no background of its own, so it is transparent as it is.
    m_remaining = makeLabel(this, "Label7", "12時間59分59秒", {5880, 6600, 2535, 375});
    m_remaining->setFont(japaneseFont(kLargeFontPointSize));

    // The times widen to the left up to the preview, never over its border; the countdown
    // to the right up to the window's edge. Beyond that their texts take a smaller size.
    const int besidePreview = m_preview->geometry().right() + 1 + kNeighbourGap;
    for (FittingLabel* time : {m_lastChange, m_nextChange})
        time->setRoom(besidePreview, time->designedGeometry().right());
    m_remaining->setRoom(m_remaining->designedGeometry().left(), width() - 1 - kNeighbourGap);
}

void MainWindow::buildHotkey()
{
    static constexpr const char* kTexts[] = {"ホットキーを使用する", "Ctrl", "Alt", "Shift"};
    static constexpr Place kPlaces[] = {
        {7920, 4800, 1935, 255},
        {8040, 5640, 615, 225},
        {8640, 5640, 615, 225},
        {9240, 5640, 735, 225},
    };
    for (std::size_t k = 0; k < m_hotkeyChecks.size(); ++k) {
        m_hotkeyChecks[k] =
            makeCheck(this, QStringLiteral("Check3(%1)").arg(k), kTexts[k], kPlaces[k]);
    }
    m_hotkeyChecks[1]->setChecked(true);

    // Names such as "テンキーEnter" and "BackSpace" are wider than the field at its size.
    m_hotkeyField =
        place(new FittingField(QStringLiteral("F12"), this), "Text2", {8160, 5160, 1455, 420});
    m_hotkeyField->setAlignment(Qt::AlignCenter);
    m_hotkeyField->setReadOnly(true);
    m_hotkeyField->setFont(japaneseFont(kHotkeyFontPointSize));

    auto* note = makeLabel(
        this, "Label9", "※ホットキーを使用する場合は有効にする前にホットキーを設定してください。",
        {7920, 5880, 2055, 615});
    note->setWordWrap(true);
}

void MainWindow::buildBottom()
{
    m_resolution = makeLabel(this, "Label10", "", {1320, 7320, 3975, 255});
    m_resolution->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_resolution->setLineWidth(1);
    // A framed QLabel otherwise indents its text by half an "x" on the aligned sides, which
    // pushes the line onto the bottom border of this 17-pixel box.
    m_resolution->setIndent(0);
    m_resolution->setMargin(1);

    m_change =
        place(new QPushButton(QStringLiteral("変更"), this), "Command1", {5760, 7080, 1215, 495});
    m_change->setEnabled(false);
    m_close =
        place(new QPushButton(QStringLiteral("閉じる"), this), "Command2", {7560, 7080, 1215, 495});

    // The resolution line widens up to the change button beside it.
    m_resolution->setRoom(m_resolution->designedGeometry().left(),
                          m_change->x() - 1 - kNeighbourGap);
}

QRadioButton* MainWindow::orderOption(int i) const
{
    return at(m_orderOptions, i, 1);
}

QRadioButton* MainWindow::layoutOption(int i) const
{
    return at(m_layoutOptions, i, 1);
}

QRadioButton* MainWindow::largeOption(int i) const
{
    return at(m_largeOptions, i, 1);
}

QRadioButton* MainWindow::smallOption(int i) const
{
    return at(m_smallOptions, i, 1);
}

QCheckBox* MainWindow::hotkeyCheck(int i) const
{
    return at(m_hotkeyChecks, i, 0);
}

void MainWindow::setSwatchColor(const QColor& color)
{
    QPalette palette = m_swatch->palette();
    palette.setColor(QPalette::Window, color);
    m_swatch->setPalette(palette);
}

QColor MainWindow::swatchColor() const
{
    return m_swatch->palette().color(QPalette::Window);
}

void MainWindow::setResolutionLine(const QString& text)
{
    m_resolution->setText(text);
}

} // namespace vernoa
