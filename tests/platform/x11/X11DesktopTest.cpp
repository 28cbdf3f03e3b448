/*
 * Runs the X11 desktop against real client windows on private displays with a window manager, and
 * compares its answers with what outside tools such as xprop, xwininfo, wmctrl and xdotool see or
 * do. A typical test starts clients through the driver, takes their window ids in the order the
 * windows were made, acts through Desktop, and lets the driver settle before it checks the result,
 * because the window manager carries out requests in its own time. An empty optional stands for
 * something that could not be read, while an empty list is a real answer. The tests at the end use
 * displays of their own, as they depend on the window manager's kind or on its number of
 * workspaces.
 */
#include "support/DesktopTestKit.h"
#include "support/X11DesktopDriver.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace {

// Test-client windows as command-line arguments.
QStringList windowArgs(const QStringList& specs)
{
    // Each spec gets its own option, so the specs "A" and "B" become --window A --window B, in
    // that order. Tests index the window ids by this order.
    QStringList arguments;
    for (const QString& spec : specs)
        arguments << QStringLiteral("--window") << spec;
    return arguments;
}

QStringList clientArgs(const QString& wmClass, const QStringList& windows, const QStringList& extra = {})
{
    // The extra options stand between the class and the windows: class X with --no-pid and one
    // window gives --class X --no-pid --window and the spec.
    return QStringList{QStringLiteral("--class"), wmClass} + extra + windowArgs(windows);
}

// Takes a new list of applications at each call, so the result tells what is listed now. The
// handle holds both process and identity: once either changes, the old handle finds nothing, which
// the tests of renamed windows rely on.
std::optional<RunningApp> findApp(Desktop& desktop, const AppHandle& handle)
{
    for (const RunningApp& app : desktop.runningApps()) {
        if (app.handle == handle)
            return app;
    }
    return std::nullopt;
}

// The root window's stacking list as an outside tool sees it, bottom to top.
QList<WindowId> externalStacking(PrivateDesktop& display)
{
    // xprop prints the property as one line of hexadecimal ids, and the matches are taken from
    // left to right, so the list keeps the property's order and its last entry is the top-most
    // window.
    const QString text = display.run(QStringLiteral("xprop"),
                                     {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<WindowId> windows;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& match : id.globalMatch(text))
        windows.append(match.captured().toULongLong(nullptr, 16));
    return windows;
}

QString hex(WindowId window)
{
    // The form with 0x in front is what xprop, xwininfo, wmctrl and xdotool take as a window id on
    // their command lines.
    return QStringLiteral("0x") + QString::number(window, 16);
}

class X11DesktopTest : public ::testing::Test {
protected:
    // Starts a client and returns its handle. The instance name is the class in lower case, so
    // QuorvantHide runs as quorvanthide.
    AppHandle start(const QString& wmClass, const QStringList& windows, const QStringList& extra = {})
    {
        // The last argument says whether the client names its process. With --no-pid it is false,
        // and the handle that comes back has pid 0.
        return driver.startClient(clientArgs(wmClass, windows, extra), wmClass, wmClass.toLower(),
                                  !extra.contains(QStringLiteral("--no-pid")));
    }

    // The driver must stay declared before the reference below, because members are initialised in
    // the order of their declaration and the reference is taken from the driver.
    X11DesktopDriver driver;
    Desktop& desktop = driver.desktop();
};

TEST_F(X11DesktopTest, ListsApplicationsWithTheirProcessesAndWindowsInOrder)
{
    // Seven windows that differ in what makes a window standard or gives it a title: three plain
    // ones, a dialog, a utility window, one that is transient for another without a type of its
    // own, and one without a title. Their places in this list are the indexes of the table further
    // down.
    const AppHandle first = start(QStringLiteral("QuorvantListFirst"),
                                  {QStringLiteral("title=Main;frame=400x300+100+100"),
                                   QStringLiteral("title=Question;frame=300x200+150+150;type=dialog"),
                                   QStringLiteral("title=Tools;frame=200x300+600+100;type=utility"),
                                   QStringLiteral("title=Attached;frame=300x200+200+200;transient"),
                                   QStringLiteral("title=Grüße ✓;frame=400x300+700+400"),
                                   QStringLiteral("notitle;frame=300x300+300+500"),
                                   QStringLiteral("title=Named the old way;oldtitle;frame=300x300+500+500")});
    const AppHandle second = start(QStringLiteral("QuorvantListSecond"), {QStringLiteral("title=Other;frame=400x300+900+100")});

    EXPECT_EQ(first.pid, driver.processId(first));
    EXPECT_EQ(first.bundleID, QStringLiteral("QuorvantListFirst"));
    // One list is taken and kept, so that the positions compared below belong to the same reading.
    const QList<RunningApp> apps = desktop.runningApps();
    // Gives the handle's place in the list, or the size of the list when it is missing. That is
    // why both positions are checked against the size before they are used as an index.
    const auto position = [&](const AppHandle& handle) {
        return std::find_if(apps.begin(), apps.end(), [&](const RunningApp& app) { return app.handle == handle; })
             - apps.begin();
    };
    ASSERT_LT(position(first), apps.size());
    ASSERT_LT(position(second), apps.size());
    EXPECT_LT(position(first), position(second)); // oldest first
    EXPECT_EQ(apps.at(position(first)).name, QStringLiteral("QuorvantListFirst"));
    EXPECT_FALSE(apps.at(position(first)).hidden);

    // The size is asserted first, since the table below indexes these ids from 0 to 6.
    const QList<WindowId> ids = driver.windowIds(first);
    ASSERT_EQ(ids.size(), 7);
    EXPECT_EQ(desktop.windows(first), ids); // every kind, in the order they were made

    const struct {
        int window;
        bool standard;
        const char* title;
    } cases[] = {
        {0, true, "Main"},
        {1, false, "Question"},
        {2, false, "Tools"},
        {3, false, "Attached"}, // a normal window that is transient for another is no standard window
        {4, true, "Grüße ✓"},
        {5, true, ""},
        {6, true, "Named the old way"}, // WM_NAME only
    };
    // One window at a time, and all in one batch.
    const QList<Desktop::WindowReading> together = desktop.readWindows(ids, Desktop::titlePart);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(desktop.isStandard(ids.at(c.window)), std::optional<bool>(c.standard));
        // The window without a title must give an empty string, not an empty optional: the window
        // was read and has no name. The empty optional is kept for windows that cannot be read.
        EXPECT_EQ(desktop.title(ids.at(c.window)), std::optional<QString>(QString::fromUtf8(c.title)));
        EXPECT_EQ(together.at(c.window).title, std::optional<QString>(QString::fromUtf8(c.title)));
    }
}

TEST_F(X11DesktopTest, ReadsOfAWindowThatIsGoneGiveNothing)
{
    const AppHandle app = start(QStringLiteral("QuorvantGone"), {QStringLiteral("title=Brief;frame=300x200+100+100")});
    // The id is noted while the client runs, to be used after the window has gone.
    const WindowId window = driver.windowIds(app).value(0);
    driver.stopApp(app);

    // A destroyed window gives an empty optional for each property, which differs from false, from
    // an empty title and from an empty frame.
    EXPECT_FALSE(desktop.isStandard(window));
    EXPECT_FALSE(desktop.title(window));
    EXPECT_FALSE(desktop.isMinimized(window));
    EXPECT_FALSE(desktop.frame(window));
    // The application's windows are a different matter: the client list itself could be read and
    // names none of its windows, so the answer is an empty list and the application counts as
    // ended.
    EXPECT_EQ(desktop.windows(app), std::optional<QList<WindowId>>(QList<WindowId>()));
    EXPECT_TRUE(desktop.isTerminated(app));
    EXPECT_FALSE(findApp(desktop, app));
    // Requests about it are harmless.
    desktop.setFrame(window, QRectF(0, 0, 200, 200));
    desktop.raise(window);
    desktop.setMinimized(window, true);
    // The requests above name a window the server no longer knows. Their errors must not change
    // the state of the desktop as a whole.
    EXPECT_TRUE(desktop.trusted());
}

TEST_F(X11DesktopTest, WindowsWithoutPidJoinTheirProcessOrStandAlone)
{
    // Only the second window lacks the pid: the X client's other window still names it.
    const AppHandle mixed = start(QStringLiteral("QuorvantHalfPid"),
                                  {QStringLiteral("title=With;frame=300x200+100+100"),
                                   QStringLiteral("title=Without;frame=300x200+500+100;nopid")});
    // Both windows must appear under the one handle. If the window without a pid were taken for a
    // separate application, this list would hold one id instead of two.
    EXPECT_EQ(desktop.windows(mixed), driver.windowIds(mixed));
    EXPECT_NE(mixed.pid, 0);

    // A process that names no pid at all is an application of pid 0.
    const AppHandle anonymous = start(QStringLiteral("QuorvantNoPid"), {QStringLiteral("title=Nobody;frame=300x200+100+400")},
                                      {QStringLiteral("--no-pid")});
    EXPECT_EQ(anonymous.pid, 0);
    // Pid 0 does not keep an application off the list: its identity alone makes the handle, and
    // its windows can be found through it.
    EXPECT_TRUE(findApp(desktop, anonymous));
    EXPECT_EQ(desktop.windows(anonymous), driver.windowIds(anonymous));
}

TEST_F(X11DesktopTest, OuterFramesAgreeWithXwininfoAndSubtractClientShadows)
{
    // The three windows take different paths: a plain frame, a window that draws its own shadow
    // (left, right, top and bottom extents 10, 10, 8 and 12), and one placed off the screen.
    const AppHandle app = start(QStringLiteral("QuorvantFrames"),
                                {QStringLiteral("title=Plain;frame=400x300+100+100"),
                                 QStringLiteral("title=Shadowed;geometry=440x340+600+200;gtkextents=10,10,8,12"),
                                 QStringLiteral("title=Off screen;frame=400x300-50-30")});
    const QList<WindowId> ids = driver.windowIds(app);
    ASSERT_EQ(ids.size(), 3);

    EXPECT_EQ(desktop.frame(ids[0]), std::optional<QRectF>(QRectF(100, 100, 400, 300)));
    // The first check compares with the frame asked for, this one with the frame xwininfo reports,
    // so a mistake shared by the client and the desktop would not go unnoticed.
    EXPECT_EQ(desktop.frame(ids[0]), std::optional<QRectF>(QRectF(driver.externalFrame(ids[0]))));
    EXPECT_EQ(desktop.frame(ids[2]), std::optional<QRectF>(QRectF(driver.externalFrame(ids[2]))));

    // A client-side decorated window draws its shadow inside its own area: the frame seen
    // by the user is the X frame less the shadow on every side.
    const QRect outer = driver.externalFrame(ids[1]);
    // The extents come as left, right, top, bottom, while adjusted takes left, top, right, bottom,
    // hence 10, 8, -10, -12. An X frame of 440x340 thus counts as 420x320.
    EXPECT_EQ(desktop.frame(ids[1]),
              std::optional<QRectF>(QRectF(outer.adjusted(10, 8, -10, -12))));
    // The target is the frame the user sees. To reach it the X window has to be larger by the
    // shadow: 520x420 at 290,242 for a visible 500x400 at 300,250.
    const QRectF target(300, 250, 500, 400);
    desktop.setFrame(ids[1], target);
    driver.settle();
    EXPECT_EQ(desktop.frame(ids[1]), std::optional<QRectF>(target));
}

TEST_F(X11DesktopTest, SettingAFrameFirstUndoesMaximizedAndFullScreen)
{
    const AppHandle app = start(QStringLiteral("QuorvantMaximized"),
                                {QStringLiteral("title=Big;frame=400x300+100+100"),
                                 QStringLiteral("title=Whole;frame=400x300+200+200")});
    const QList<WindowId> ids = driver.windowIds(app);
    // The states are set from outside, as a user's own action would do it, and not through the
    // desktop under test.
    driver.display().run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), hex(ids[0]),
                                                    QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")});
    driver.display().run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), hex(ids[1]),
                                                    QStringLiteral("-b"), QStringLiteral("add,fullscreen")});
    driver.settle();
    // Makes sure the full screen state took hold on the 1600x1000 screen. Without this check the
    // test could pass on a window that was never full screen.
    ASSERT_EQ(driver.externalFrame(ids[1]), QRect(0, 0, 1600, 1000));

    const QRectF left(0, 0, 800, 500);
    const QRectF right(800, 500, 800, 500);
    // The window manager decides the frame of a maximised or full screen window, so those states
    // have to go first for the new frame to hold.
    desktop.setFrame(ids[0], left);
    desktop.setFrame(ids[1], right);
    driver.settle();
    EXPECT_EQ(QRectF(driver.externalFrame(ids[0])), left);
    EXPECT_EQ(QRectF(driver.externalFrame(ids[1])), right);
    // The states of both windows are joined into one text, so each of the two checks below covers
    // both windows.
    const QString states = driver.display().run(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(ids[0]),
                                                                          QStringLiteral("_NET_WM_STATE")})
                         + driver.display().run(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(ids[1]), QStringLiteral("_NET_WM_STATE")});
    EXPECT_FALSE(states.contains(QLatin1String("MAXIMIZED"))) << states.toStdString();
    EXPECT_FALSE(states.contains(QLatin1String("FULLSCREEN"))) << states.toStdString();
}

// A move takes what a reading with movePart brought of its window instead of reading it again,
// a maximised window too; a reading of another window is not taken. Reads sent before a move are
// answered as things stood before it, although their answers are taken after it.
TEST_F(X11DesktopTest, MovesTakeWhatAReadingBroughtAndEarlierReadsSeeTheWindowsBeforeTheMove)
{
    const AppHandle app = start(QStringLiteral("QuorvantAsRead"),
                                {QStringLiteral("title=Big;frame=400x300+100+100"),
                                 QStringLiteral("title=Small;frame=300x200+600+100")});
    const QList<WindowId> ids = driver.windowIds(app);
    ASSERT_EQ(ids.size(), 2);
    driver.display().run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), hex(ids[0]),
                                                    QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")});
    driver.settle();
    // The second window's frame before any move. The early read further down must still give this
    // one.
    const QRectF small(600, 100, 300, 200);
    ASSERT_EQ(QRectF(driver.externalFrame(ids[1])), small);

    // Reading with movePart fills moveBasis, which is what a later move can use in place of a
    // reading of its own. The first window is maximised at this point, so its basis includes that
    // state.
    const QList<Desktop::WindowReading> read = desktop.readWindows(ids, Desktop::movePart);
    ASSERT_TRUE(read.at(0).moveBasis);
    ASSERT_TRUE(read.at(1).moveBasis);
    const std::unique_ptr<Desktop::PendingReadings> before = desktop.sendReads({{ids[1], Desktop::framePart}});
    const QRectF left(0, 0, 800, 500);
    const QRectF right(800, 500, 700, 400);
    // Both readings handed over belong to the first window. The first move may use its one; the
    // second move must notice that the reading is of another window and read its own, or it would
    // work from a maximised window's data.
    desktop.setFrames({{ids[0], left}, {ids[1], right}}, {read.at(0), read.at(0)});
    // The answer is taken after the moves were sent, yet the read went out before them. It must
    // give 600,100 with 300x200 and not the new target.
    EXPECT_EQ(before->take().at(0).frame, std::optional<QRectF>(small));

    driver.settle();
    EXPECT_EQ(QRectF(driver.externalFrame(ids[0])), left);
    EXPECT_EQ(QRectF(driver.externalFrame(ids[1])), right);
    EXPECT_EQ(desktop.frame(ids[1]), std::optional<QRectF>(right));
}

TEST_F(X11DesktopTest, XtermLandsWithinOneCharacterCell)
{
    // xterm sizes itself in character cells; the window manager rounds a requested size down
    // to whole cells, so the frame can fall short by less than one cell. Its position is exact.
    const AppHandle terminal = driver.startProgram(QStringLiteral("xterm"),
                                                   {QStringLiteral("-geometry"), QStringLiteral("80x24+100+100")});
    // The ids come from the desktop here, and an application that cannot be read becomes an empty
    // list, which the size check then reports.
    const QList<WindowId> ids = desktop.windows(terminal).value_or(QList<WindowId>());
    ASSERT_EQ(ids.size(), 1);
    const QString hints = driver.display().run(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(ids[0]),
                                                                         QStringLiteral("WM_NORMAL_HINTS")});
    // Takes the size of a character cell from the hints xterm publishes, since it depends on the
    // font. The test stops with the hints as its message when the text has no such line.
    const QRegularExpressionMatch increment =
        QRegularExpression(QStringLiteral(R"(resize increment: (\d+) by (\d+))")).match(hints);
    ASSERT_TRUE(increment.hasMatch()) << hints.toStdString();
    const int cellWidth = increment.captured(1).toInt();
    const int cellHeight = increment.captured(2).toInt();

    // With a cell 6 pixels wide, for example, a requested width of 603 may land anywhere above 597
    // and up to 603. The height follows the same rule with the cell's height.
    for (const QRectF& target : {QRectF(200, 150, 603, 411), QRectF(40, 60, 500, 300)}) {
        desktop.setFrame(ids[0], target);
        driver.settle();
        const QRect landed = driver.externalFrame(ids[0]);
        EXPECT_EQ(landed.topLeft(), target.topLeft().toPoint());
        EXPECT_LE(landed.width(), target.width());
        EXPECT_GT(landed.width(), target.width() - cellWidth);
        EXPECT_LE(landed.height(), target.height());
        EXPECT_GT(landed.height(), target.height() - cellHeight);
        // The desktop must report the frame the window really has, not the one that was asked for.
        EXPECT_EQ(desktop.frame(ids[0]), std::optional<QRectF>(QRectF(landed)));
    }
}

TEST_F(X11DesktopTest, MinimizedStateIsReadAndWritten)
{
    const AppHandle app = start(QStringLiteral("QuorvantMinimize"),
                                {QStringLiteral("title=Up;frame=400x300+100+100"),
                                 QStringLiteral("title=Down;frame=400x300+600+100;minimized")});
    const QList<WindowId> ids = driver.windowIds(app);
    // One window starts normal and the other minimized, so that both answers are seen before
    // anything is changed.
    EXPECT_EQ(desktop.isMinimized(ids[0]), std::optional<bool>(false));
    EXPECT_EQ(desktop.isMinimized(ids[1]), std::optional<bool>(true));

    // The two windows swap their states, which tries both directions of the request in one step.
    desktop.setMinimized(ids[0], true);
    desktop.setMinimized(ids[1], false);
    driver.settle();
    EXPECT_EQ(desktop.isMinimized(ids[0]), std::optional<bool>(true));
    EXPECT_EQ(desktop.isMinimized(ids[1]), std::optional<bool>(false));
    // Looks at the window's map state from outside: a restored window must really be on the
    // screen, not just lack a minimized mark.
    EXPECT_TRUE(driver.display().run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hex(ids[1])}).contains(QLatin1String("IsViewable")));

    // Minimized by someone else (here xdotool, as a taskbar would).
    driver.display().run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), hex(ids[1])});
    driver.settle();
    // The desktop did not make this change, so the answer has to come from the window's present
    // state and not from the last request.
    EXPECT_EQ(desktop.isMinimized(ids[1]), std::optional<bool>(true));
}

TEST_F(X11DesktopTest, HidingIsSeenByEveryConnectionAndUnhidingRestoresOnlyWhatItHid)
{
    // The third window is minimized by its user before anything is hidden. It is the one that
    // tells a proper unhide from one that simply restores every window.
    const AppHandle app = start(QStringLiteral("QuorvantHide"),
                                {QStringLiteral("title=One;frame=400x300+100+100"),
                                 QStringLiteral("title=Two;frame=400x300+600+100"),
                                 QStringLiteral("title=Parked;frame=400x300+300+500;minimized")});
    const QList<WindowId> ids = driver.windowIds(app);
    // A second desktop with its own connection to the same display, standing for another run of
    // the program that has no memory of what the first one did.
    X11Desktop other(driver.display().displayName(), std::make_shared<const CurrentDesktopEntries>(QStringList()));

    desktop.hide(app);
    driver.settle();
    // Hiding is done by minimizing, so all three windows read as minimized now, the parked one as
    // before.
    for (WindowId window : ids)
        EXPECT_EQ(desktop.isMinimized(window), std::optional<bool>(true));
    // Asserted before the next line, which reads the hidden flag straight out of the optional.
    ASSERT_TRUE(findApp(other, app));
    EXPECT_TRUE(findApp(other, app)->hidden);

    // Unhide on the other connection: the mark on the windows tells it what hide did.
    other.unhide(app);
    driver.settle();
    EXPECT_EQ(desktop.isMinimized(ids[0]), std::optional<bool>(false));
    EXPECT_EQ(desktop.isMinimized(ids[1]), std::optional<bool>(false));
    // The parked window was minimized before hide and carries no mark of it, so unhide leaves it
    // where the user put it.
    EXPECT_EQ(desktop.isMinimized(ids[2]), std::optional<bool>(true));
    EXPECT_FALSE(findApp(desktop, app)->hidden);

    // A window the user brings back by hand ends the hidden state.
    desktop.hide(app);
    driver.settle();
    ASSERT_TRUE(findApp(desktop, app)->hidden);
    // One visible window out of three is enough: the application no longer counts as hidden,
    // although the first window is still minimized by hide.
    desktop.setMinimized(ids[1], false);
    driver.settle();
    EXPECT_FALSE(findApp(desktop, app)->hidden);
}

TEST_F(X11DesktopTest, TerminateClosesEveryWindowPolitely)
{
    const AppHandle app = start(QStringLiteral("QuorvantQuit"),
                                {QStringLiteral("title=One;frame=300x200+100+100"),
                                 QStringLiteral("title=Two;frame=300x200+500+100;type=dialog")});
    // Checked while the client runs, so that the later true answer means something changed.
    EXPECT_FALSE(desktop.isTerminated(app));

    desktop.terminate(app);
    // The test client leaves once WM_DELETE_WINDOW has closed both of its windows: it was
    // asked, not killed.
    EXPECT_TRUE(driver.waitForProcessesToEnd(app));
    // The process ending and the window manager taking its windows off the client list are two
    // separate events. The desktop reads that list, so the test waits for the second one as well.
    driver.settle();
    EXPECT_TRUE(desktop.isTerminated(app));
    EXPECT_FALSE(findApp(desktop, app));
}

TEST_F(X11DesktopTest, TerminateLeavesWindowsThatCannotBeAskedAlone)
{
    // The window manager answers a close request for a window without WM_DELETE_WINDOW by
    // cutting its client's connection: that would be a kill, so such windows are not asked.
    const AppHandle stubborn = start(QStringLiteral("QuorvantStubborn"), {QStringLiteral("title=Stay;frame=300x200+100+100;nodelete")});
    const AppHandle mixed = start(QStringLiteral("QuorvantMixed"),
                                  {QStringLiteral("title=Keeps;frame=300x200+100+400;nodelete"),
                                   QStringLiteral("title=Goes;frame=300x200+500+400")});
    // Noted before the requests, because the test later has to name the window that stayed.
    const QList<WindowId> mixedIds = driver.windowIds(mixed);

    // The order matters. The stubborn client is asked first, and the mixed one's closable window
    // comes after it, so the closing of that last window shows that the earlier requests have been
    // dealt with.
    desktop.terminate(stubborn);
    desktop.terminate(mixed);
    driver.settle();
    // The window that could be asked has closed, so every earlier request has been handled.
    EXPECT_EQ(desktop.windows(mixed), std::optional<QList<WindowId>>(QList<WindowId>{mixedIds[0]}));
    EXPECT_EQ(desktop.windows(stubborn), std::optional<QList<WindowId>>(driver.windowIds(stubborn)));
    // Applications that still have windows are not terminated, even though terminate was called
    // for them.
    EXPECT_FALSE(desktop.isTerminated(stubborn));
    EXPECT_FALSE(desktop.isTerminated(mixed));
    // The processes must be running too. A client cut off from the server would lose its windows
    // and end, which is the outcome this test rules out.
    EXPECT_FALSE(driver.processesEnded(stubborn));
    EXPECT_FALSE(driver.processesEnded(mixed));
}

TEST_F(X11DesktopTest, AWindowThatLeavesTheClientListIsReadAfreshWhenItComesBack)
{
    const AppHandle app = start(QStringLiteral("QuorvantReborn"), {QStringLiteral("title=Phoenix;frame=300x200+100+100")});
    const WindowId window = driver.windowIds(app).value(0);
    const QString id = hex(window);
    // This first reading lets the desktop get to know the window under its old identity. Without
    // it there would be nothing outdated to hold on to afterwards.
    ASSERT_EQ(desktop.windows(app), std::optional<QList<WindowId>>(QList<WindowId>{window}));

    // Withdrawn, it leaves the client list; while it is away it takes another application's
    // identity and process, as a new window under a reused id would.
    driver.display().run(QStringLiteral("xdotool"), {QStringLiteral("windowunmap"), id});
    driver.settle();
    // The window still exists, merely unmapped, but it is off the client list and so belongs to no
    // application's windows.
    ASSERT_EQ(desktop.windows(app), std::optional<QList<WindowId>>(QList<WindowId>()));
    // The properties can be changed because the window itself was not destroyed. The format 8u
    // writes UTF-8 text, and 32c below writes a 32 bit number.
    driver.display().run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("-f"),
                                                   QStringLiteral("_GTK_APPLICATION_ID"), QStringLiteral("8u"),
                                                   QStringLiteral("-set"), QStringLiteral("_GTK_APPLICATION_ID"),
                                                   QStringLiteral("org.example.Reborn")});
    driver.display().run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("-f"),
                                                   QStringLiteral("_NET_WM_PID"), QStringLiteral("32c"),
                                                   QStringLiteral("-set"), QStringLiteral("_NET_WM_PID"),
                                                   QStringLiteral("4242")});
    driver.display().run(QStringLiteral("xdotool"), {QStringLiteral("windowmap"), id});

    // Both halves of the handle are new, the process and the identity, so the old handle shares
    // nothing with it.
    const AppHandle reborn{4242, QStringLiteral("org.example.Reborn")};
    // Waits for the very result the test is about, for at most ten seconds. When the time runs
    // out, the checks below fail and show what the desktop answered.
    QDeadlineTimer deadline(10000);
    while (!desktop.windows(reborn).value_or(QList<WindowId>()).contains(window) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(desktop.windows(reborn), std::optional<QList<WindowId>>(QList<WindowId>{window}));
    // The window may belong to one application at a time. Found under the new handle, it must be
    // gone from the old one.
    EXPECT_EQ(desktop.windows(app), std::optional<QList<WindowId>>(QList<WindowId>()));
    EXPECT_TRUE(findApp(desktop, reborn));
    EXPECT_FALSE(findApp(desktop, app));
}

// A reading of several applications' windows asks for the windows the last list held along
// with the new list; the new list decides which answers count and in which order.
TEST_F(X11DesktopTest, ListedReadsFollowTheNewListNotTheLastOne)
{
    // Three applications with different fates: the first stays as it is, the second leaves the
    // client list, and the third changes its process while its window stays.
    const AppHandle kept = start(QStringLiteral("QuorvantListedKept"), {QStringLiteral("title=One;frame=300x200+100+100"),
                                                                        QStringLiteral("title=Two;frame=300x200+500+100")});
    const AppHandle leaving = start(QStringLiteral("QuorvantListedLeaving"), {QStringLiteral("title=Leaving;frame=300x200+100+400")});
    const AppHandle renamed = start(QStringLiteral("QuorvantListedMoved"), {QStringLiteral("title=Moved;frame=300x200+500+400")});
    const QList<WindowId> keptWindows = driver.windowIds(kept);
    const WindowId gone = driver.windowIds(leaving).value(0);
    const WindowId moved = driver.windowIds(renamed).value(0);
    // Known from a first reading.
    ASSERT_EQ(desktop.standardWindowsOfEach({{kept}, {leaving}, {renamed}}),
              (QList<QList<WindowId>>{keptWindows, {gone}, {moved}}));

    // One window leaves the list, one changes its process, a new application comes.
    driver.display().run(QStringLiteral("xdotool"), {QStringLiteral("windowunmap"), hex(gone)});
    driver.display().run(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(moved), QStringLiteral("-f"),
                                                   QStringLiteral("_NET_WM_PID"), QStringLiteral("32c"),
                                                   QStringLiteral("-set"), QStringLiteral("_NET_WM_PID"), QStringLiteral("4242")});
    const AppHandle fresh = start(QStringLiteral("QuorvantListedFresh"), {QStringLiteral("title=Fresh;frame=300x200+900+100")});
    // The checks depend on the client list without the unmapped window and with the new one, so
    // the window manager has to have caught up first.
    driver.settle();
    // The same identity with the new process: a different application from the one that held the
    // window at the first reading.
    const AppHandle movedTo{4242, renamed.bundleID};

    // Kept's windows are read in two groups with other parts: each group's reading has its own.
    constexpr int framed = Desktop::framePart | Desktop::titlePart;
    // Each group has its entry in the list of parts. The readings come back in two lots: the first
    // two groups make up first, with 2 + 0 windows, and the remaining three make up others, with 0
    // + 1 + 3.
    Desktop::ListedReads listed = desktop.sendListedReads({{kept}, {leaving}, {renamed}, {movedTo}, {fresh, kept}},
                                                          {Desktop::titlePart, framed, Desktop::titlePart, framed, framed}, 2);
    const QList<WindowId> freshWindows = driver.windowIds(fresh);
    // The last group names fresh before kept, yet kept's windows come first: the order inside a
    // group is that of the client list, oldest first, and not that of the handles asked for.
    EXPECT_EQ(listed.windows, (QList<QList<WindowId>>{keptWindows, {}, {}, {moved}, keptWindows + freshWindows}));
    const QList<Desktop::WindowReading> first = listed.first->take();
    const QList<Desktop::WindowReading> others = listed.others->take();
    // Each row names a lot, the place in it and the window expected there. Kept's two windows
    // appear in both lots, without a frame in the first and with one in the second.
    const struct {
        const QList<Desktop::WindowReading>& readings;
        qsizetype at;
        WindowId window;
        const char* title;
        bool framed;
    } cases[] = {
        {first, 0, keptWindows.value(0), "One", false},
        {first, 1, keptWindows.value(1), "Two", false},
        {others, 0, moved, "Moved", true}, // with the parts of its new application's group
        {others, 1, keptWindows.value(0), "One", true},
        {others, 2, keptWindows.value(1), "Two", true},
        {others, 3, freshWindows.value(0), "Fresh", true},
    };
    // Both sizes are asserted before the loop uses the places, because at() must not be called
    // with an index past the end.
    ASSERT_EQ(first.size(), 2);
    ASSERT_EQ(others.size(), 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.readings.at(c.at).title, std::optional<QString>(QString::fromLatin1(c.title)));
        // A part that was not asked for stays empty, so a frame in the first lot would mean that
        // the parts of another group had leaked into it.
        EXPECT_EQ(c.readings.at(c.at).frame,
                  c.framed ? std::optional<QRectF>(QRectF(driver.externalFrame(c.window))) : std::nullopt);
    }
}

// What decides a window's application is kept between readings, but not past a change of it:
// the server's word of the change makes the next reading take the new value, while the window
// stays on the client list all along.
TEST_F(X11DesktopTest, AWindowsNewProcessOrIdentityIsSeenAtTheNextReading)
{
    // Each row changes a single property by xprop. The pid and the identity are those of the
    // application expected afterwards, and pid 0 means that the process stays the same.
    const struct {
        const char* property;
        const char* format;
        const char* value;
        qint64 pid; // 0: the client's own
        const char* identity;
    } cases[] = {
        {"_NET_WM_PID", "32c", "4242", 4242, "QuorvantRenamed"},
        {"_GTK_APPLICATION_ID", "8u", "org.example.Renamed", 0, "org.example.Renamed"},
        {"WM_CLASS", "8s", "quorvant-renamed", 0, "quorvant-renamed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        // Each row starts a client of its own, so that a change made for one property does not
        // carry over to the next.
        const AppHandle app = start(QStringLiteral("QuorvantRenamed"), {QStringLiteral("title=Renamed;frame=300x200+100+100")});
        const WindowId window = driver.windowIds(app).value(0);
        // This reading and the next one make the desktop keep what it knows of the window. The
        // change that follows is then a change to something already kept.
        ASSERT_EQ(desktop.windows(app), std::optional<QList<WindowId>>(QList<WindowId>{window}));
        ASSERT_TRUE(findApp(desktop, app));

        // xprop has made the change by the time it ends.
        driver.display().run(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(window), QStringLiteral("-f"),
                                                       QString::fromLatin1(c.property), QString::fromLatin1(c.format),
                                                       QStringLiteral("-set"), QString::fromLatin1(c.property),
                                                       QString::fromLatin1(c.value)});
        // For _NET_WM_PID the new handle has 4242 and the old identity. For the other two
        // properties it has the client's own pid and a new identity.
        const AppHandle renamed{c.pid != 0 ? c.pid : app.pid, QString::fromLatin1(c.identity)};
        // No settling and no waiting loop: the very next reading has to have the new value
        // already.
        EXPECT_EQ(desktop.windows(renamed), std::optional<QList<WindowId>>(QList<WindowId>{window}));
        EXPECT_EQ(desktop.windows(app), std::optional<QList<WindowId>>(QList<WindowId>()));
        EXPECT_TRUE(findApp(desktop, renamed));
        EXPECT_FALSE(findApp(desktop, app));
        // The next row starts a client of the same class, so this one has to be gone by then.
        driver.stopApp(app);
    }
}

// A batch sends every request before it waits for an answer. The server is held by another
// client while the batch's requests wait in it, and that client destroys the middle window:
// only that window's answers are lost, also when its frame is to be set.
TEST_F(X11DesktopTest, AWindowDestroyedWhileABatchWaitsSpoilsOnlyItsOwnAnswers)
{
    const AppHandle app = start(QStringLiteral("QuorvantBatch"), {QStringLiteral("title=First;frame=400x300+100+100"),
                                                                  QStringLiteral("title=Doomed;frame=400x300+550+100"),
                                                                  QStringLiteral("title=Last;frame=400x300+100+500")});
    const QList<WindowId> ids = driver.windowIds(app);
    ASSERT_EQ(ids.size(), 3);
    QList<QRectF> frames;
    // The frames are read while all three windows exist, to compare the two survivors with them
    // afterwards.
    for (WindowId window : ids)
        frames.append(desktop.frame(window).value_or(QRectF()));

    // A connection apart from the desktop's. The one that holds the server must be able to go on
    // while the desktop's requests wait.
    xcb_connection_t* holder = xcb_connect(driver.display().displayName().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(holder));
    // Asks for something harmless and waits for the reply. The server handles a connection's
    // requests in order, so once the reply is here, all that the holder sent before has taken
    // effect.
    const auto sync = [holder] { std::free(xcb_get_input_focus_reply(holder, xcb_get_input_focus(holder), nullptr)); };
    // Runs work on another thread while the server is held, destroys the window in the meantime,
    // then lets the server go and returns what work returned.
    const auto destroyWhileHolding = [&](WindowId doomed, auto work) {
        xcb_grab_server(holder);
        // Without this the grab might still be on its way when the batch starts, and the batch
        // could be answered before the window is destroyed.
        sync();
        // The launch policy is needed. Work blocks until the server is let go, so it must run on a
        // thread of its own; a deferred start would run it at get(), when the window is already
        // gone and nothing is held.
        auto done = std::async(std::launch::async, work);
        // Time for the batch to reach the server, which serves the holder alone meanwhile.
        QThread::msleep(200);
        // Destroyed before the grab ends, so the server removes the window first and comes to the
        // waiting requests afterwards.
        xcb_destroy_window(holder, static_cast<xcb_window_t>(doomed));
        xcb_ungrab_server(holder);
        sync();
        // Waits for the thread to finish, so nothing of the work is left running when the checks
        // begin.
        return done.get();
    };

    const QList<Desktop::WindowReading> readings = destroyWhileHolding(
        ids.at(1), [&] { return desktop.readWindows(ids, Desktop::minimizedPart | Desktop::framePart | Desktop::titlePart); });
    // The batch still gives one reading for each window asked for, the destroyed one included, so
    // the places of the others do not shift.
    ASSERT_EQ(readings.size(), 3);
    const QStringList titles{QStringLiteral("First"), QString(), QStringLiteral("Last")};
    for (qsizetype i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(readings.at(i).frame, std::optional<QRectF>(frames.at(i)));
        EXPECT_EQ(readings.at(i).title, std::optional<QString>(titles.at(i)));
        EXPECT_EQ(readings.at(i).minimized, std::optional<bool>(false));
    }
    // The middle reading is there but empty in each part, and the answers for the last window have
    // not slipped into its place.
    EXPECT_FALSE(readings.at(1).frame);
    EXPECT_FALSE(readings.at(1).title);
    EXPECT_FALSE(readings.at(1).minimized);

    // The same for moves: the windows left land, the gone one is passed over.
    const AppHandle other = start(QStringLiteral("QuorvantBatchMoves"), {QStringLiteral("title=A;frame=400x300+100+100"),
                                                                         QStringLiteral("title=B;frame=400x300+550+100"),
                                                                         QStringLiteral("title=C;frame=400x300+100+500")});
    const QList<WindowId> moved = driver.windowIds(other);
    ASSERT_EQ(moved.size(), 3);
    // Each target differs from the others in place and size, so a frame applied to the wrong
    // window shows.
    const QList<QRectF> targets{QRectF(700, 500, 450, 320), QRectF(60, 60, 300, 250), QRectF(1000, 80, 380, 260)};
    destroyWhileHolding(moved.at(1), [&] {
        desktop.setFrames({{moved.at(0), targets.at(0)}, {moved.at(1), targets.at(1)}, {moved.at(2), targets.at(2)}});
    });
    // The window manager moves the windows in its own time, so each survivor is polled for up to
    // ten seconds, with a tolerance of 2. The check after the loop decides.
    for (qsizetype i : {0, 2}) {
        SCOPED_TRACE(i);
        QDeadlineTimer deadline(10000);
        while (!within(driver.externalFrame(moved.at(i)), targets.at(i), 2) && !deadline.hasExpired())
            QThread::msleep(20);
        EXPECT_TRUE(within(driver.externalFrame(moved.at(i)), targets.at(i), 2));
    }
    xcb_disconnect(holder);
}

TEST_F(X11DesktopTest, ActivateRaiseAndFocus)
{
    // The dialog is made last and lies above both standard windows, which lets the test tell the
    // top-most window from the top-most standard one.
    const AppHandle back = start(QStringLiteral("QuorvantBack"),
                                 {QStringLiteral("title=Lower;frame=400x300+100+100"),
                                  QStringLiteral("title=Upper;frame=400x300+150+150"),
                                  QStringLiteral("title=Ask;frame=300x200+200+200;type=dialog")});
    const AppHandle front = start(QStringLiteral("QuorvantFront"), {QStringLiteral("title=Front;frame=400x300+300+300")});
    const QList<WindowId> backIds = driver.windowIds(back);
    const WindowId frontId = driver.windowIds(front).value(0);

    // New windows take the focus.
    EXPECT_EQ(desktop.focusedApp(), std::optional<AppHandle>(front));
    EXPECT_EQ(desktop.frontmostApp(), std::optional<AppHandle>(front));
    EXPECT_EQ(desktop.focusedWindow(front), std::optional<WindowId>(frontId));
    // The focus is in another application, so this one has no focused window and the answer is
    // empty.
    EXPECT_FALSE(desktop.focusedWindow(back));
    // The main window is the top-most standard one; the dialog on top does not count.
    EXPECT_EQ(desktop.mainWindow(back), std::optional<WindowId>(backIds[1]));

    desktop.raise(backIds[0]);
    driver.settle();
    // The stacking runs from bottom to top, so the last entry is the window on top of all, also
    // above the other application's.
    EXPECT_EQ(externalStacking(driver.display()).value(externalStacking(driver.display()).size() - 1), backIds[0]);
    // The main window follows the stacking: it was the upper one, and raising the lower one has
    // changed it.
    EXPECT_EQ(desktop.mainWindow(back), std::optional<WindowId>(backIds[0]));

    desktop.activate(back);
    driver.settle();
    EXPECT_EQ(desktop.focusedApp(), std::optional<AppHandle>(back));
    // Activating gives the focus to the main window, the one just raised, and not to the dialog.
    EXPECT_EQ(desktop.focusedWindow(back), std::optional<WindowId>(backIds[0]));

    // Activating an application whose windows are all minimized brings one back.
    desktop.hide(front);
    driver.settle();
    desktop.activate(front);
    driver.settle();
    EXPECT_EQ(desktop.focusedApp(), std::optional<AppHandle>(front));
    EXPECT_EQ(desktop.isMinimized(frontId), std::optional<bool>(false));
}

TEST_F(X11DesktopTest, ConcurrentCallersGetConsistentAnswers)
{
    const AppHandle app = start(QStringLiteral("QuorvantThreads"),
                                {QStringLiteral("title=A;frame=400x300+100+100"),
                                 QStringLiteral("title=B;frame=300x250+600+150"),
                                 QStringLiteral("title=C;frame=350x200+200+600")});
    const QList<WindowId> ids = driver.windowIds(app);
    QList<QRectF> frames;
    QStringList titles;
    // The expected answers are read here by one thread alone. Whatever differs later comes from
    // the calls running side by side.
    for (WindowId window : ids) {
        frames.append(desktop.frame(window).value_or(QRectF()));
        titles.append(desktop.title(window).value_or(QString()));
    }

    // Many threads on one connection, starting on a desktop that has read nothing yet: every
    // answer must belong to its own question.
    X11Desktop fresh(driver.display().displayName(), std::make_shared<const CurrentDesktopEntries>(QStringList()));
    // One counter for each thread. No two threads write to the same element, so no lock is needed,
    // and the counts are read after all the threads have ended.
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < mismatches.size(); ++t) {
        // The number t is captured by value, as the loop goes on changing its own while the
        // threads run.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 25; ++round) {
                // Threads ask about different windows at the same time: in round 0, threads 0, 1
                // and 2 take windows 0, 1 and 2, and thread 3 begins with window 0 again. An
                // answer handed to the wrong thread then shows as a mismatch.
                const qsizetype i = static_cast<qsizetype>((t + static_cast<size_t>(round)) % 3);
                if (fresh.windows(app) != std::optional<QList<WindowId>>(ids))
                    ++mismatches[t];
                if (fresh.frame(ids[i]) != std::optional<QRectF>(frames[i]))
                    ++mismatches[t];
                if (fresh.title(ids[i]) != std::optional<QString>(titles[i]))
                    ++mismatches[t];
                if (fresh.isStandard(ids[i]) != std::optional<bool>(true))
                    ++mismatches[t];
                if (fresh.isMinimized(ids[i]) != std::optional<bool>(false))
                    ++mismatches[t];
                if (!findApp(fresh, app))
                    ++mismatches[t];
            }
        });
    }
    // All threads must have ended before the counters are read and before the desktop they use is
    // destroyed at the end of the test.
    for (std::thread& thread : threads)
        thread.join();
    for (size_t t = 0; t < mismatches.size(); ++t)
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// Identity comes from _GTK_APPLICATION_ID, else from the desktop entries, else the class.
TEST(X11DesktopIdentity, ApplicationsAreNamedByTheirDesktopEntries)
{
    // A data folder for this test alone, so the desktop entries installed on the machine have no
    // say in the names.
    QTemporaryDir data;
    ASSERT_TRUE(QDir().mkpath(data.filePath(QStringLiteral("applications"))));
    // The file is closed when the lambda returns, so its content is complete for whoever reads the
    // folder next. A failed assertion leaves the lambda, not the test.
    const auto write = [&](const QString& file, const QByteArray& content) {
        QFile out(data.filePath(QStringLiteral("applications/") + file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    };
    write(QStringLiteral("org.example.Editor.desktop"),
          "[Desktop Entry]\nType=Application\nName=Example Editor\nExec=true\nStartupWMClass=QuorvantEditor\n");
    write(QStringLiteral("quorvant-tool.desktop"), "[Desktop Entry]\nType=Application\nName=Handy Tool\nExec=true\n");
    write(QStringLiteral("org.example.Palette.desktop"),
          "[Desktop Entry]\nType=Application\nName=Palette\nExec=true\nStartupWMClass=QuorvantPalette\n");
    // Made after the files are written, as it reads the folder when it is made. The test keeps the
    // pointer, since it replaces the entries later while the driver goes on using the same object.
    const auto entries = std::make_shared<CurrentDesktopEntries>(QStringList{data.path()});
    X11DesktopDriver driver(PrivateDesktop::shared(), entries);
    Desktop& desktop = driver.desktop();

    // The rows go by the rule tried: StartupWMClass, met in spite of different case; the instance
    // name, which matches an entry's file name; the GTK id, which wins although the class has an
    // entry, and takes the class as its name since no entry has that id; and the bare class.
    const struct {
        QStringList extra;
        const char* wmClass;
        const char* identity;
        const char* name;
    } cases[] = {
        {{}, "quorvanteditor", "org.example.Editor", "Example Editor"},
        {{QStringLiteral("--instance"), QStringLiteral("quorvant-tool")}, "QuorvantToolWindow", "quorvant-tool", "Handy Tool"},
        {{QStringLiteral("--gtk-app-id"), QStringLiteral("org.example.Gtk")}, "QuorvantEditor", "org.example.Gtk", "QuorvantEditor"},
        {{}, "QuorvantUnlisted", "QuorvantUnlisted", "QuorvantUnlisted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identity);
        const QString wmClass = QString::fromLatin1(c.wmClass);
        const int instanceAt = static_cast<int>(c.extra.indexOf(QStringLiteral("--instance")));
        // The argument after --instance is the instance name. Without that option the index is -1
        // and the class in lower case serves, as in the fixture's start.
        const QString instance = instanceAt >= 0 ? c.extra.at(instanceAt + 1) : wmClass.toLower();
        const AppHandle started = driver.startClient(
            clientArgs(wmClass, {QStringLiteral("title=Window;frame=300x200+100+100")}, c.extra), wmClass, instance);
        const QList<WindowId> ids = driver.windowIds(started);
        ASSERT_EQ(ids.size(), 1);
        // The application is looked up by its window and not by the handle the driver gave, so the
        // identity is compared with the table and not presumed.
        std::optional<RunningApp> found;
        for (const RunningApp& app : desktop.runningApps()) {
            if (desktop.windows(app.handle).value_or(QList<WindowId>()).contains(ids.first()))
                found = app;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->bundleID(), QString::fromLatin1(c.identity));
        EXPECT_EQ(found->name, QString::fromLatin1(c.name));
        EXPECT_EQ(found->pid(), driver.processId(started));
        // Two rows have the same class apart from case, and each is meant to be looked at alone.
        driver.stopApp(started);
    }

    // Only dialogs and panels: an application when its desktop entry can launch it, else not.
    const AppHandle palette = driver.startClient(
        clientArgs(QStringLiteral("QuorvantPalette"), {QStringLiteral("title=Colours;frame=200x300+100+100;type=utility")}),
        QStringLiteral("QuorvantPalette"), QStringLiteral("quorvantpalette"));
    const AppHandle helper = driver.startClient(
        clientArgs(QStringLiteral("QuorvantHelper"), {QStringLiteral("title=Ask;frame=300x200+400+100;type=dialog")}),
        QStringLiteral("QuorvantHelper"), QStringLiteral("quorvanthelper"));
    // The class was QuorvantPalette, so the identity shows that the entry was found by its
    // StartupWMClass. That same entry puts the application on the list.
    EXPECT_EQ(palette.bundleID, QStringLiteral("org.example.Palette"));
    EXPECT_TRUE(findApp(desktop, palette));
    EXPECT_FALSE(findApp(desktop, helper));
    EXPECT_EQ(desktop.windows(helper), driver.windowIds(helper)); // its windows are still reachable

    // An entry installed while a window is open names the window's application from the next
    // reading of the entries on.
    const AppHandle late = driver.startClient(
        clientArgs(QStringLiteral("QuorvantLate"), {QStringLiteral("title=Late;frame=300x200+100+100")}),
        QStringLiteral("QuorvantLate"), QStringLiteral("quorvantlate"));
    // With no entry yet, the class stands in as the identity. This makes the change below visible.
    ASSERT_EQ(late.bundleID, QStringLiteral("QuorvantLate"));
    EXPECT_TRUE(findApp(desktop, late));
    write(QStringLiteral("org.example.Late.desktop"),
          "[Desktop Entry]\nType=Application\nName=Late Editor\nExec=true\nStartupWMClass=QuorvantLate\n");
    // Puts new entries in place while the desktop keeps running. Writing the file alone would not
    // do, as the old entries were read before it existed.
    entries->replace(std::make_shared<const DesktopEntries>(QStringList{data.path()}));
    // The process stays the same and only the identity half of the handle is new.
    const std::optional<RunningApp> named = findApp(desktop, AppHandle{late.pid, QStringLiteral("org.example.Late")});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name, QStringLiteral("Late Editor"));
    EXPECT_EQ(desktop.windows(named->handle), driver.windowIds(late));
    // The old handle must find nothing any more, or the same window would be listed as two
    // applications.
    EXPECT_FALSE(findApp(desktop, late));
    driver.stopApp(late);
}

} // namespace

namespace {

// xfwm4 deletes _NET_CLIENT_LIST when its last client goes: no list means no client, so the
// application has ended, rather than a list that cannot be read.
TEST(X11DesktopClientList, AListTheWindowManagerDeletedMeansNoWindows)
{
    // A display of its own with xfwm4: on a shared one, other clients could keep the list alive.
    // The window manager deletes the property when the last client goes, so there may be no other.
    PrivateDesktop display(PrivateDesktop::Options{true, {1600, 1000}, PrivateDesktop::WindowManager::xfwm4});
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    X11DesktopDriver driver(display, std::make_shared<const CurrentDesktopEntries>(QStringList()));
    const AppHandle app = driver.startClient({QStringLiteral("--class"), QStringLiteral("QuorvantLast"),
                                              QStringLiteral("--window"), QStringLiteral("title=Last;frame=400x300+100+100")},
                                             QStringLiteral("QuorvantLast"), QStringLiteral("quorvantlast"));
    Desktop& desktop = driver.desktop();
    // Reads the list while it exists, so the later empty answer follows a list that was there.
    ASSERT_EQ(desktop.windows(app).value_or(QList<WindowId>()).size(), 1);

    driver.stopApp(app);
    // Checks the ground of the test: xprop must show no list of windows on the root. If the window
    // manager left an empty list in place, the checks below would pass without trying the deleted
    // one.
    ASSERT_FALSE(display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")})
                     .contains(QLatin1String("window id")));
    // The answer has to be an empty list and not an empty optional, which would mean that the
    // windows could not be read.
    EXPECT_EQ(desktop.windows(app), std::optional<QList<WindowId>>(QList<WindowId>()));
    EXPECT_TRUE(desktop.isTerminated(app));
    EXPECT_TRUE(desktop.runningApps().isEmpty());
    // A missing property is not taken for a server that cannot be asked.
    EXPECT_TRUE(desktop.trusted());
}

} // namespace

namespace {

// Window managers mark a window on another workspace iconic, as they do a minimised one: it is
// out of sight, not minimised, and hiding its application leaves it where the user keeps it.
// Asked for, it comes to another workspace, or to all of them.
TEST(X11DesktopWorkspaces, AWindowOnAnotherWorkspaceIsOutOfSightNotMinimisedAndMovesWhenAsked)
{
    // The test changes the number of workspaces, which holds for the whole display, so it does not
    // share one with other tests.
    PrivateDesktop display;
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    X11DesktopDriver driver(display, std::make_shared<const CurrentDesktopEntries>(QStringList()));
    Desktop& desktop = driver.desktop();
    // Asked again until it shows: a window manager that has just started may miss the first.
    const QString count = QStringLiteral("_NET_NUMBER_OF_DESKTOPS");
    ASSERT_TRUE(pumpUntil(
        [&] {
            // Looks first and asks afterwards, so each round checks the effect of the request
            // before it. The wait ends as soon as the root reports four workspaces.
            if (display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), count}).trimmed().endsWith(QLatin1String("= 4")))
                return true;
            display.run(QStringLiteral("wmctrl"), {QStringLiteral("-n"), QStringLiteral("4")});
            return false;
        },
        10000))
        << display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), count}).toStdString();

    const AppHandle app = driver.startClient(clientArgs(QStringLiteral("QuorvantPlaces"),
                                                        {QStringLiteral("title=Here;frame=400x300+100+100"),
                                                         QStringLiteral("title=There;frame=400x300+600+100")}),
                                             QStringLiteral("QuorvantPlaces"), QStringLiteral("quorvantplaces"));
    const QList<WindowId> ids = driver.windowIds(app);
    ASSERT_EQ(ids.size(), 2);
    // The window's workspace and the one in view.
    const auto place = [&](WindowId window) -> std::optional<std::pair<qint64, qint64>> {
        // Turns the reading into a pair that can be compared in one step, and keeps a failed
        // reading apart as an empty optional.
        const std::optional<Desktop::WorkspacePlace> read = desktop.workspace(window);
        return read ? std::optional(std::pair{read->workspace, read->inView}) : std::nullopt;
    };
    // Builds the expected pair: at(2, 0) means that the window is on workspace 2 while workspace 0
    // is in view.
    const auto at = [](qint64 workspace, qint64 inView) { return std::optional(std::pair{workspace, inView}); };
    // Workspaces are counted from 0, so this sends the second window to the third of the four. The
    // view stays on the first.
    display.run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), hex(ids[1]), QStringLiteral("-t"),
                                           QStringLiteral("2")});
    ASSERT_TRUE(pumpUntil([&] { return place(ids[1]) == at(2, 0); }, 10000));
    EXPECT_EQ(place(ids[0]), at(0, 0));
    // The workspaces' names come with it, as another client reads them.
    QStringList published;
    const QString names = display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_DESKTOP_NAMES")});
    // Each name stands in quotes in xprop's output, and the group inside them takes the name
    // without its quotes. With no names published the list stays empty, and the desktop must then
    // give an empty one too.
    for (const QRegularExpressionMatch& name : QRegularExpression(QStringLiteral("\"([^\"]*)\"")).globalMatch(names))
        published.append(name.captured(1));
    EXPECT_EQ(desktop.workspace(ids[0]).value_or(Desktop::WorkspacePlace{}).names, published) << names.toStdString();
    EXPECT_EQ(desktop.isMinimized(ids[1]), std::optional<bool>(false));
    // The batch reading has to agree with the single one. It asks for the workspace along with the
    // minimized state, since an iconic mark alone does not tell the two cases apart.
    EXPECT_EQ(desktop.readWindows({ids[1]}, Desktop::minimizedPart | Desktop::workspacePart).front().minimized,
              std::optional<bool>(false));

    desktop.hide(app);
    // Waits for the window in view to be minimized, which shows that hide has been carried out.
    // The checks on the other window would prove nothing before that.
    EXPECT_TRUE(pumpUntil([&] { return desktop.isMinimized(ids[0]) == std::optional<bool>(true); }, 10000));
    driver.settle();
    // The window on the other workspace was left out of the hiding: it is neither minimized nor
    // moved.
    EXPECT_EQ(desktop.isMinimized(ids[1]), std::optional<bool>(false));
    EXPECT_EQ(place(ids[1]), at(2, 0));
    // Brings the first window back before the workspaces are changed, so the moves begin with no
    // window minimized.
    desktop.unhide(app);

    // One request covers both kinds of move: the second window comes to the workspace in view, and
    // the first goes to all of them.
    desktop.setWorkspaces({{ids[1], 0}, {ids[0], Desktop::everyWorkspace}});
    EXPECT_TRUE(pumpUntil([&] { return place(ids[1]) == at(0, 0); }, 10000));
    // A window on every workspace reports that special value as its place, not the number of the
    // workspace in view.
    EXPECT_TRUE(pumpUntil([&] { return place(ids[0]) == at(Desktop::everyWorkspace, 0); }, 10000));
    // Being on the workspace in view must also mean being shown: the window is mapped again, as an
    // outside tool sees it.
    EXPECT_TRUE(display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), hex(ids[1])}).contains(QLatin1String("IsViewable")));
    driver.stopApp(app);
}

} // namespace
