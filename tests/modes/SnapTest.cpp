/*
 * Checks how one window is snapped to a part of its screen, from the list of actions to the frame
 * the window ends up with. Plain value tests cover raw numbers, titles, key hints and the stored
 * switch without a desktop. The fixture then puts applications on a simulated desktop; its snap
 * helper sends an action through Layout::snapFocusedWindow, and the tests read the result back
 * from the simulation or the log. Tests that set no screens run on the simulation's own 1440-wide
 * one. The last test judges a read-back frame against its target, again without a desktop.
 */
#include "modes/Layout.h"
#include "modes/SnapAction.h"

#include "core/DiagnosticLog.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"

#include "support/LogMessages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>

namespace {

// The two rectangles differ when something such as a panel takes part of the screen; the targets
// are measured from `visible`, as TargetsBelowAPanel shows.
ScreenList oneScreen(const QRectF& frame, const QRectF& visible)
{
    ScreenList screens;
    screens.screens.append(ScreenInfo{frame, visible});
    screens.mainIndex = 0;
    return screens;
}

TEST(SnapActionTest, RawValuesMapToActionsOnlyWithinTheirRange)
{
    // 199 and 207 lie just outside the range 200 to 206, so a bound that is off by one fails here.
    EXPECT_FALSE(SnapAction::fromRawValue(199));
    EXPECT_FALSE(SnapAction::fromRawValue(207));
    EXPECT_EQ(SnapAction::fromRawValue(200), SnapAction(SnapAction::leftHalf));
    EXPECT_EQ(SnapAction::fromRawValue(206), SnapAction(SnapAction::rightThird));
    // The round trip covers the values between the two ends. The count pins the list at seven,
    // which the index-matched tables of the next test rely on.
    for (const SnapAction action : SnapAction::all())
        EXPECT_EQ(SnapAction::fromRawValue(action.rawValue()), action);
    EXPECT_EQ(SnapAction::all().size(), 7);
}

TEST(SnapActionTest, TitlesAndKeyHints)
{
    // Both lists are matched to SnapAction::all() by index, so reordering the actions means
    // reordering titles and keys with them.
    const QStringList titles = {QStringLiteral("Left half"), QStringLiteral("Right half"),
                                QStringLiteral("Fill screen"), QStringLiteral("Center"),
                                QStringLiteral("Left third"), QStringLiteral("Middle third"),
                                QStringLiteral("Right third")};
    const QStringList keys = {QStringLiteral("⌃⌥←"), QStringLiteral("⌃⌥→"), QStringLiteral("⌃⌥↑"),
                              QStringLiteral("⌃⌥C"), QStringLiteral("⌃⌥D"), QStringLiteral("⌃⌥F"),
                              QStringLiteral("⌃⌥G")};
    const QList<SnapAction> all = SnapAction::all();
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all.at(i).title(), titles.at(i));
        EXPECT_EQ(all.at(i).keys(ShortcutModifier::ctrlOpt), keys.at(i));
    }
    // The third modifier is written as a word between the symbols and the key: the center action
    // reads ⌃⌥C with two modifiers and ⌃⌥SuperC with three.
    EXPECT_EQ(SnapAction(SnapAction::center).keys(ShortcutModifier::ctrlOptCmd), QStringLiteral("⌃⌥SuperC"));
}

TEST(SnapEnabledTest, OnlyAStoredFalseTurnsSnappingOff)
{
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("preferences.json")));
    // Nothing is stored at this point, and a missing value counts as on.
    EXPECT_TRUE(Layout::snapEnabled(preferences));
    preferences.setBool(QStringLiteral("snapEnabled"), false);
    EXPECT_FALSE(Layout::snapEnabled(preferences));
    // Each setter writes to the same key and replaces the value before it. The number 0 and the
    // text "false" are not a stored boolean, so they leave snapping on.
    preferences.setNumber(QStringLiteral("snapEnabled"), 0);
    EXPECT_TRUE(Layout::snapEnabled(preferences));
    preferences.setText(QStringLiteral("snapEnabled"), QStringLiteral("false"));
    EXPECT_TRUE(Layout::snapEnabled(preferences));
}

class SnapTest : public ::testing::Test {
protected:
    AppHandle addApp(qint64 pid, const QString& bundleID)
    {
        SimAppSpec spec;
        spec.pid = pid;
        spec.bundleID = bundleID;
        return sim.addApp(spec);
    }

    WindowId addWindow(const AppHandle& app, const QRectF& frame = QRectF(100, 100, 400, 300),
                       SimWindowType type = SimWindowType::normal)
    {
        SimWindowSpec spec;
        spec.title = QStringLiteral("W");
        spec.frame = frame;
        spec.type = type;
        return sim.addWindow(app, spec);
    }

    QStringList logLines() const
    {
        return logMessages(log);
    }

    // Tells whether snapFocusedWindow came up with a move, not where the window landed; the tests
    // read that from the simulation. The 8 is the gap in pixels, kept at the screen's edges and
    // between neighbouring targets.
    bool snap(SnapAction action, const std::optional<AppHandle>& app = std::nullopt)
    {
        return Layout::snapFocusedWindow(action, app, sim, sim.screens(), 8, log).has_value();
    }

    // Members are built in this order and destroyed in reverse. The simulation and the log take
    // the clock, and the log also takes the folder's path, so these two must stay first.
    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop sim{clock};
    DiagnosticLog log{folder.path(), clock};
};

TEST_F(SnapTest, SevenTargetsOnAFullHdScreen)
{
    sim.setScreens(oneScreen(QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)));
    const AppHandle app = addApp(10, QStringLiteral("editor"));
    const WindowId window = addWindow(app);
    sim.setFocus(app, window);

    // With the gap of 8, the usable width is 1920 - 16 = 1904, and a half is (1904 - 8) / 2 = 948.
    // A third is (1904 - 16) / 3 = 629.33; the middle one runs from 645.33 to 1274.67, which gives
    // edges 645 and 1275 and so a width of 630 beside two of 629. The centered frame leaves 295
    // pixels on either side and 115 above and below.
    const QList<std::pair<SnapAction, QRectF>> expected = {
        {SnapAction::leftHalf, QRectF(8, 8, 948, 1064)},
        {SnapAction::rightHalf, QRectF(964, 8, 948, 1064)},
        {SnapAction::maximize, QRectF(8, 8, 1904, 1064)},
        {SnapAction::center, QRectF(295, 115, 1330, 850)},
        {SnapAction::leftThird, QRectF(8, 8, 629, 1064)},
        {SnapAction::middleThird, QRectF(645, 8, 630, 1064)},
        {SnapAction::rightThird, QRectF(1283, 8, 629, 1064)},
    };
    for (const auto& [action, frame] : expected) {
        SCOPED_TRACE(action.rawValue());
        EXPECT_TRUE(snap(action));
        EXPECT_EQ(sim.windowFrame(window), frame);
    }
    // The loop ended on the right third, so the first call moves the window and the second starts
    // from a window already at its target.
    EXPECT_TRUE(snap(SnapAction::maximize));
    EXPECT_TRUE(snap(SnapAction::maximize));
    EXPECT_EQ(sim.windowFrame(window), QRectF(8, 8, 1904, 1064)) << "snapping twice gives the same frame";
    EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(SnapTest, TargetsBelowAPanel)
{
    // The visible part runs from y 25 to 945 on a screen 982 high. Targets therefore start at 25 +
    // 8 = 33 and are 920 - 16 = 904 high, and the centered one keeps 99 pixels above and below
    // within that part, not within the whole screen.
    sim.setScreens(oneScreen(QRectF(0, 0, 1512, 982), QRectF(0, 25, 1512, 920)));
    const AppHandle app = addApp(10, QStringLiteral("editor"));
    const WindowId window = addWindow(app);
    sim.setFocus(app, window);

    const QList<std::pair<SnapAction, QRectF>> expected = {
        {SnapAction::leftHalf, QRectF(8, 33, 744, 904)},
        {SnapAction::rightHalf, QRectF(760, 33, 744, 904)},
        {SnapAction::maximize, QRectF(8, 33, 1496, 904)},
        {SnapAction::center, QRectF(234, 124, 1044, 722)},
        {SnapAction::leftThird, QRectF(8, 33, 493, 904)},
        {SnapAction::middleThird, QRectF(509, 33, 494, 904)},
        {SnapAction::rightThird, QRectF(1011, 33, 493, 904)},
    };
    for (const auto& [action, frame] : expected) {
        SCOPED_TRACE(action.rawValue());
        EXPECT_TRUE(snap(action));
        EXPECT_EQ(sim.windowFrame(window), frame);
    }
}

TEST_F(SnapTest, SnapsWithinTheScreenTheWindowIsOnElseTheMainScreen)
{
    ScreenList screens;
    screens.screens = {ScreenInfo{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)},
                       ScreenInfo{QRectF(1920, 0, 1280, 1024), QRectF(1920, 30, 1280, 994)}};
    screens.mainIndex = 0;
    sim.setScreens(screens);
    const AppHandle app = addApp(10, QStringLiteral("editor"));

    struct Case {
        const char* name;
        QRectF start;
        QRectF expected;
    };
    // On the second screen a left half starts at 1920 + 8 = 1928 and is (1264 - 8) / 2 = 628 wide.
    // The straddling window begins on the main screen at x 1800, but its midpoint is at 2000, past
    // the border at 1920.
    const QList<Case> cases = {
        {"on the secondary screen", QRectF(2200, 200, 400, 300), QRectF(1928, 38, 628, 978)},
        {"straddling, midpoint on the secondary", QRectF(1800, 200, 400, 300), QRectF(1928, 38, 628, 978)},
        {"outside every screen", QRectF(5000, 3000, 400, 300), QRectF(8, 8, 948, 1064)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const WindowId window = addWindow(app, test.start);
        sim.setFocus(app, window);
        EXPECT_TRUE(snap(SnapAction::leftHalf));
        EXPECT_EQ(sim.windowFrame(window), test.expected);
    }
}

TEST_F(SnapTest, FindsTheFocusedThenMainThenFirstListedWindow)
{
    const AppHandle app = addApp(10, QStringLiteral("editor"));
    // The dialog is added before the normal window and so comes first in the application's list,
    // which the last step of this test depends on.
    const WindowId dialog = addWindow(app, QRectF(300, 300, 200, 100), SimWindowType::dialog);
    const WindowId main = addWindow(app);
    sim.setFocus(app, dialog);

    EXPECT_TRUE(snap(SnapAction::maximize));
    EXPECT_EQ(sim.windowFrame(dialog), QRectF(8, 33, 1424, 859)) << "a focused dialog snaps too";
    EXPECT_EQ(sim.windowFrame(main), QRectF(100, 100, 400, 300));

    // With the focus gone, the application has to be passed in, since nothing else says whose
    // window to snap.
    sim.setFocus(std::nullopt);
    EXPECT_TRUE(snap(SnapAction::leftHalf, app));
    EXPECT_EQ(sim.windowFrame(main), QRectF(8, 33, 708, 859)) << "without focus: the main window";

    sim.setWindowMinimized(main, true);
    EXPECT_TRUE(snap(SnapAction::rightHalf, app));
    EXPECT_EQ(sim.windowFrame(dialog), QRectF(724, 33, 708, 859)) << "no main window: the first listed";
}

TEST_F(SnapTest, NoWindowOrNoApplicationSnapsNothing)
{
    const AppHandle empty = addApp(10, QStringLiteral("empty"));
    EXPECT_FALSE(snap(SnapAction::center, empty));
    EXPECT_EQ(logLines(), QStringList{QStringLiteral("snap: no window found")});

    // This application does have a window, but it does not answer, so the attempt ends like the
    // one without a window and adds a second log message.
    const AppHandle hung = addApp(11, QStringLiteral("hung"));
    addWindow(hung);
    sim.setHung(hung, true);
    EXPECT_FALSE(snap(SnapAction::center, hung));
    EXPECT_EQ(logLines().size(), 2);

    // Here there is neither a focus nor an application to fall back on. The request check covers
    // the three attempts together: none of them tried to move a window.
    sim.setFocus(std::nullopt);
    EXPECT_FALSE(snap(SnapAction::center));
    EXPECT_TRUE(sim.requests(SimRequest::Kind::setFrame).isEmpty());
}

// A snap shows as done only when the window stands at its target, within the tolerance a
// switch allows and, for a window whose size goes in steps, within a step of its size.
TEST(SnapTook, TheWindowReadBackSaysWhetherTheSnapWasCarriedOut)
{
    const QRectF target(8, 8, 944, 1064);
    const QSizeF cell(9, 17);
    struct Case {
        const char* name;
        std::optional<QSizeF> sizeStep;
        std::optional<QRectF> now;
        bool took;
    };
    // The target's edges are 8, 8, 952 and 1072. The adjusted frame is off by at most 2 at each
    // edge. With cells of 9 by 17, a size of 936 by 1048 is 8 and 16 short, less than a cell,
    // while a width of 932 is 12 short and fails. The allowance is for size alone: an x of 11 is 3
    // pixels off and fails even with cells.
    const QList<Case> cases{
        {"at its target", std::nullopt, target, true},
        {"within two pixels of it", std::nullopt, target.adjusted(2, -2, 1, 0), true},
        {"moved, but at the largest size it takes", std::nullopt, QRectF(8, 8, 402, 325), false},
        {"moved, but four pixels short", std::nullopt, QRectF(8, 8, 940, 1060), false},
        {"a cell short, in cells", cell, QRectF(8, 8, 936, 1048), true},
        {"more than a cell short, in cells", cell, QRectF(8, 8, 932, 1048), false},
        {"in cells, but placed off", cell, QRectF(11, 8, 936, 1048), false},
        {"where it was (tiled)", std::nullopt, QRectF(100, 100, 400, 300), false},
        {"unreadable", std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // No desktop is passed in, so the verdict can come only from the move and the frame read
        // back; the empty handle and window 1 just fill the move.
        const Layout::SnapMove move{AppHandle{}, 1, target, c.sizeStep};
        EXPECT_EQ(Layout::snapTook(move, c.now), c.took) << c.name;
    }
}

} // namespace
