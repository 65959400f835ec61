// The window's small widgets of their own: the scroll bar whose top is its maximum, the
// arrow-pair spinner and the frame whose caption can hold other controls.
#include "ui/CaptionFrame.h"
#include "ui/RaisingScrollBar.h"
#include "ui/UpDownSpinner.h"

#include <QApplication>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace vernoa {
namespace {

// Exposes where the style draws the parts of the bar.
class ProbedScrollBar : public RaisingScrollBar
{
public:
    // Fills a slider style option from the bar's current range, value and size, then asks the
    // widget's own style for one subcontrol's rectangle. Tests therefore click and measure where
    // the style really draws, whatever arrow sizes it uses.
    QRect part(QStyle::SubControl which) const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, which, this);
    }
};

// Each row starts a 0..100 bar at 50, clicks one part and checks the signed step count. For
// example, the lower arrow expects 50 + (-1)*1 + 0*10 = 49, and the trough above the thumb expects
// 50 + 1*10 = 60.
TEST(RaisingScrollBarTest, UpperPartsRaiseAndLowerPartsLowerTheValue)
{
    const struct
    {
        const char* part;
        QStyle::SubControl control;
        int singleSteps; // sign and size of the change, in single steps
        int pageSteps;   // and in page steps
    } kParts[] = {
        {"upper arrow", QStyle::SC_ScrollBarSubLine, +1, 0},
        {"lower arrow", QStyle::SC_ScrollBarAddLine, -1, 0},
        {"trough above the thumb", QStyle::SC_ScrollBarSubPage, 0, +1},
        {"trough below the thumb", QStyle::SC_ScrollBarAddPage, 0, -1},
    };
    for (const auto& row : kParts) {
        SCOPED_TRACE(row.part);
        ProbedScrollBar bar;
        bar.setRange(0, 100);
        bar.setSingleStep(1);
        bar.setPageStep(10);
        bar.setValue(50);
        // Giving the bar a real size and showing it lets the style lay out arrows, trough and
        // thumb; an unlaid bar could report empty parts, which the check below stops on.
        bar.resize(16, 200);
        bar.show();
        const QRect target = bar.part(row.control);
        ASSERT_FALSE(target.isEmpty());
        // The centre keeps the press inside the part for any style's proportions.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, target.center());
        // The step sizes are read back from the bar, so the expectation follows whatever the
        // setters actually stored.
        EXPECT_EQ(bar.value(),
                  50 + row.singleSteps * bar.singleStep() + row.pageSteps * bar.pageStep());
    }
}

// Pins both ends: at the maximum the upper arrow cannot raise further, at the minimum the lower
// arrow cannot lower further. The thumb must also sit higher on screen at the maximum.
TEST(RaisingScrollBarTest, ThumbStandsHighForHighValuesAndEndsHold)
{
    ProbedScrollBar bar;
    bar.setRange(0, 100);
    bar.resize(16, 200);
    bar.show();
    bar.setValue(bar.maximum());
    // The thumb is measured right after setValue, before the click, so it reflects the end value
    // itself.
    const int topThumb = bar.part(QStyle::SC_ScrollBarSlider).top();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.part(QStyle::SC_ScrollBarSubLine).center());
    EXPECT_EQ(bar.value(), bar.maximum()) << "the upper arrow stops at the top value";

    bar.setValue(bar.minimum());
    const int bottomThumb = bar.part(QStyle::SC_ScrollBarSlider).top();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.part(QStyle::SC_ScrollBarAddLine).center());
    EXPECT_EQ(bar.value(), bar.minimum()) << "the lower arrow stops at the bottom value";

    // A smaller top coordinate is nearer the top edge, so the maximum must draw the thumb above
    // where the minimum draws it.
    EXPECT_LT(topThumb, bottomThumb);
}

TEST(RaisingScrollBarTest, WheelUpRaisesTheValue)
{
    const struct
    {
        const char* turn;
        int delta;
        int sign;
    } kTurns[] = {{"up", 120, +1}, {"down", -120, -1}};
    for (const auto& row : kTurns) {
        SCOPED_TRACE(row.turn);
        RaisingScrollBar bar;
        bar.setRange(0, 100);
        bar.setValue(50);
        bar.resize(16, 200);
        const QPointF at(8, 100);
        // A vertical angle delta of +120 is one notch turned away from the user. The event goes
        // straight to the bar, so it needs no showing.
        QWheelEvent wheel(at, bar.mapToGlobal(at), QPoint(), QPoint(0, row.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&bar, &wheel);
        // The two comparisons subtract to the sign of the change (+1, 0 or -1), so only the
        // direction is checked, not how far one notch moves.
        EXPECT_EQ((bar.value() > 50) - (bar.value() < 50), row.sign) << bar.value();
    }
}

// Rows step in the middle and at both ends of 1..999. At an end the value stays and nothing is
// emitted; for example, up at 999 expects 999 and zero emissions.
TEST(UpDownSpinnerTest, ArrowsStepByOneWithinTheRange)
{
    const struct
    {
        const char* what;
        int start;
        bool up;
        int expected;
        int emissions;
    } kCases[] = {
        {"up in the middle", 10, true, 11, 1},     {"down in the middle", 10, false, 9, 1},
        {"up at the top", 999, true, 999, 0},      {"down at the bottom", 1, false, 1, 0},
        {"down from the top", 999, false, 998, 1},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.what);
        UpDownSpinner spinner;
        spinner.setRange(1, 999);
        spinner.setValue(row.start);
        spinner.resize(16, 33);
        spinner.show();
        // The spy is attached after setValue, so only the click's emissions are counted.
        QSignalSpy changed(&spinner, &UpDownSpinner::valueChanged);
        QTest::mouseClick(row.up ? spinner.upButton() : spinner.downButton(), Qt::LeftButton);
        EXPECT_EQ(spinner.value(), row.expected);
        // Fatal on a count mismatch, so the first() below never reads an empty spy.
        ASSERT_EQ(changed.count(), row.emissions);
        if (row.emissions > 0) {
            // The outer first() is the first emission and the inner first() its first argument,
            // the new value.
            EXPECT_EQ(changed.first().first().toInt(), row.expected);
        }
    }
}

// Out-of-range values clamp to the nearer end. In the reversed range (5, 3) the value 4 must
// become 5, so the minimum wins, and the bound checks then require maximum() to be at least 5 as
// well.
TEST(UpDownSpinnerTest, SetValueAndRangeKeepTheValueInside)
{
    const struct
    {
        int minimum, maximum, set, expected;
    } kCases[] = {
        {1, 999, 0, 1}, {1, 999, 1000, 999}, {1, 999, 500, 500}, {5, 3, 4, 5}, // empty range
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.set);
        UpDownSpinner spinner;
        spinner.setRange(row.minimum, row.maximum);
        spinner.setValue(row.set);
        EXPECT_EQ(spinner.value(), row.expected);
        EXPECT_GE(spinner.value(), spinner.minimum());
        EXPECT_LE(spinner.value(), spinner.maximum());
    }

    UpDownSpinner spinner;
    spinner.setRange(1, 999);
    spinner.setValue(700);
    // Narrowing the range must also clamp the held value, so 700 falls to the new maximum 100.
    spinner.setRange(1, 100);
    EXPECT_EQ(spinner.value(), 100) << "a narrowed range pulls the value in";
}

TEST(UpDownSpinnerTest, ArrowsShareTheHeightUpperAboveLower)
{
    // The heights 33 and 32 cover an odd and an even split; 60 covers a larger even one.
    for (const QSize size : {QSize(16, 33), QSize(16, 32), QSize(20, 60)}) {
        SCOPED_TRACE(size.height());
        UpDownSpinner spinner;
        spinner.resize(size);
        spinner.show();
        const QRect up = spinner.upButton()->geometry();
        const QRect down = spinner.downButton()->geometry();
        EXPECT_EQ(spinner.upButton()->arrowType(), Qt::UpArrow);
        EXPECT_EQ(spinner.downButton()->arrowType(), Qt::DownArrow);
        EXPECT_EQ(up.top(), 0);
        // QRect::bottom() is top + height - 1, hence the +1. These checks demand no gap or overlap
        // between the arrows and none below the lower one. At height 33 one arrow gets 17 rows and
        // the other 16, so the height difference may be 1 either way.
        EXPECT_EQ(up.bottom() + 1, down.top());
        EXPECT_EQ(down.bottom() + 1, size.height());
        EXPECT_LE(std::abs(up.height() - down.height()), 1);
        EXPECT_EQ(up.width(), size.width());
        EXPECT_EQ(down.width(), size.width());
    }
}

// A caption holding a run of blanks yields two word rectangles. The first is the text before the
// run and the second is the text from the percent sign on. A caption with no blanks, or only a
// single blank, yields one rectangle as wide as the whole caption.
TEST(CaptionFrameTest, CaptionWordsAroundTheBlankRun)
{
    const struct
    {
        const char* caption;
        int gapEnd;   // 0: not set
        int wordRuns; // rectangles expected
        bool pushed;  // words after the run start at gapEnd rather than after the blanks
    } kCases[] = {
        {"順序", 0, 1, false},
        {"順序", 500, 1, false},
        {"画像が画面の         %以上のとき", 0, 2, false},
        {"画像が画面の         %以上のとき", 5, 2, false},
        {"画像が画面の         %以上のとき", 300, 2, true},
        {"one two", 300, 1, false}, // a single blank is no gap
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.caption);
        SCOPED_TRACE(row.gapEnd);
        const QString caption = QString::fromUtf8(row.caption);
        CaptionFrame frame(caption);
        frame.resize(600, 40);
        // Only positive gap ends are applied, matching the table's 0 for unset.
        if (row.gapEnd > 0)
            frame.setCaptionGapEnd(row.gapEnd);
        EXPECT_EQ(frame.title(), caption) << "the caption itself is kept as given";

        // The metrics come from the frame's own font, so expected widths match the frame's
        // measuring.
        const QFontMetrics metrics(frame.font());
        const QList<QRect> words = frame.captionRects();
        ASSERT_EQ(words.size(), row.wordRuns);
        EXPECT_EQ(words.first().left(), CaptionFrame::kCaptionIndent);
        for (const QRect& word : words)
            EXPECT_EQ(word.height(), metrics.height());
        if (row.wordRuns == 1) {
            EXPECT_EQ(words.first().width(), metrics.horizontalAdvance(caption));
            continue;
        }
        // indexOf finds the first of the blanks, so the head excludes the whole run. The tail
        // starts at '%', which follows the blanks in these captions.
        const qsizetype blanks = caption.indexOf(QStringLiteral("  "));
        const QString head = caption.left(blanks);
        const QString tail = caption.mid(caption.indexOf(QLatin1Char('%')));
        EXPECT_EQ(words[0].width(), metrics.horizontalAdvance(head));
        EXPECT_EQ(words[1].width(), metrics.horizontalAdvance(tail));
        // The natural position is where the tail would fall if the caption were drawn unbroken:
        // the indent plus the advance of everything before '%', blanks included.
        const int natural =
            CaptionFrame::kCaptionIndent +
            metrics.horizontalAdvance(caption.left(caption.indexOf(QLatin1Char('%'))));
        // The row with gap end 5 expects the natural position, so a gap end left of it never pulls
        // the tail back. Only 300 lies right of it and pushes the tail there.
        EXPECT_EQ(words[1].left(), row.pushed ? row.gapEnd : natural);
    }
}

} // namespace
} // namespace vernoa
