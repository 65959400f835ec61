// The main window as the user first sees it: every control by its numbered name, with its
// kind, text, place, initial state and font.
#include "ui/MainWindow.h"
#include "common/KeyNames.h"
#include "schedule/ScheduleTexts.h"
#include "ui/CaptionFrame.h"
#include "ui/UiFonts.h"
#include "ui/UpDownSpinner.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

namespace vernoa {
namespace {

// Designed places are in twips and are divided by this to get pixels.
constexpr int kTwipsPerPixel = 15;

// Bits of a row's starting state, combined with | into ControlRow::state.
enum State : unsigned
{
    kPlain = 0,
    kOff = 1u << 0,     // disabled at start
    kHidden = 1u << 1,  // hidden at start
    kChecked = 1u << 2, // check mark or selected option at start
};

// One row per designed control; `kind` is checked with inherits(), so a subclass of that Qt class
// passes.
struct ControlRow
{
    const char* name;   // objectName: the numbered name
    const char* kind;   // Qt class the control is made of
    const char* parent; // objectName of the window or frame holding it
    const char* text;
    int left, top, width, height; // twips, relative to the parent
    // A combination of State bits; kPlain means enabled, shown and not checked.
    unsigned state;
};

// The window's controls as designed: places and sizes in twips.
const ControlRow kControls[] = {
    {"Drive1", "QComboBox", "Form1", "", 120, 240, 3135, 300, kPlain},
    {"Dir1", "QTreeView", "Form1", "", 120, 555, 3135, 2610, kPlain},
    {"File1", "QListWidget", "Form1", "", 3360, 240, 3135, 2970, kPlain},
    {"Frame1", "QGroupBox", "Form1", "順序", 6600, 120, 3375, 735, kPlain},
    {"Option1(1)", "QRadioButton", "Frame1", "昇順", 120, 240, 735, 345, kPlain},
    {"Option1(2)", "QRadioButton", "Frame1", "降順", 1080, 240, 735, 345, kPlain},
    {"Option1(3)", "QRadioButton", "Frame1", "ランダム", 2040, 240, 975, 345, kPlain},
    {"Frame2", "QGroupBox", "Form1", "表示位置", 6600, 960, 3375, 2295, kPlain},
    {"Option2(1)", "QRadioButton", "Frame2", "中央に表示", 120, 240, 1215, 180, kPlain},
    {"Option2(2)", "QRadioButton", "Frame2", "並べて表示", 1800, 240, 1215, 180, kPlain},
    {"Option2(3)", "QRadioButton", "Frame2", "拡大", 120, 480, 975, 300, kPlain},
    {"Option2(4)", "QRadioButton", "Frame2", "自動", 120, 750, 975, 300, kPlain},
    {"Check5", "QCheckBox", "Frame2", "縦横比を維持", 1320, 480, 1455, 300, kChecked | kOff},
    {"Frame3", "QGroupBox", "Frame2", "画像が画面の         %以上のとき", 120, 1080, 3135, 495,
     kOff},
    {"Text3", "QLineEdit", "Frame2", "35", 1350, 1020, 375, 270, kOff},
    {"VScroll1", "QScrollBar", "Frame2", "", 1725, 1020, 120, 270, kOff},
    {"Option3(1)", "QRadioButton", "Frame3", "中央", 120, 240, 735, 180, kOff},
    {"Option3(2)", "QRadioButton", "Frame3", "並べて", 840, 240, 855, 180, kOff},
    {"Option3(3)", "QRadioButton", "Frame3", "拡大", 1680, 240, 735, 180, kChecked | kOff},
    {"Frame4", "QGroupBox", "Frame2", "未満のとき", 120, 1680, 3135, 495, kOff},
    {"Option4(1)", "QRadioButton", "Frame4", "中央", 240, 240, 735, 180, kOff},
    {"Option4(2)", "QRadioButton", "Frame4", "並べて", 960, 240, 855, 180, kChecked | kOff},
    {"Option4(3)", "QRadioButton", "Frame4", "拡大", 1800, 240, 735, 180, kOff},
    {"Check4", "QCheckBox", "Form1", "背景色を指定する", 5640, 3600, 1695, 255, kOff},
    {"Picture1", "QFrame", "Form1", "", 6120, 3840, 1215, 495, kHidden},
    {"Image2", "QLabel", "Form1", "", 600, 3480, 4860, 3660, kPlain},
    {"Label1", "QLabel", "Form1", "変更間隔", 7440, 3360, 735, 255, kPlain},
    {"Text1", "QLineEdit", "Form1", "10", 8280, 3360, 735, 495, kPlain},
    {"UpDown1", "vernoa::UpDownSpinner", "Form1", "", 9000, 3360, 240, 495, kPlain},
    {"Label2", "QLabel", "Form1", "分", 9360, 3600, 255, 255, kPlain},
    {"Check2", "QCheckBox", "Form1", "タイマー有効", 8280, 3960, 1575, 255, kPlain},
    {"Check1", "QCheckBox", "Form1", "起動時に壁紙を変更する", 7560, 4260, 2295, 180, kPlain},
    {"Check6", "QCheckBox", "Form1", "終了時に壁紙を変更しておく", 7560, 4560, 2535, 180, kPlain},
    {"Label3", "QLabel", "Form1", "前回の変更時刻", 5760, 4560, 1455, 255, kPlain},
    {"Label4", "QLabel", "Form1", "12:59:59", 6120, 4920, 1455, 375, kPlain},
    {"Label5", "QLabel", "Form1", "次回の変更時刻", 5760, 5520, 1455, 255, kPlain},
    {"Label6", "QLabel", "Form1", "12:59:59", 6120, 5880, 1455, 375, kPlain},
    {"Label8", "QLabel", "Form1", "あと", 5760, 6360, 375, 255, kPlain},
    {"Label7", "QLabel", "Form1", "12時間59分59秒", 5880, 6600, 2535, 375, kPlain},
    {"Check3(0)", "QCheckBox", "Form1", "ホットキーを使用する", 7920, 4800, 1935, 255, kPlain},
    {"Text2", "QLineEdit", "Form1", "F12", 8160, 5160, 1455, 420, kPlain},
    {"Check3(1)", "QCheckBox", "Form1", "Ctrl", 8040, 5640, 615, 225, kChecked},
    {"Check3(2)", "QCheckBox", "Form1", "Alt", 8640, 5640, 615, 225, kPlain},
    {"Check3(3)", "QCheckBox", "Form1", "Shift", 9240, 5640, 735, 225, kPlain},
    {"Label9", "QLabel", "Form1",
     "※ホットキーを使用する場合は有効にする前にホットキーを設定してください。", 7920, 5880, 2055,
     615, kPlain},
    {"Label10", "QLabel", "Form1", "", 1320, 7320, 3975, 255, kPlain},
    {"Command1", "QPushButton", "Form1", "変更", 5760, 7080, 1215, 495, kOff},
    {"Command2", "QPushButton", "Form1", "閉じる", 7560, 7080, 1215, 495, kPlain},
};

// Integer division by 15; e.g. Text1 at 8280, 3360, 735 by 495 twips becomes 552, 224, 49 by 33
// pixels.
QRect designPixels(const ControlRow& row)
{
    return {row.left / kTwipsPerPixel, row.top / kTwipsPerPixel, row.width / kTwipsPerPixel,
            row.height / kTwipsPerPixel};
}

// Returns the one text each kind shows: button or label text, field text, or group box title.
// Other kinds (combo box, tree, list, scroll bar, frame) give an empty string, which matches their
// "" rows.
QString textOf(const QWidget* widget)
{
    // QAbstractButton is tried first and covers push buttons, check boxes and option buttons
    // alike.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* field = qobject_cast<const QLineEdit*>(widget))
        return field->text();
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget))
        return frame->title();
    return {};
}

// Searches all descendants by object name and gives nullptr on none or on several, so a duplicated
// name fails like a missing one.
QWidget* control(const MainWindow& window, const char* name)
{
    const QList<QWidget*> found = window.findChildren<QWidget*>(QString::fromLatin1(name));
    return found.size() == 1 ? found.first() : nullptr;
}

int indicatorHeight(const QAbstractButton* button)
{
    // Option buttons and check boxes use different style metrics for the height of their mark.
    const auto metric = qobject_cast<const QRadioButton*>(button)
                            ? QStyle::PM_ExclusiveIndicatorHeight
                            : QStyle::PM_IndicatorHeight;
    return button->style()->pixelMetric(metric, nullptr, button);
}

// Texts wider than the design's box in this system's face, and boxes lower than the style's
// check mark, make their control grow; otherwise the control sits exactly as designed.
void expectPlace(const QWidget* widget, const ControlRow& row)
{
    // Three cases: a one-line label whose text is wider than its design, a check or option button
    // lower than its mark, and everything else, which must match the design exactly.
    const QRect design = designPixels(row);
    const QRect actual = widget->geometry();
    const auto* label = qobject_cast<const QLabel*>(widget);
    const auto* check = qobject_cast<const QAbstractButton*>(widget);
    // Word-wrapped labels grow down rather than sideways, and empty labels never need to grow, so
    // both take the exact-design path.
    const bool singleLine = label && !label->wordWrap() && !label->text().isEmpty();
    if (singleLine && label->fontMetrics().horizontalAdvance(label->text()) > design.width()) {
        // A widened label keeps its designed top and height and grows away from its aligned edge:
        // leftwards when right-aligned, rightwards otherwise.
        EXPECT_EQ(actual.top(), design.top());
        EXPECT_EQ(actual.height(), design.height());
        if (label->alignment() & Qt::AlignRight) {
            EXPECT_EQ(actual.right(), design.right());
        } else {
            EXPECT_EQ(actual.left(), design.left());
        }
        EXPECT_GE(label->contentsRect().width(),
                  label->fontMetrics().horizontalAdvance(label->text()));
    } else if (check && !qobject_cast<const QPushButton*>(widget) &&
               indicatorHeight(check) > design.height()) {
        // Only the height grows, to the style's mark, keeping left and width.
        EXPECT_EQ(actual.left(), design.left());
        EXPECT_EQ(actual.width(), design.width());
        EXPECT_EQ(actual.height(), indicatorHeight(check));
        // top + bottom is twice the centre line, so this keeps the centre within half a pixel.
        // E.g. a 12-pixel design at top 16 (bottom 27) with a 16-pixel mark: sums 43 and 43, so
        // top 14, bottom 29 passes.
        EXPECT_LE(std::abs((actual.top() + actual.bottom()) - (design.top() + design.bottom())), 1);
    } else {
        EXPECT_EQ(actual, design);
    }
}

// Checks every row of the table against the built window: unique by name, kind, parent, text,
// place and starting state.
TEST(MainWindowTest, EveryControlHasItsKindTextPlaceAndInitialState)
{
    const MainWindow window;
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        QWidget* widget = control(window, row.name);
        ASSERT_NE(widget, nullptr) << "missing or not unique";
        EXPECT_TRUE(widget->inherits(row.kind)) << widget->metaObject()->className();
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(row.parent));
        EXPECT_EQ(textOf(widget), QString::fromUtf8(row.text));
        expectPlace(widget, row);

        // "off" is the control's own state, so enabling its frame alone does not enable it.
        EXPECT_EQ(widget->testAttribute(Qt::WA_ForceDisabled), (row.state & kOff) != 0);
        // Off rows must start disabled; rows without kOff must start enabled, so their holders
        // must be enabled too.
        EXPECT_EQ(widget->isEnabled(), (row.state & kOff) == 0);
        EXPECT_EQ(widget->isHidden(), (row.state & kHidden) != 0);
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            EXPECT_EQ(button->isChecked(), (row.state & kChecked) != 0);
        } else {
            // kChecked is only meaningful on buttons, so a non-button row carrying it would be a
            // table mistake.
            EXPECT_EQ(row.state & kChecked, 0u) << "only buttons carry a check mark";
        }
    }
}

// The reverse check: every direct child of the window and of the four frames must have a name
// found in the table, so an unnamed or extra widget fails.
TEST(MainWindowTest, WindowAndFramesHoldNoControlBeyondTheDesign)
{
    const MainWindow window;
    QSet<QString> designed;
    for (const ControlRow& row : kControls)
        designed.insert(QString::fromLatin1(row.name));
    for (const char* holder : {"Form1", "Frame1", "Frame2", "Frame3", "Frame4"}) {
        SCOPED_TRACE(holder);
        // "Form1" names the window itself, which control() cannot find because it searches
        // children only.
        const QWidget* parent = holder == std::string_view("Form1")
                                    ? static_cast<const QWidget*>(&window)
                                    : control(window, holder);
        ASSERT_NE(parent, nullptr);
        for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(designed.contains(child->objectName()))
                << qPrintable(child->metaObject()->className()) << " '"
                << qPrintable(child->objectName()) << "'";
        }
    }
}

// The window is created hidden and fixed at the designed client size; with minimum and maximum
// both equal to it, it cannot be resized.
TEST(MainWindowTest, WindowIsFixedWithCaptionAndNoMinimiseOrMaximiseButton)
{
    const MainWindow window;
    EXPECT_EQ(window.objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ヴェルノア"));
    EXPECT_TRUE(window.isHidden()) << "created hidden; start-up decides whether it shows";

    // 10065 / 15 = 671 and 7650 / 15 = 510 pixels.
    const QSize client(10065 / kTwipsPerPixel, 7650 / kTwipsPerPixel);
    EXPECT_EQ(window.size(), client);
    EXPECT_EQ(window.minimumSize(), client);
    EXPECT_EQ(window.maximumSize(), client);

    const Qt::WindowFlags flags = window.windowFlags();
    for (const Qt::WindowType wanted : {Qt::Window, Qt::WindowTitleHint, Qt::WindowSystemMenuHint,
                                        Qt::WindowCloseButtonHint, Qt::CustomizeWindowHint})
        EXPECT_TRUE(flags.testFlag(wanted)) << wanted;
    // The minimise and maximise buttons must be absent, and the window must keep its frame.
    for (const Qt::WindowType unwanted :
         {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, Qt::FramelessWindowHint})
        EXPECT_FALSE(flags.testFlag(unwanted)) << unwanted;

    // The lowest controls (the buttons, the resolution line) lie inside the client area.
    for (const QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(qPrintable(child->objectName()));
        // Direct children only; controls inside frames are bounded by their frames.
        EXPECT_LE(child->geometry().bottom(), window.rect().bottom());
    }
}

// Every control uses the Japanese family list; only the rows in kLarger have their own size, all
// others the base size.
TEST(MainWindowTest, LargeTextsUseTheirSizesAndEveryTextTheJapaneseFaces)
{
    const MainWindow window;
    const struct
    {
        const char* name;
        double points;
    } kLarger[] = {
        {"Text1", 18.0}, {"Label4", 18.0}, {"Label6", 18.0}, {"Label7", 18.0}, {"Text2", 14.25}};
    EXPECT_EQ(window.font().families(), japaneseFontFamilies());
    EXPECT_DOUBLE_EQ(window.font().pointSizeF(), kBaseFontPointSize);
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        const QWidget* widget = control(window, row.name);
        ASSERT_NE(widget, nullptr);
        double expected = kBaseFontPointSize;
        // The table is searched by string content, so the last matching entry would set the size.
        for (const auto& larger : kLarger) {
            if (std::string_view(larger.name) == row.name)
                expected = larger.points;
        }
        EXPECT_EQ(widget->font().families(), japaneseFontFamilies());
        EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), expected);
    }
}

// Where a check box or option button writes its text, beside its mark.
QRect textArea(const QAbstractButton* button)
{
    // Builds a style option from the button's own state and text and asks its style where the text
    // goes beside the mark.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
    return button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
}

// Checks that no text is clipped by its control in the fonts this machine has.
TEST(MainWindowTest, TextsAreNotCutByTheirControls)
{
    MainWindow window;
    // The resolution line starts empty, so it is given a long text first or there would be nothing
    // to measure.
    window.setResolutionLine(QStringLiteral("現在の解像度 : 1024X768   16ビット"));
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        const QWidget* widget = control(window, row.name);
        ASSERT_NE(widget, nullptr);
        const QFontMetrics metrics = widget->fontMetrics();
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            const QRect box = label->contentsRect();
            if (label->wordWrap()) {
                // A wrapped label must hold the height its text takes when wrapped to the label's
                // width.
                const QRect needed =
                    metrics.boundingRect(box, Qt::AlignLeft | Qt::TextWordWrap, label->text());
                EXPECT_LE(needed.height(), box.height());
                continue;
            }
            // One line written from the top: its ink ends above the box's bottom edge.
            EXPECT_LE(metrics.horizontalAdvance(label->text()), box.width());
            if (!label->text().isEmpty()) {
                EXPECT_TRUE(label->alignment() & Qt::AlignTop);
                // ascent() plus the tight rectangle's bottom is the lowest inked pixel measured
                // from the top of the line; it must fall inside the box.
                EXPECT_LT(metrics.ascent() + metrics.tightBoundingRect(label->text()).bottom(),
                          box.height());
            }
        } else if (qobject_cast<const QCheckBox*>(widget) ||
                   qobject_cast<const QRadioButton*>(widget)) {
            const auto* button = static_cast<const QAbstractButton*>(widget);
            const QRect area = textArea(button);
            // The text must fit beside the mark, and its end, mapped into window coordinates, must
            // not pass the window's right edge.
            EXPECT_LE(metrics.horizontalAdvance(button->text()), area.width());
            const QPoint start = widget->mapTo(&window, area.topLeft());
            EXPECT_LE(start.x() + metrics.horizontalAdvance(button->text()), window.width());
        }
    }
}

// Text1 takes at most three characters; Text2 and Text3 keep QLineEdit's default maximum, read
// from a fresh QLineEdit. Only Text2 is read-only.
TEST(MainWindowTest, FieldsKeepAlignmentLengthAndReadOnlyMode)
{
    MainWindow window;
    const struct
    {
        const char* name;
        Qt::Alignment horizontal;
        int maxLength;
        bool readOnly;
    } kFields[] = {
        {"Text1", Qt::AlignRight, 3, false},
        {"Text2", Qt::AlignHCenter, QLineEdit().maxLength(), true},
        {"Text3", Qt::AlignRight, QLineEdit().maxLength(), false},
    };
    for (const auto& row : kFields) {
        SCOPED_TRACE(row.name);
        auto* field = qobject_cast<QLineEdit*>(control(window, row.name));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, row.horizontal);
        EXPECT_EQ(field->maxLength(), row.maxLength);
        EXPECT_EQ(field->isReadOnly(), row.readOnly);
    }

    // Typing shows what the modes mean: a fourth digit does not go in, a read-only field
    // keeps its key name.
    QLineEdit* interval = window.intervalField();
    interval->clear();
    QTest::keyClicks(interval, QStringLiteral("1234"));
    // The fourth typed digit is refused, leaving "123".
    EXPECT_EQ(interval->text(), QStringLiteral("123"));
    QLineEdit* hotkey = window.hotkeyField();
    const QString before = hotkey->text();
    // With no binder attached, a typed key does nothing in the read-only field.
    QTest::keyClicks(hotkey, QStringLiteral("A"));
    EXPECT_EQ(hotkey->text(), before);

    for (const char* name : {"Label4", "Label6"}) {
        SCOPED_TRACE(name);
        const auto* label = qobject_cast<const QLabel*>(control(window, name));
        ASSERT_NE(label, nullptr);
        // The two clock labels are right-aligned, so they grow leftwards.
        EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    }
    const auto* remaining = window.remainingLabel();
    EXPECT_FALSE(remaining->autoFillBackground()) << "the countdown draws on the window";
}

// setText shows any stored length in full, while typing never leaves more than three characters.
// Trace of "12345" with "^)>><7": Home, Right puts the cursor after "1", two deletes give "145",
// Backspace gives "45" with the cursor at the start, and "7" gives "745".
TEST(MainWindowTest, TheIntervalFieldShowsAStoredTextInFullAndTakesThreeDigits)
{
    // Keys: '<' backspace, '>' delete, '^' home, ')' right arrow; anything else is typed.
    const struct
    {
        const char* set;
        const char* keys;
        const char* shown;
    } kCases[] = {
        {"0005", "", "0005"},       {"12345", "", "12345"},
        {"0005", "7", "0005"},      // no longer by typing
        {"0005", "<9", "000"},      // shortened to three, the limit is three again
        {"0005", "<<98", "009"},    // room for one more
        {"12345", "^)>><7", "745"}, // the cursor stays where the user deleted
        {"10", "56", "105"},        {"", "1234", "123"},
        {"999", "^1", "999"},
    };
    // A fresh window for each case, so no case inherits another's font, text or cursor.
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.set) + " + " + c.keys);
        MainWindow window;
        auto* field = window.intervalField();
        field->setText(QString::fromLatin1(c.set));
        EXPECT_EQ(field->text().toStdString(), c.set);
        // Walks the key string one character at a time, translating the four marker characters to
        // editing keys.
        for (const char* key = c.keys; *key != '\0'; ++key) {
            switch (*key) {
            case '<':
                QTest::keyClick(field, Qt::Key_Backspace);
                break;
            case '>':
                QTest::keyClick(field, Qt::Key_Delete);
                break;
            case '^':
                QTest::keyClick(field, Qt::Key_Home);
                break;
            case ')':
                QTest::keyClick(field, Qt::Key_Right);
                break;
            default:
                // Any other character is sent as the key for that character.
                QTest::keyClick(field, *key);
            }
        }
        EXPECT_EQ(field->text().toStdString(), c.shown);
        // All of it in view: a text too wide for the designed font gets a smaller size of it.
        EXPECT_LE(field->font().pointSizeF(), 18.0);
        // The shown text must fit the field's contents less four pixels, which the field reaches
        // by shrinking its font.
        EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()),
                  field->contentsRect().width() - 4);
    }
}

// Labels whose texts are computed at run time grow away from their aligned edge when the text
// needs more room, and return to the designed box for a short text.
TEST(MainWindowTest, ComputedTextsWidenTheirLabelsAwayFromTheAlignedEdge)
{
    using SetText = std::function<void(MainWindow&, const QString&)>;
    // The three time labels are set directly; the resolution line goes through setResolutionLine,
    // the window's own setter.
    const SetText last = [](MainWindow& w, const QString& t) {
        w.lastChangeLabel()->setText(t);
    };
    const SetText next = [](MainWindow& w, const QString& t) {
        w.nextChangeLabel()->setText(t);
    };
    const SetText remaining = [](MainWindow& w, const QString& t) {
        w.remainingLabel()->setText(t);
    };
    const SetText resolution = [](MainWindow& w, const QString& t) {
        w.setResolutionLine(t);
    };
    const struct
    {
        const char* name;
        SetText set;
        const char* text;
        double pointSize; // a face that draws larger; 0: the label's own
    } kCases[] = {
        {"Label4", last, "4:14:38 AM", 0},
        {"Label6", next, "12:59:59 PM", 0},
        {"Label6", next, "23:59:59", 40},
        {"Label7", remaining, "23時間59分59秒", 30},
        {"Label10", resolution, "現在の解像度 : 3840X2160   32ビット", 20},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        MainWindow window;
        auto* label = qobject_cast<QLabel*>(control(window, c.name));
        ASSERT_NE(label, nullptr);
        // The designed box comes from the same table the other tests use, looked up by name.
        const auto row =
            std::find_if(std::begin(kControls), std::end(kControls),
                         [&](const ControlRow& r) { return r.name == std::string_view(c.name); });
        ASSERT_NE(row, std::end(kControls));
        const QRect design = designPixels(*row);

        const QString text = QString::fromUtf8(c.text);
        c.set(window, text);
        EXPECT_EQ(label->text(), text);
        // A face drawing larger, taken after the text, widens the label just as well.
        if (c.pointSize > 0) {
            // A larger font set after the text must widen the label just as a longer text does.
            QFont font = label->font();
            font.setPointSizeF(c.pointSize);
            label->setFont(font);
        }
        const int advance = label->fontMetrics().horizontalAdvance(text);
        // Guards the case itself: if the text already fit the design, nothing about widening would
        // be tested.
        ASSERT_GT(advance, design.width()) << "the text should need more room than the design";
        EXPECT_GE(label->contentsRect().width(), advance);
        const QRect box = label->geometry();
        EXPECT_EQ(box.top(), design.top());
        EXPECT_EQ(box.height(), design.height());
        if (label->alignment() & Qt::AlignRight) {
            EXPECT_EQ(box.right(), design.right());
        } else {
            EXPECT_EQ(box.left(), design.left());
        }

        // A short text again: the label has its designed box, no narrower.
        c.set(window, QStringLiteral("-"));
        // Going back to a short text restores exactly the designed geometry; a label that stayed
        // wide or shrank below the design fails.
        EXPECT_EQ(label->geometry(), design);
    }
}

// The faces this machine has for text (symbol faces have no digits to show), the window's own
// list first.
QList<QFont> facesToTry(double pointSize)
{
    // Starts with the window's own Japanese font, then every Latin family on this machine except
    // those also listed for the Symbol writing system.
    QList<QFont> faces{japaneseFont(pointSize)};
    for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            continue;
        QFont face(family);
        face.setPointSizeF(pointSize);
        faces << face;
    }
    return faces;
}

// The width a field's text has before the field scrolls it: the style's contents rectangle
// less QLineEdit's two pixels on either side and the cursor's pixel after the text.
double roomOfField(const QLineEdit& field)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    // The option mirrors a framed field with no extra features, so the style's contents rectangle
    // matches the field's own.
    option.lineWidth = field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field);
    option.features = QStyleOptionFrame::None;
    return field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field).width() - 5;
}

// Formats every hour at :58:59 in three locales and checks each time fits the two clock labels in
// every face.
TEST(MainWindowTest, TimesInTwelveHourLocalesFitBesideThePreviewInEveryFace)
{
    MainWindow window;
    const QRect preview = window.previewBox()->geometry();
    // Every hour of the day at its widest minutes and seconds; 10, 11 and 12 o'clock are the
    // widest in a 12-hour clock ("12:58:59 PM").
    QStringList times;
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::Japanese, QLocale::Japan),
                                  QLocale(QLocale::English, QLocale::Australia)}) {
        for (int hour = 0; hour < 24; ++hour)
            times << ScheduleTexts::timeTextOfSeconds(hour * 3600 + 58 * 60 + 59, locale);
    }
    // Makes sure a 12-hour locale was really formatted, so the widest texts are among those tried.
    ASSERT_TRUE(times.contains(QStringLiteral("12:58:59 PM"))) << times.join(' ').toStdString();
    for (FittingLabel* label : {window.lastChangeLabel(), window.nextChangeLabel()}) {
        SCOPED_TRACE(label->objectName().toStdString());
        const QRect design = label->designedGeometry();
        for (const QFont& face : facesToTry(18.0)) {
            SCOPED_TRACE(face.family().toStdString());
            label->setFont(face);
            for (const QString& text : times) {
                label->setText(text);
                // The font is read back from the label, since it may have been changed when the
                // text was set.
                EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(text),
                          label->contentsRect().width())
                    << text.toStdString();
                // Right-aligned on the design's edge, and clear of the preview's border.
                EXPECT_EQ(label->geometry().right(), design.right()) << text.toStdString();
                // Growing leftwards must stop before reaching the preview's right edge.
                EXPECT_GT(label->geometry().left(), preview.right()) << text.toStdString();
            }
        }
    }
}

// The countdown must stay inside the window and the resolution line left of the change button, in
// every face at the label's size and at 1.5 times it.
TEST(MainWindowTest, CountdownAndResolutionLineFitBesideTheirNeighboursInEveryFace)
{
    MainWindow window;
    const struct
    {
        FittingLabel* label;
        QStringList texts;
        int rightLimit; // the label ends left of it
    } kLabels[] = {
        {window.remainingLabel(),
         {QStringLiteral("16時間38分59秒"), QStringLiteral("23時間59分59秒"),
          QStringLiteral("--時間--分--秒")},
         window.width()},
        {window.resolutionLabel(),
         {QStringLiteral("現在の解像度 : 1024X768   16ビット"),
          QStringLiteral("現在の解像度 : 15360X8640   32ビット")},
         window.changeButton()->x()},
    };
    for (const auto& row : kLabels) {
        SCOPED_TRACE(row.label->objectName().toStdString());
        const QRect design = row.label->designedGeometry();
        // The label's own size, and half as large again, as a face or a setting may draw it.
        QList<QFont> faces = facesToTry(row.label->font().pointSizeF());
        faces += facesToTry(row.label->font().pointSizeF() * 1.5);
        for (const QFont& face : faces) {
            SCOPED_TRACE(face.family().toStdString());
            row.label->setFont(face);
            for (const QString& text : row.texts) {
                row.label->setText(text);
                // The label's margin is subtracted on both sides, since text is drawn inside it.
                EXPECT_LE(QFontMetrics(row.label->font()).horizontalAdvance(text),
                          row.label->contentsRect().width() - 2 * row.label->margin())
                    << text.toStdString();
                // These labels keep their left edge and grow only rightwards.
                EXPECT_EQ(row.label->geometry().left(), design.left()) << text.toStdString();
                EXPECT_LT(row.label->geometry().right(), row.rightLimit) << text.toStdString();
            }
        }
    }
}

// Every threshold from 0 to 100 and every key name must be shown whole, with the field shrinking
// its font instead of growing or scrolling.
TEST(MainWindowTest, ThresholdAndKeyNamesAreShownWholeInEveryFace)
{
    MainWindow window;
    QStringList thresholds;
    for (int value = 0; value <= 100; ++value)
        thresholds << QString::number(value);
    QStringList keyNames;
    // Key names come from convertKey for codes 1 to 255; codes with no name return empty and are
    // skipped.
    for (int code = 1; code < 256; ++code) {
        const std::string name = convertKey(static_cast<std::int16_t>(code));
        if (!name.empty())
            keyNames << QString::fromStdString(name);
    }
    // Confirms the list holds known long names, so an empty or shortened table cannot pass
    // unnoticed.
    ASSERT_TRUE(keyNames.contains(QStringLiteral("テンキーEnter")));
    ASSERT_TRUE(keyNames.contains(QStringLiteral("BackSpace")));
    const struct
    {
        QLineEdit* field;
        double pointSize;
        const QStringList& texts;
    } kFields[] = {
        {window.thresholdField(), kBaseFontPointSize, thresholds},
        {window.hotkeyField(), 14.25, keyNames},
    };
    for (const auto& row : kFields) {
        SCOPED_TRACE(row.field->objectName().toStdString());
        const QRect design = row.field->geometry();
        for (const QFont& face : facesToTry(row.pointSize)) {
            SCOPED_TRACE(face.family().toStdString());
            row.field->setFont(face);
            for (const QString& text : row.texts) {
                row.field->setText(text);
                // The width is measured in fractional pixels against roomOfField, the width the
                // field has before it scrolls.
                EXPECT_LE(QFontMetricsF(row.field->font()).horizontalAdvance(text),
                          roomOfField(*row.field))
                    << text.toStdString();
                // The font may only get smaller than the field's designed size, and the field's
                // box never moves.
                EXPECT_LE(row.field->font().pointSizeF(), row.pointSize);
                EXPECT_EQ(row.field->geometry(), design);
            }
            // A short text takes the face at its own size again.
            row.field->setText(QStringLiteral("1"));
            // After a one-character text the font must return exactly to the designed size.
            EXPECT_DOUBLE_EQ(row.field->font().pointSizeF(), row.pointSize);
        }
    }
}

// The four option sets are separate exclusive groups whose ids run from 1 to the count; the
// accessors return nullptr for 0 and for one past the count.
TEST(MainWindowTest, OptionGroupsAreSeparateAndIndexedFromOne)
{
    MainWindow window;
    using OptionAt = std::function<QRadioButton*(const MainWindow&, int)>;
    const struct
    {
        const char* base;
        QButtonGroup* group;
        OptionAt option;
        int count;
        int selected; // -1: none
    } kGroups[] = {
        {"Option1", window.orderGroup(), &MainWindow::orderOption, 3, -1},
        {"Option2", window.layoutGroup(), &MainWindow::layoutOption, 4, -1},
        {"Option3", window.largeGroup(), &MainWindow::largeOption, 3, 3},
        {"Option4", window.smallGroup(), &MainWindow::smallOption, 3, 2},
    };
    QSet<QButtonGroup*> groups;
    for (const auto& row : kGroups) {
        SCOPED_TRACE(row.base);
        ASSERT_NE(row.group, nullptr);
        groups.insert(row.group);
        EXPECT_TRUE(row.group->exclusive());
        EXPECT_EQ(row.group->buttons().size(), row.count);
        // checkedId() is -1 when nothing in a group is selected, as for the order and layout
        // groups at start.
        EXPECT_EQ(row.group->checkedId(), row.selected);
        EXPECT_EQ(row.option(window, 0), nullptr);
        EXPECT_EQ(row.option(window, row.count + 1), nullptr);
        for (int i = 1; i <= row.count; ++i) {
            QRadioButton* option = row.option(window, i);
            ASSERT_NE(option, nullptr);
            EXPECT_EQ(option->objectName(), QStringLiteral("%1(%2)").arg(row.base).arg(i));
            EXPECT_EQ(row.group->id(option), i);
        }
    }
    // Four distinct pointers went into the set, so no two rows share one group.
    EXPECT_EQ(groups.size(), std::size(kGroups));

    // Selecting in one group leaves the others as they were.
    window.smallOption(3)->setChecked(true);
    EXPECT_EQ(window.smallGroup()->checkedId(), 3);
    EXPECT_EQ(window.largeGroup()->checkedId(), 3);
    EXPECT_EQ(window.layoutGroup()->checkedId(), -1);
    window.layoutOption(4)->setChecked(true);
    // Checking option 4 then option 1 in the same group leaves only 1 checked, while the small
    // group keeps 3.
    window.layoutOption(1)->setChecked(true);
    EXPECT_EQ(window.layoutGroup()->checkedId(), 1);
    EXPECT_FALSE(window.layoutOption(4)->isChecked());
    EXPECT_EQ(window.smallGroup()->checkedId(), 3);
}

// Each accessor must return the same widget that the object name finds.
TEST(MainWindowTest, AccessorsReturnTheNamedControls)
{
    const MainWindow window;
    const struct
    {
        const char* name;
        const QWidget* widget;
    } kAccessors[] = {
        {"Drive1", window.driveList()},         {"Dir1", window.folderList()},
        {"File1", window.fileList()},           {"Frame1", window.orderFrame()},
        {"Frame2", window.layoutFrame()},       {"Frame3", window.largeFrame()},
        {"Frame4", window.smallFrame()},        {"Check5", window.keepAspectCheck()},
        {"Text3", window.thresholdField()},     {"VScroll1", window.thresholdScroll()},
        {"Check4", window.backColorCheck()},    {"Picture1", window.swatch()},
        {"Image2", window.previewBox()},        {"Text1", window.intervalField()},
        {"UpDown1", window.intervalSpinner()},  {"Check2", window.timerCheck()},
        {"Label4", window.lastChangeLabel()},   {"Label6", window.nextChangeLabel()},
        {"Label7", window.remainingLabel()},    {"Check1", window.changeOnRunCheck()},
        {"Check6", window.changeOnExitCheck()}, {"Check3(0)", window.hotkeyCheck(0)},
        {"Check3(1)", window.hotkeyCheck(1)},   {"Check3(2)", window.hotkeyCheck(2)},
        {"Check3(3)", window.hotkeyCheck(3)},   {"Text2", window.hotkeyField()},
        {"Label10", window.resolutionLabel()},  {"Command1", window.changeButton()},
        {"Command2", window.closeButton()},
    };
    for (const auto& row : kAccessors) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.widget, control(window, row.name));
    }
    // Hotkey boxes are indexed 0 to 3; -1 and 4 give nullptr.
    for (const int outside : {-1, 4})
        EXPECT_EQ(window.hotkeyCheck(outside), nullptr) << outside;
}

// The bar runs 0 to 100 starting at 50, drawn inverted so a higher value puts the thumb higher.
TEST(MainWindowTest, ThresholdScrollBarRunsFromHundredAtTopToZeroAtBottom)
{
    MainWindow window;
    QScrollBar* bar = window.thresholdScroll();
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_EQ(bar->value(), 50);
    EXPECT_TRUE(bar->invertedAppearance()) << "the thumb stands high for a high value";

    // Worked as the user works it: enabled, in the shown window, by its two arrows.
    bar->setEnabled(true);
    window.layoutFrame()->setEnabled(true);
    window.show();
    const struct
    {
        const char* arrow;
        QPoint at;
        int step;
    } kArrows[] = {
        {"upper", QPoint(bar->width() / 2, 1), +1},
        {"lower", QPoint(bar->width() / 2, bar->height() - 2), -1},
    };
    for (const auto& row : kArrows) {
        SCOPED_TRACE(row.arrow);
        const int before = bar->value();
        // Clicks one pixel inside each end, on the arrow buttons. Because appearance is inverted,
        // the upper arrow raises the value by one step and the lower one lowers it.
        QTest::mouseClick(bar, Qt::LeftButton, {}, row.at);
        EXPECT_EQ(bar->value(), before + row.step * bar->singleStep());
    }
}

// The spinner's range is 1 to 999 and its starting value equals the number in the interval field.
TEST(MainWindowTest, IntervalSpinnerCoversOneToNineHundredNinetyNine)
{
    const MainWindow window;
    const UpDownSpinner* spinner = window.intervalSpinner();
    EXPECT_EQ(spinner->minimum(), 1);
    EXPECT_EQ(spinner->maximum(), 999);
    EXPECT_EQ(spinner->value(), window.intervalField()->text().toInt());
}

TEST(MainWindowTest, PictureBoxesAndResolutionLine)
{
    MainWindow window;

    // The preview: a 2-pixel sunken border around its drawing area.
    const QLabel* preview = window.previewBox();
    EXPECT_EQ(preview->frameShape(), QFrame::Panel);
    EXPECT_EQ(preview->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(preview->lineWidth(), 2);
    // A 2-pixel panel border on each side leaves a drawing area 4 pixels smaller in each
    // direction.
    EXPECT_EQ(preview->contentsRect().size(), preview->size() - QSize(4, 4));

    // The swatch paints its own background, the colour it is given.
    EXPECT_TRUE(window.swatch()->autoFillBackground());
    for (const QColor colour : {QColor(Qt::red), QColor(0, 0, 0), QColor(58, 110, 165)}) {
        // Each colour set must be the colour read back, black included.
        window.setSwatchColor(colour);
        EXPECT_EQ(window.swatchColor(), colour) << qPrintable(colour.name());
    }

    // The resolution line: a single plain border, empty until start-up fills it.
    QLabel* line = window.resolutionLabel();
    EXPECT_EQ(line->frameShape(), QFrame::Box);
    EXPECT_EQ(line->frameShadow(), QFrame::Plain);
    EXPECT_EQ(line->lineWidth(), 1);
    for (const QString& text : {QStringLiteral("現在の解像度 : 1024X768   16ビット"),
                                QStringLiteral("現在の解像度 : 3840X2160   32ビット")}) {
        window.setResolutionLine(text);
        EXPECT_EQ(line->text(), text);
    }
}

// The threshold field and bar sit in the gap of Frame3's caption, so the caption reads as one
// sentence with the number in it.
TEST(MainWindowTest, ThresholdFieldAndBarReadAsPartOfFrame3Caption)
{
    const MainWindow window;
    const auto* frame = qobject_cast<const CaptionFrame*>(window.largeFrame());
    ASSERT_NE(frame, nullptr);
    const QWidget* holder = window.layoutFrame();
    const QRect field = window.thresholdField()->geometry();
    const QRect bar = window.thresholdScroll()->geometry();

    // Field and bar lie on the caption's line, above the frame.
    const QList<QRect> words = frame->captionRects();
    // The caption is drawn as two pieces, the words before the blanks and the words after.
    ASSERT_EQ(words.size(), 2);
    // captionRects are in the frame's coordinates; moving them by the frame's position brings them
    // into its holder's, the same coordinates as the field and bar.
    const QRect before = words[0].translated(frame->pos());
    const QRect after = words[1].translated(frame->pos());
    for (const QRect& control : {field, bar})
        EXPECT_TRUE(control.intersects(before.united(after)));
    // childAt at each centre must find the field and the bar themselves, so the frame does not
    // cover them.
    EXPECT_EQ(holder->childAt(field.center()), window.thresholdField());
    EXPECT_EQ(holder->childAt(bar.center()), window.thresholdScroll());

    // The words before the blanks end left of the field, those after start right of the bar.
    EXPECT_LT(before.right(), field.left());
    EXPECT_GT(after.left(), bar.right());
}

} // namespace
} // namespace vernoa
