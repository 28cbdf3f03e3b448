/*
 * Pins down window geometry from unit slots to final frames. LayoutTemplates::unitRects divides a
 * unit square among the windows, Layout::frame scales a slot into a screen's usable area with gaps
 * and whole points, and Layout::resolved puts those frames, or the layout saved for a display set,
 * into a mode. Layout::onScreen brings back frames that lie off the screens, and Layout::selfCheck
 * lists problems in the template frames. Geometry is mostly compared number by number without
 * tolerance, so even the order of floating-point operations is part of what is tested.
 */
#include "modes/Layout.h"
#include "modes/LayoutTemplate.h"
#include "platform/Preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

namespace {

// Exact components: QRectF's own == is fuzzy and would hide a slot that is one ulp off.
using Rect = std::array<double, 4>;
using Rects = std::vector<Rect>;

// Keeps the order of the slots, which is the order of the windows, so two windows that swapped
// places count as a difference.
Rects exact(const QList<QRectF>& rects)
{
    Rects result;
    for (const QRectF& r : rects)
        result.push_back({r.x(), r.y(), r.width(), r.height()});
    return result;
}

Rect exact(const QRectF& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

// What double arithmetic gives for values reached in steps: t2 is 2 * (1.0 / 3), s7 is 1 - 0.7 and
// p6 is 3 * 0.2. Writing 0.3 or 0.6 in their place would name a different double and fail the
// exact comparison.
constexpr double t1 = 0.3333333333333333;
constexpr double t2 = 0.6666666666666666;
constexpr double s7 = 0.30000000000000004;
constexpr double p6 = 0.6000000000000001;

// One expected result: each listed template must give these slots, in window order, for count
// windows. slots therefore has count entries.
struct SlotCase {
    std::vector<LayoutTemplate> layouts; // templates that share these slots
    int count;
    Rects slots;
};

// The first slot belongs to the first window, which gets the large part where a template has one;
// for split60Right it starts at x = 0.4 and the others lie to its left. The digit in columns3 or
// rows3 is no limit: five windows give five columns of 0.2. With four windows centerFocus puts the
// odd one on the left, so two share the left side and one has the right.
const std::vector<SlotCase>& slotTable()
{
    using L = LayoutTemplate;
    static const std::vector<SlotCase> table{
        {{L::split50}, 2, {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}},
        {{L::split50}, 3, {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
        {{L::split50}, 4, {{0, 0, 0.5, 1}, {0.5, 0, 0.5, t1}, {0.5, t1, 0.5, t1}, {0.5, t2, 0.5, t1}}},
        {{L::split50}, 5, {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 0.25}, {0.5, 0.25, 0.5, 0.25}, {0.5, 0.5, 0.5, 0.25}, {0.5, 0.75, 0.5, 0.25}}},

        {{L::split60, L::mainStack}, 2, {{0, 0, 0.6, 1}, {0.6, 0, 0.4, 1}}},
        {{L::split60, L::mainStack}, 3, {{0, 0, 0.6, 1}, {0.6, 0, 0.4, 0.5}, {0.6, 0.5, 0.4, 0.5}}},
        {{L::split60, L::mainStack}, 4, {{0, 0, 0.6, 1}, {0.6, 0, 0.4, t1}, {0.6, t1, 0.4, t1}, {0.6, t2, 0.4, t1}}},
        {{L::split60, L::mainStack}, 5, {{0, 0, 0.6, 1}, {0.6, 0, 0.4, 0.25}, {0.6, 0.25, 0.4, 0.25}, {0.6, 0.5, 0.4, 0.25}, {0.6, 0.75, 0.4, 0.25}}},

        {{L::split70}, 2, {{0, 0, 0.7, 1}, {0.7, 0, s7, 1}}},
        {{L::split70}, 3, {{0, 0, 0.7, 1}, {0.7, 0, s7, 0.5}, {0.7, 0.5, s7, 0.5}}},
        {{L::split70}, 4, {{0, 0, 0.7, 1}, {0.7, 0, s7, t1}, {0.7, t1, s7, t1}, {0.7, t2, s7, t1}}},
        {{L::split70}, 5, {{0, 0, 0.7, 1}, {0.7, 0, s7, 0.25}, {0.7, 0.25, s7, 0.25}, {0.7, 0.5, s7, 0.25}, {0.7, 0.75, s7, 0.25}}},

        {{L::split60Right, L::mainStackRight}, 2, {{0.4, 0, 0.6, 1}, {0, 0, 0.4, 1}}},
        {{L::split60Right, L::mainStackRight}, 3, {{0.4, 0, 0.6, 1}, {0, 0, 0.4, 0.5}, {0, 0.5, 0.4, 0.5}}},
        {{L::split60Right, L::mainStackRight}, 4, {{0.4, 0, 0.6, 1}, {0, 0, 0.4, t1}, {0, t1, 0.4, t1}, {0, t2, 0.4, t1}}},
        {{L::split60Right, L::mainStackRight}, 5, {{0.4, 0, 0.6, 1}, {0, 0, 0.4, 0.25}, {0, 0.25, 0.4, 0.25}, {0, 0.5, 0.4, 0.25}, {0, 0.75, 0.4, 0.25}}},

        {{L::mainTop}, 2, {{0, 0, 1, 0.6}, {0, 0.6, 1, 0.4}}},
        {{L::mainTop}, 3, {{0, 0, 1, 0.6}, {0, 0.6, 0.5, 0.4}, {0.5, 0.6, 0.5, 0.4}}},
        {{L::mainTop}, 4, {{0, 0, 1, 0.6}, {0, 0.6, t1, 0.4}, {t1, 0.6, t1, 0.4}, {t2, 0.6, t1, 0.4}}},
        {{L::mainTop}, 5, {{0, 0, 1, 0.6}, {0, 0.6, 0.25, 0.4}, {0.25, 0.6, 0.25, 0.4}, {0.5, 0.6, 0.25, 0.4}, {0.75, 0.6, 0.25, 0.4}}},

        {{L::centerFocus}, 2, {{0.25, 0, 0.75, 1}, {0, 0, 0.25, 1}}},
        {{L::centerFocus}, 3, {{0.25, 0, 0.5, 1}, {0, 0, 0.25, 1}, {0.75, 0, 0.25, 1}}},
        {{L::centerFocus}, 4, {{0.25, 0, 0.5, 1}, {0, 0, 0.25, 0.5}, {0, 0.5, 0.25, 0.5}, {0.75, 0, 0.25, 1}}},
        {{L::centerFocus}, 5, {{0.25, 0, 0.5, 1}, {0, 0, 0.25, 0.5}, {0, 0.5, 0.25, 0.5}, {0.75, 0, 0.25, 0.5}, {0.75, 0.5, 0.25, 0.5}}},

        {{L::columns3}, 2, {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}},
        {{L::columns3}, 3, {{0, 0, t1, 1}, {t1, 0, t1, 1}, {t2, 0, t1, 1}}},
        {{L::columns3}, 4, {{0, 0, 0.25, 1}, {0.25, 0, 0.25, 1}, {0.5, 0, 0.25, 1}, {0.75, 0, 0.25, 1}}},
        {{L::columns3}, 5, {{0, 0, 0.2, 1}, {0.2, 0, 0.2, 1}, {0.4, 0, 0.2, 1}, {p6, 0, 0.2, 1}, {0.8, 0, 0.2, 1}}},

        {{L::rows2}, 2, {{0, 0, 1, 0.5}, {0, 0.5, 1, 0.5}}},
        {{L::rows2}, 3, {{0, 0, 1, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
        {{L::rows2}, 4, {{0, 0, 1, 0.5}, {0, 0.5, t1, 0.5}, {t1, 0.5, t1, 0.5}, {t2, 0.5, t1, 0.5}}},
        {{L::rows2}, 5, {{0, 0, 1, 0.5}, {0, 0.5, 0.25, 0.5}, {0.25, 0.5, 0.25, 0.5}, {0.5, 0.5, 0.25, 0.5}, {0.75, 0.5, 0.25, 0.5}}},

        {{L::rows3}, 2, {{0, 0, 1, 0.5}, {0, 0.5, 1, 0.5}}},
        {{L::rows3}, 3, {{0, 0, 1, t1}, {0, t1, 1, t1}, {0, t2, 1, t1}}},
        {{L::rows3}, 4, {{0, 0, 1, 0.25}, {0, 0.25, 1, 0.25}, {0, 0.5, 1, 0.25}, {0, 0.75, 1, 0.25}}},
        {{L::rows3}, 5, {{0, 0, 1, 0.2}, {0, 0.2, 1, 0.2}, {0, 0.4, 1, 0.2}, {0, p6, 1, 0.2}, {0, 0.8, 1, 0.2}}},

        {{L::grid}, 2, {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}},
        {{L::grid}, 3, {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 1, 0.5}}},
        {{L::grid}, 4, {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
        {{L::grid}, 5, {{0, 0, t1, 0.5}, {t1, 0, t1, 0.5}, {t2, 0, t1, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},

        {{L::allFull}, 2, Rects(2, {0, 0, 1, 1})},
        {{L::allFull}, 3, Rects(3, {0, 0, 1, 1})},
        {{L::allFull}, 4, Rects(4, {0, 0, 1, 1})},
        {{L::allFull}, 5, Rects(5, {0, 0, 1, 1})},
    };
    return table;
}

// The usable part of a 1512 by 982 screen: 25 points are missing at the top and 982 - 25 - 920 =
// 37 at the bottom. The top offset makes a result that ignores the area's origin stand out.
const QRectF laptopArea(0, 25, 1512, 920);

// Runs both steps for one template, first the slots and then a frame for each, and keeps the
// window order.
Rects framesOf(LayoutTemplate layout, int count, const QRectF& area, double gap)
{
    Rects result;
    for (const QRectF& slot : LayoutTemplates::unitRects(layout, count))
        result.push_back(exact(Layout::frame(slot, area, gap)));
    return result;
}

} // namespace

TEST(LayoutUnitRects, SlotsForTwoToFiveWindowsAreExact)
{
    int covered = 0;
    for (const SlotCase& entry : slotTable()) {
        for (LayoutTemplate layout : entry.layouts) {
            SCOPED_TRACE(qPrintable(QStringLiteral("%1 n=%2").arg(LayoutTemplates::name(layout)).arg(entry.count)));
            EXPECT_EQ(exact(LayoutTemplates::unitRects(layout, entry.count)), entry.slots);
            // Counts pairs of template and window number, so a row that lists two templates counts
            // twice. Thirteen templates with four counts each make 52; a new template needs its
            // own rows and a higher total below.
            ++covered;
        }
    }
    // Every template for every n = 2..5 is in the table.
    EXPECT_EQ(covered, 13 * 4);
}

TEST(LayoutUnitRects, OneWindowFillsTheAreaExceptCenterFocusAndNoneGivesNothing)
{
    for (LayoutTemplate layout : LayoutTemplates::all()) {
        SCOPED_TRACE(qPrintable(LayoutTemplates::name(layout)));
        // centerFocus keeps even a lone window in the middle, with 0.2 of the width free on each
        // side.
        const Rect single = layout == LayoutTemplate::centerFocus ? Rect{0.2, 0, 0.6, 1} : Rect{0, 0, 1, 1};
        EXPECT_EQ(exact(LayoutTemplates::unitRects(layout, 1)), Rects{single});
        // A count below one is valid input and means no slots at all.
        for (int count : {0, -1, -7})
            EXPECT_TRUE(LayoutTemplates::unitRects(layout, count).isEmpty()) << count;
        // Every window always gets a slot of its own.
        for (int count = 1; count <= 16; ++count)
            EXPECT_EQ(LayoutTemplates::unitRects(layout, count).size(), count);
    }
}

TEST(LayoutUnitRects, GridRowsFillTheWidthWithShorterLastRows)
{
    // Maps a window count to the windows in each row, from top to bottom. The longest row is the
    // square root rounded up: 7 gives 3 and 10 gives 4. The last row takes what is left and
    // stretches it, so the seventh of 7 windows spans the full width.
    const std::map<int, std::vector<int>> shapes{
        {6, {3, 3}},
        {7, {3, 3, 1}},
        {8, {3, 3, 2}},
        {9, {3, 3, 3}},
        {10, {4, 4, 2}},
    };
    for (const auto& [count, rowSizes] : shapes) {
        SCOPED_TRACE(count);
        const QList<QRectF> slots = LayoutTemplates::unitRects(LayoutTemplate::grid, count);
        const double rowHeight = 1.0 / double(rowSizes.size());
        // Runs on across the rows, because the slots come as one flat list.
        qsizetype next = 0;
        for (size_t row = 0; row < rowSizes.size(); ++row) {
            const int inRow = rowSizes[row];
            for (int j = 0; j < inRow; ++j, ++next) {
                // Reading past the end of a QList is not allowed, so a list that is too short must
                // end the test before at() is called.
                ASSERT_LT(next, slots.size());
                // The offset is j times the width and not j / inRow, since the two can differ in
                // the last bit: 3 * (1.0 / 5) is 0.6000000000000001 while 3.0 / 5 is 0.6.
                EXPECT_EQ(exact(slots.at(next)), (Rect{j * (1.0 / inRow), double(row) * rowHeight, 1.0 / inRow, rowHeight}))
                    << "row " << row << " slot " << j;
            }
        }
        // A surplus slot would go unnoticed in the loops above.
        EXPECT_EQ(next, slots.size());
    }
}

TEST(LayoutFrame, WorkedExamplesOnALaptopScreen)
{
    // Taking half the gap off the area and again off each slot leads to these numbers and makes
    // the outer margins as wide as the gaps. The width 1512 - 8 = 1504 gives halves of 752. The
    // first runs from 4 to 756 and, less 4 on each side, from 8 to 752, so its width is 744; the
    // second starts at 756 + 4 = 760. The height is 920 - 8 - 8 = 904.
    EXPECT_EQ(framesOf(LayoutTemplate::split50, 2, laptopArea, 8), (Rects{{8, 33, 744, 904}, {760, 33, 744, 904}}));
    // The edges are rounded, and the width is what lies between them. The middle column runs from
    // 509.33 to 1002.67, which becomes 509 to 1003, so it is 494 wide beside two columns of 493,
    // and both gaps are still 8.
    EXPECT_EQ(framesOf(LayoutTemplate::columns3, 3, laptopArea, 8),
              (Rects{{8, 33, 493, 904}, {509, 33, 494, 904}, {1011, 33, 493, 904}}));
    // The left edge is 8 + 0.2 * 1504 = 308.8, rounded to 309. The right edge is 0.8 * 1504 =
    // 1203.2, rounded to 1203, which leaves 894.
    EXPECT_EQ(framesOf(LayoutTemplate::centerFocus, 1, laptopArea, 8), (Rects{{309, 33, 894, 904}}));
    EXPECT_EQ(framesOf(LayoutTemplate::split70, 2, laptopArea, 8), (Rects{{8, 33, 1045, 904}, {1061, 33, 443, 904}}));
}

TEST(LayoutFrame, ZeroGapTilesTheAreaExactly)
{
    const QRectF area(0, 0, 100, 100);
    // Neighbours share an edge that rounds the same way for both: 33.33 to 33 and 66.67 to 67. The
    // widths 33, 34 and 33 add up to 100, without a hole or an overlap.
    EXPECT_EQ(framesOf(LayoutTemplate::columns3, 3, area, 0), (Rects{{0, 0, 33, 100}, {33, 0, 34, 100}, {67, 0, 33, 100}}));
    EXPECT_EQ(framesOf(LayoutTemplate::grid, 4, area, 0),
              (Rects{{0, 0, 50, 50}, {50, 0, 50, 50}, {0, 50, 50, 50}, {50, 50, 50, 50}}));
}

TEST(LayoutFrame, RoundsHalvesAwayFromZero)
{
    // Starts halfway, so an area with a side of 5 puts the left edge on a half. The sizes show the
    // rounding too: 5 - 3 = 2 in the first case and 0 - (-3) = 3 in the second.
    const QRectF lowerHalf(0.5, 0.5, 0.5, 0.5);
    // 2.5 becomes 3 (not 2 as halves-to-even would give).
    EXPECT_EQ(exact(Layout::frame(lowerHalf, QRectF(0, 0, 5, 5), 0)), (Rect{3, 3, 2, 2}));
    // -2.5 becomes -3 (not -2 as halves-to-even or floor(x + 0.5) would give).
    EXPECT_EQ(exact(Layout::frame(lowerHalf, QRectF(-5, -5, 5, 5), 0)), (Rect{-3, -3, 3, 3}));
}

TEST(LayoutFrame, AGapWiderThanTheAreaStillGivesOnePointFrames)
{
    // A gap of 20 leaves less than nothing of an area of 10, so the size is held at one point. The
    // origin still moves in by the full gap, to 20, which lies beyond the area.
    const QRectF area(0, 0, 10, 10);
    for (LayoutTemplate layout : LayoutTemplates::all()) {
        for (const QRectF& slot : LayoutTemplates::unitRects(layout, 4)) {
            const QRectF placed = Layout::frame(slot, area, 20);
            EXPECT_GE(placed.width(), 1);
            EXPECT_GE(placed.height(), 1);
        }
    }
    EXPECT_EQ(exact(Layout::frame(QRectF(0, 0, 1, 1), area, 20)), (Rect{20, 20, 1, 1}));
}

namespace {

// A laptop as the main screen with a larger display to its right.
ScreenList twoScreens(int mainIndex = 0)
{
    // The usable areas start below the frames, at y = 25 and y = 30, so a result shows which
    // rectangle and which screen it was computed from.
    ScreenList list;
    list.screens = {
        ScreenInfo{QRectF(0, 0, 1512, 982), QRectF(0, 25, 1512, 957)},
        ScreenInfo{QRectF(1512, 0, 1920, 1080), QRectF(1512, 30, 1920, 1000)},
    };
    list.mainIndex = mainIndex;
    return list;
}

} // namespace

TEST(LayoutOnScreen, AFrameWhoseMidpointIsOnAnyScreenIsUnchanged)
{
    // The first midpoint is (3400, 700), and the secondary screen reaches from 1512 to 3432. The
    // second is (0, 0), which is on the main screen's frame but above its usable area, so the full
    // frame decides.
    const ScreenList screens = twoScreens();
    // Mostly off the right edge of the secondary screen, but its midpoint is on it.
    const QRectF onSecondary(3000, 500, 800, 400);
    EXPECT_EQ(exact(Layout::onScreen(onSecondary, screens)), exact(onSecondary));
    // Midpoint exactly on the top-left corner of the main screen: left and top edges count.
    const QRectF atCorner(-50, -50, 100, 100);
    EXPECT_EQ(exact(Layout::onScreen(atCorner, screens)), exact(atCorner));
}

TEST(LayoutOnScreen, AFrameOffEveryScreenIsCentredOnTheMainScreenAndShrunk)
{
    // Centring uses the usable area of the main screen: (1512 - 400) / 2 = 556 across and 25 +
    // (957 - 300) / 2 = 353.5 down. The frame at 3332 has its midpoint at 3432, exactly 1512 +
    // 1920, which already counts as off the screen. With the second screen as main the first frame
    // lands at 1512 + 760 = 2272 and 30 + 350 = 380.
    const ScreenList screens = twoScreens();
    // Not rounded: the centre of an odd remainder stays at half a point.
    EXPECT_EQ(exact(Layout::onScreen(QRectF(5000, 5000, 400, 300), screens)), (Rect{556, 353.5, 400, 300}));
    // Larger than the usable area: shrunk to it.
    EXPECT_EQ(exact(Layout::onScreen(QRectF(-4000, 0, 3000, 2000), screens)), (Rect{0, 25, 1512, 957}));
    // The right and bottom edges of the last screen are outside it.
    EXPECT_EQ(exact(Layout::onScreen(QRectF(3332, 500, 200, 100), screens)), (Rect{656, 453.5, 200, 100}));
    EXPECT_EQ(exact(Layout::onScreen(QRectF(100, 1030, 200, 100), screens)), (Rect{656, 453.5, 200, 100}));
    // The platform's main screen wins over the first one.
    EXPECT_EQ(exact(Layout::onScreen(QRectF(5000, 5000, 400, 300), twoScreens(1))), (Rect{2272, 380, 400, 300}));
}

TEST(LayoutOnScreen, WithoutScreensTheFrameIsKept)
{
    // There is no area to centre in, so even a frame far out comes back with its position and size
    // untouched.
    const QRectF frame(5000, 5000, 400, 300);
    EXPECT_EQ(exact(Layout::onScreen(frame, ScreenList{})), exact(frame));
}

namespace {

// The app name in capitals differs from the identifier, so mixing up the two fields shows in a
// comparison.
WindowSnapshot window(const QString& bundleID, qint64 index, QRectF frame, const QString& title = {})
{
    WindowSnapshot snapshot;
    snapshot.bundleID = bundleID;
    snapshot.appName = bundleID.toUpper();
    snapshot.title = title;
    snapshot.index = index;
    snapshot.x = frame.x();
    snapshot.y = frame.y();
    snapshot.width = frame.width();
    snapshot.height = frame.height();
    return snapshot;
}

// A mode with every optional field set, so that a changed field shows.
Mode fullMode()
{
    Mode mode;
    mode.id = QUuid::fromString(QStringLiteral("{6B0D2C8E-7E3B-4C8E-9F4A-2D1C0B9A8E7F}"));
    mode.name = QStringLiteral("Write");
    mode.windows = {window(QStringLiteral("code"), 0, QRectF(1, 2, 3, 4), QStringLiteral("main.cpp")),
                    window(QStringLiteral("firefox"), 1, QRectF(5, 6, 7, 8))};
    mode.hideOtherApps = true;
    mode.launchMissingApps = true;
    mode.trigger = ModeTrigger{};
    mode.openItems = QStringList{QStringLiteral("https://example.org")};
    mode.shortcutName = QStringLiteral("focus");
    // The entry for both displays has three windows in another order than the two saved ones, one
    // of them from an app the mode does not arrange. Taking it over can therefore not be mistaken
    // for moving the saved windows. layoutTemplate stays unset here, because a template takes
    // precedence over these layouts.
    mode.layouts = QMap<QString, QList<WindowSnapshot>>{
        {QStringLiteral("1512x982+1920x1080"),
         {window(QStringLiteral("firefox"), 0, QRectF(1600, 40, 900, 700)),
          window(QStringLiteral("code"), 0, QRectF(10, 40, 1400, 900)),
          window(QStringLiteral("slack"), 0, QRectF(2500, 40, 900, 700))}},
        {QStringLiteral("1512x982"), {window(QStringLiteral("code"), 0, QRectF(0, 0, 10, 10))}},
    };
    mode.quitApps = QList<AppRef>{AppRef{QStringLiteral("slack"), QStringLiteral("Slack")}};
    mode.wallpaper = QStringLiteral("/tmp/picture.png");
    mode.symbol = QStringLiteral("✍️");
    return mode;
}

// Has to equal the signature of twoScreens(), because the preview test reaches the saved layout
// through the screens and not through this text.
const QString bothScreens = QStringLiteral("1512x982+1920x1080");

} // namespace

TEST(LayoutResolved, ATemplatePlacesEveryWindowInTheScreensUsableAreaAndIgnoresLayouts)
{
    Mode mode = fullMode();
    mode.layoutTemplate = LayoutTemplate::split50;
    const ScreenInfo laptop{QRectF(0, 0, 1512, 982), laptopArea};

    // Starts from the mode itself, so the comparison also shows that only the geometry of the two
    // windows changes. The numbers are those of split50 with a gap of 8 in the worked examples.
    // The mode has a layout for this display set as well, and it must not be used.
    Mode expected = mode;
    expected.windows[0].x = 8, expected.windows[0].y = 33, expected.windows[0].width = 744, expected.windows[0].height = 904;
    expected.windows[1].x = 760, expected.windows[1].y = 33, expected.windows[1].width = 744, expected.windows[1].height = 904;
    EXPECT_EQ(Layout::resolved(mode, laptop, bothScreens, 8), expected);

    // On a secondary screen the slots follow that screen's usable area, not its full frame.
    const ScreenInfo secondary = twoScreens().screens.at(1);
    // Half of 1920 is 960, so the second window starts at 1512 + 960 = 2472. The full frame would
    // give y = 0 and a height of 1080 in place of 30 and 1000.
    const QList<WindowSnapshot> placed = Layout::resolved(mode, secondary, bothScreens, 0).windows;
    EXPECT_EQ(exact(placed.at(0).frame()), (Rect{1512, 30, 960, 1000}));
    EXPECT_EQ(exact(placed.at(1).frame()), (Rect{2472, 30, 960, 1000}));
}

TEST(LayoutResolved, WithoutATemplateTheLayoutOfTheDisplaySetReplacesTheWindows)
{
    const Mode mode = fullMode();
    const ScreenInfo laptop{QRectF(0, 0, 1512, 982), laptopArea};

    Mode expected = mode;
    expected.windows = mode.layouts->value(bothScreens); // its own count and order
    EXPECT_EQ(Layout::resolved(mode, laptop, bothScreens, 8), expected);

    // No entry for this display set, or no layouts at all: the saved windows stay.
    EXPECT_EQ(Layout::resolved(mode, laptop, QStringLiteral("2560x1440"), 8), mode);
    Mode withoutLayouts = mode;
    withoutLayouts.layouts.reset();
    EXPECT_EQ(Layout::resolved(withoutLayouts, laptop, bothScreens, 8), withoutLayouts);
}

TEST(LayoutPreviewWindows, ResolvesForTheMainScreenAndTheWholeDisplaySet)
{
    Mode mode = fullMode();
    // The signature is that of every screen, whichever one is main.
    EXPECT_EQ(Layout::previewWindows(mode, twoScreens(1), 8), mode.layouts->value(bothScreens));

    mode.layoutTemplate = LayoutTemplate::allFull;
    // With allFull and no gap each window is as large as the usable area, so its frame tells which
    // screen was picked: x = 1512 means the second one, which is main here.
    const QList<WindowSnapshot> onMain = Layout::previewWindows(mode, twoScreens(1), 0);
    ASSERT_EQ(onMain.size(), 2);
    EXPECT_EQ(exact(onMain.at(1).frame()), (Rect{1512, 30, 1920, 1000}));
    ScreenList noMain = twoScreens();
    noMain.mainIndex = -1; // the first screen stands in
    EXPECT_EQ(exact(Layout::previewWindows(mode, noMain, 0).at(0).frame()), (Rect{0, 25, 1512, 957}));

    // Without any screen the windows are shown as saved.
    EXPECT_EQ(Layout::previewWindows(mode, ScreenList{}, 8), mode.windows);
}

TEST(LayoutGap, ANumberIsUsedAsItIsAndAnythingElseGivesEight)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Preferences preferences(dir.filePath(QStringLiteral("preferences.json")));
    const QString key = QStringLiteral("layoutGap");

    // The key has not been stored yet, so this is the default.
    EXPECT_EQ(Layout::gap(preferences), 8);
    preferences.setNumber(key, 12);
    EXPECT_EQ(Layout::gap(preferences), 12);
    preferences.setNumber(key, 0);
    EXPECT_EQ(Layout::gap(preferences), 0);
    preferences.setNumber(key, 2.5); // no rounding and no bounds
    EXPECT_EQ(Layout::gap(preferences), 2.5);
    preferences.setNumber(key, -4);
    EXPECT_EQ(Layout::gap(preferences), -4);
    // The stored type decides: the text 12 is not converted to a number, and the true stored next
    // does not count as 1.
    preferences.setText(key, QStringLiteral("12"));
    EXPECT_EQ(Layout::gap(preferences), 8);
    preferences.setBool(key, true);
    EXPECT_EQ(Layout::gap(preferences), 8);

    // A number stored by an earlier run is read back from the file.
    preferences.setNumber(key, 16);
    // Opens the same path while the first object is still alive, so the number must already be in
    // the file and not wait for that object's end.
    EXPECT_EQ(Layout::gap(Preferences(preferences.filePath())), 16);
}

TEST(LayoutSelfCheck, EveryTemplatePassesOnALaptopScreenWithTheUsualGaps)
{
    // An empty list means that no problem was found. The gaps run from none to twice the default
    // of 8.
    for (double gap : {0.0, 4.0, 8.0, 12.0, 16.0})
        EXPECT_EQ(Layout::selfCheck(laptopArea, gap), QStringList()) << "gap " << gap;
}

TEST(LayoutSelfCheck, ReportsFramesOutsideTheAreaAndNeighboursTooClose)
{
    // With 6 off each side 88 points remain, and eight stacked windows get 88 / 8 = 11 each, less
    // than the gap of 12. Their height would be -1 and is held at 1. The tops lie at 12, 23 and so
    // on to 89, so the last window ends at 90, past the 100 - 12 = 88 that the margin allows.
    // Window 1 ends at 13 and window 2 starts at 23, which leaves the 10 reported.
    const QStringList problems = Layout::selfCheck(QRectF(0, 0, 100, 100), 12);
    // The ninth window of split50 is squeezed to one point below the stack.
    EXPECT_TRUE(problems.contains(QStringLiteral("split50 n=9 #8 outside screen: (56.0, 89.0, 32.0, 1.0)"))) << problems.join(u'\n').toStdString();
    // The stacked windows are 11 points apart minus rounding: only 10 points.
    EXPECT_TRUE(problems.contains(QStringLiteral("split50 n=9 #1/#2 gap 10.0"))) << problems.join(u'\n').toStdString();
    // Identical full frames are the point of allFull: never reported as overlapping.
    for (const QString& problem : problems)
        EXPECT_FALSE(problem.startsWith(QStringLiteral("allFull"))) << problem.toStdString();
    // Each problem names its template and window count first.
    for (const QString& problem : problems)
        EXPECT_TRUE(LayoutTemplates::named(problem.section(u' ', 0, 0)).has_value()) << problem.toStdString();
}
