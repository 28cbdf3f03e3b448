// The commands on a real X display: the current layout of three test-client windows saved as a
// mode through the save window's model, the windows moved away, the mode switched on and the
// switch undone, every frame read from outside through xwininfo. The windows live on a private
// 1920 x 1080 Xvfb with openbox of their own; the program's widgets (banner, save window) live on
// the test program's shared display, where its QApplication runs on xcb.

#include "support/DesktopTestKit.h"
#include "support/LogMessages.h"
#include "support/X11CommandStack.h"
#include "support/X11DesktopDriver.h"

#include "core/PreferenceKeys.h"
#include "core/WindowIds.h"
#include "modes/Displays.h"
#include "modes/Layout.h"
#include "modes/LayoutTemplate.h"
#include "modes/ModeStore.h"
#include "modes/SnapAction.h"
#include "modes/WindowEngine.h"
#include "shell/AppActions.h"
#include "ui/SaveModel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

namespace {

constexpr QSize screenSize{1920, 1080};

// A number the display's root (or a window) publishes, read from outside through xprop.
std::optional<qint64> cardinal(const PrivateDesktop& display, const QStringList& where, const QString& property)
{
    const QString output = display.run(QStringLiteral("xprop"), where + QStringList{property});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("= (\\d+)")).match(output);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}
std::optional<qint64> workspaceOf(const PrivateDesktop& display, WindowId window)
{
    return cardinal(display, {QStringLiteral("-id"), QStringLiteral("0x%1").arg(window, 0, 16)},
                    QStringLiteral("_NET_WM_DESKTOP"));
}
std::optional<qint64> rootCardinal(const PrivateDesktop& display, const QString& property)
{
    return cardinal(display, {QStringLiteral("-root")}, property);
}
// The workspaces' names the window manager publishes, by number.
QStringList workspaceNames(const PrivateDesktop& display)
{
    const QString output = display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_DESKTOP_NAMES")});
    QStringList names;
    QRegularExpressionMatchIterator quoted = QRegularExpression(QStringLiteral("\"([^\"]*)\"")).globalMatch(output);
    while (quoted.hasNext())
        names.append(quoted.next().captured(1));
    return names;
}
// Asks the window manager through wmctrl, as a user's pager or script would.
void wmctrl(const PrivateDesktop& display, const QStringList& arguments)
{
    display.run(QStringLiteral("wmctrl"), arguments);
}

// Asks the window manager for `count` workspaces; false when it keeps another number. Asked
// again until it shows: a window manager that has just started may miss the first request.
bool workspaces(const PrivateDesktop& display, int count)
{
    return pumpUntil(
        [&] {
            if (rootCardinal(display, QStringLiteral("_NET_NUMBER_OF_DESKTOPS")) == count)
                return true;
            wmctrl(display, {QStringLiteral("-n"), QString::number(count)});
            return false;
        },
        10000);
}

// The banner of a snap whose window the window manager keeps elsewhere.
QStringList keptBanner()
{
    return {QStringLiteral("This window can't go there"), QStringLiteral("Your window manager keeps its place or size")};
}

// Snaps the active window to targets of each size and side in a row: each time it is read from
// outside at its target, and the log says it moved, without a beep or a banner.
void expectEverySnapLands(X11CommandStack& stack, WindowId window, const int& beeps)
{
    for (const SnapAction action : {SnapAction::leftHalf, SnapAction::rightHalf, SnapAction::center, SnapAction::leftThird}) {
        const QString moved = QStringLiteral("snap %1 moved=true").arg(AppActions::caseName(action));
        const QString notMoved = QStringLiteral("snap %1 moved=false").arg(AppActions::caseName(action));
        stack.actions->snap(action);
        ASSERT_TRUE(pumpUntil([&] {
            const QStringList lines = logMessages(stack.log);
            return lines.contains(moved) || lines.contains(notMoved);
        })) << logMessages(stack.log).join(u'\n').toStdString();
        const QRectF target = Layout::frame(action.unitRect(), Layout::axVisibleFrame(*stack.mainDesktop->screens().main()),
                                            Layout::gap(stack.preferences));
        const QRect frame = stack.driver->externalFrame(window);
        EXPECT_TRUE(within(frame, target, WindowEngine::tolerance))
            << AppActions::caseName(action).toStdString() << " at " << describe(QRectF(frame)) << ", expected "
            << describe(target);
        EXPECT_TRUE(logMessages(stack.log).contains(moved)) << logMessages(stack.log).join(u'\n').toStdString();
    }
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(stack.bannerTexts().isEmpty()) << stack.bannerTexts().join(u'\n').toStdString();
}

// Whether repeated failures have offered a problem report (the report window opened by itself).
bool reportOffered(X11CommandStack& stack)
{
    return PreferenceKeys::reportOfferedAt.read(stack.preferences).has_value()
        || stack.host.window(WindowIds::report) != nullptr;
}

class X11CommandsTest : public ::testing::Test, protected X11CommandStack {
protected:
    X11CommandsTest()
        : X11CommandStack(PrivateDesktop::Options{true, screenSize})
    {
    }

    void SetUp() override
    {
        PrivateDesktop::widgetApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_TRUE(folder.isValid());
        readScreens();
        ASSERT_EQ(screens.screens.size(), 1);

        const AppActions::SaveWindowFactory saveWindow =
            [this](const QList<WindowSnapshot>& captured, AppActions::SaveHandler onSave, std::function<void()>) {
                saveModel = std::make_shared<SaveModel>(captured, [](const QString&) { return QIcon(); });
                saveHandler = std::move(onSave);
                return std::make_unique<QWidget>();
            };
        start(AppActions::Hooks{[this] { ++beeps; }, [](const QString&, const QString&) {}, saveWindow});
    }

    void TearDown() override
    {
        stop();
        host.close(AppActions::saveWindowID);
    }

    struct Client {
        AppHandle app;
        WindowId window = 0;
    };

    Client startClient(const QString& wmClass, const QString& window)
    {
        const AppHandle app = driver->startClient({QStringLiteral("--class"), wmClass, QStringLiteral("--window"), window},
                                                  wmClass, wmClass.toLower());
        const QList<WindowId> ids = driver->windowIds(app);
        return Client{app, ids.isEmpty() ? WindowId(0) : ids.first()};
    }

    bool allWithin(const QList<Client>& clients, const QList<QRectF>& targets)
    {
        for (qsizetype k = 0; k < clients.size(); ++k) {
            if (!within(driver->externalFrame(clients[k].window), targets[k], WindowEngine::tolerance))
                return false;
        }
        return true;
    }

    void expectWithin(const QList<Client>& clients, const QList<QRectF>& targets, const char* when)
    {
        for (qsizetype k = 0; k < clients.size(); ++k) {
            const QRect actual = driver->externalFrame(clients[k].window);
            EXPECT_TRUE(within(actual, targets[k], WindowEngine::tolerance))
                << when << ": window " << k << " at " << describe(actual) << ", expected " << describe(targets[k]);
        }
    }

    std::shared_ptr<SaveModel> saveModel;
    AppActions::SaveHandler saveHandler;
    int beeps = 0;
};

TEST_F(X11CommandsTest, ASavedLayoutComesBackWithTheModeAndGoesAgainWithUndo)
{
    const QList<QRectF> saved{QRectF(40, 40, 600, 450), QRectF(700, 60, 500, 400), QRectF(300, 560, 800, 420)};
    const QList<Client> clients{
        startClient(QStringLiteral("QuorvantNotes"), QStringLiteral("title=Notes;frame=600x450+40+40")),
        startClient(QStringLiteral("QuorvantMail"), QStringLiteral("title=Inbox;frame=500x400+700+60")),
        startClient(QStringLiteral("QuorvantChat"), QStringLiteral("title=Chat;frame=800x420+300+560")),
    };
    for (const Client& client : clients)
        ASSERT_NE(client.window, WindowId(0));
    // Where a window manager puts a new window differs from one to the next.
    for (qsizetype k = 0; k < clients.size(); ++k)
        mainDesktop->setFrame(clients[k].window, saved[k]);
    ASSERT_TRUE(pumpUntil([&] { return allWithin(clients, saved); }, 10000));

    // Save: the save window's model is built from the capture, and its choices go to the
    // save handler as the window would hand them over.
    actions->saveNewMode();
    ASSERT_TRUE(saveModel);
    ASSERT_TRUE(saveHandler);
    EXPECT_EQ(saveModel->apps().size(), 3);
    EXPECT_EQ(saveModel->windows().size(), 3);
    saveModel->setName(QStringLiteral("  Desk  "));
    saveModel->setLayoutTemplate(std::nullopt); // keep the frames as they are
    saveHandler(saveModel->trimmedName(), saveModel->selectedWindows(), saveModel->layoutTemplate());
    ASSERT_EQ(store->modes().size(), 1);
    const Mode desk = store->modes().first();
    EXPECT_EQ(desk.name, QStringLiteral("Desk"));
    EXPECT_EQ(desk.windows.size(), 3);
    EXPECT_FALSE(store->lastApplied()) << "saving without a template switches nothing";

    // Move every window away.
    const QList<QRectF> away{QRectF(1200, 500, 500, 350), QRectF(100, 600, 450, 300), QRectF(900, 100, 700, 380)};
    for (qsizetype k = 0; k < clients.size(); ++k)
        mainDesktop->setFrame(clients[k].window, away[k]);
    ASSERT_TRUE(pumpUntil([&] { return allWithin(clients, away); }, 10000));

    actions->apply(desk, false);
    EXPECT_EQ(store->lastApplied(), desk.id);
    EXPECT_TRUE(pumpUntil([&] { return allWithin(clients, saved) && store->layoutBeforeSwitch().has_value(); }));
    expectWithin(clients, saved, "after the switch");

    actions->undoLastSwitch();
    EXPECT_FALSE(store->lastApplied());
    EXPECT_TRUE(pumpUntil([&] { return allWithin(clients, away); }));
    expectWithin(clients, away, "after the undo");
    EXPECT_FALSE(store->layoutBeforeSwitch());
    EXPECT_EQ(onboardingShown, 0);

    for (const Client& client : clients)
        driver->stopApp(client.app);
}

// Four workspaces: a mode of five windows saved on the first is switched on from the second,
// which is empty, while one of its windows sits on the third. The switch brings all five over
// to the second at their frames, and the banner counts what a read-back sees; the undo sends
// every window home, to its own workspace and frame, although the switch moved nothing that was
// on the workspace in view.
TEST_F(X11CommandsTest, ASwitchBringsTheModeToTheWorkspaceInViewAndUndoSendsEveryWindowHome)
{
    if (!workspaces(display, 4))
        GTEST_SKIP() << "the window manager keeps another number of workspaces";
    wmctrl(display, {QStringLiteral("-s"), QStringLiteral("0")});
    ASSERT_TRUE(pumpUntil([&] { return rootCardinal(display, QStringLiteral("_NET_CURRENT_DESKTOP")) == 0; }, 10000));

    const QList<QRectF> saved{QRectF(40, 40, 600, 450), QRectF(700, 60, 500, 400), QRectF(300, 560, 800, 420),
                              QRectF(1250, 80, 600, 380), QRectF(1200, 560, 650, 450)};
    const QStringList names{QStringLiteral("Notes"), QStringLiteral("Mail"), QStringLiteral("Chat"),
                            QStringLiteral("Music"), QStringLiteral("Files")};
    QList<Client> clients;
    for (qsizetype k = 0; k < names.size(); ++k) {
        const QRectF& frame = saved[k];
        clients.append(startClient(QStringLiteral("Quorvant") + names[k],
                                   QStringLiteral("title=%1;frame=%2x%3+%4+%5")
                                       .arg(names[k])
                                       .arg(frame.width())
                                       .arg(frame.height())
                                       .arg(frame.x())
                                       .arg(frame.y())));
        ASSERT_NE(clients.last().window, WindowId(0));
    }
    for (qsizetype k = 0; k < clients.size(); ++k)
        mainDesktop->setFrame(clients[k].window, saved[k]);
    ASSERT_TRUE(pumpUntil([&] { return allWithin(clients, saved); }, 10000));

    actions->saveNewMode();
    ASSERT_TRUE(saveModel);
    ASSERT_EQ(saveModel->windows().size(), 5);
    saveHandler(QStringLiteral("Desk"), saveModel->selectedWindows(), std::nullopt);
    ASSERT_EQ(store->modes().size(), 1);
    const Mode desk = store->modes().first();

    const QList<QRectF> away{QRectF(1200, 500, 500, 350), QRectF(100, 600, 450, 300), QRectF(900, 100, 700, 380),
                             QRectF(60, 80, 520, 330), QRectF(640, 420, 480, 320)};
    for (qsizetype k = 0; k < clients.size(); ++k)
        mainDesktop->setFrame(clients[k].window, away[k]);
    ASSERT_TRUE(pumpUntil([&] { return allWithin(clients, away); }, 10000));
    const QList<qint64> home{0, 0, 0, 0, 2};
    wmctrl(display, {QStringLiteral("-i"), QStringLiteral("-r"), QStringLiteral("0x%1").arg(clients[4].window, 0, 16), QStringLiteral("-t"),
                     QStringLiteral("2")});
    wmctrl(display, {QStringLiteral("-s"), QStringLiteral("1")});
    const auto onWorkspaces = [&](const QList<qint64>& workspaces) {
        for (qsizetype k = 0; k < clients.size(); ++k) {
            if (workspaceOf(display, clients[k].window) != workspaces[k])
                return false;
        }
        return true;
    };
    ASSERT_TRUE(pumpUntil([&] { return onWorkspaces(home) && rootCardinal(display, QStringLiteral("_NET_CURRENT_DESKTOP")) == 1; },
                          10000));

    actions->apply(desk, false);
    const QList<qint64> inView(clients.size(), 1);
    EXPECT_TRUE(pumpUntil([&] {
        return onWorkspaces(inView) && allWithin(clients, saved) && bannerTexts().value(0) == QStringLiteral("Desk mode is on");
    }));
    expectWithin(clients, saved, "after the switch");
    int readBack = 0;
    for (qsizetype k = 0; k < clients.size(); ++k) {
        readBack += workspaceOf(display, clients[k].window) == 1
                 && within(driver->externalFrame(clients[k].window), saved[k], WindowEngine::tolerance);
    }
    EXPECT_EQ(readBack, 5);
    EXPECT_EQ(bannerTexts(), (QStringList{QStringLiteral("Desk mode is on"), QStringLiteral("%1 apps arranged").arg(readBack)}));
    ASSERT_TRUE(pumpUntil([&] { return store->layoutBeforeSwitch().has_value(); }));

    actions->undoLastSwitch();
    EXPECT_TRUE(pumpUntil([&] {
        return onWorkspaces(home) && allWithin(clients, away)
            && bannerTexts().value(0) == QStringLiteral("Switch undone");
    }));
    expectWithin(clients, away, "after the undo");
    for (qsizetype k = 0; k < clients.size(); ++k)
        EXPECT_EQ(workspaceOf(display, clients[k].window), home[k]) << "window " << k << " after the undo";
    EXPECT_EQ(bannerTexts(), (QStringList{QStringLiteral("Switch undone"), QStringLiteral("Your windows are back where they were")}));

    for (const Client& client : clients)
        driver->stopApp(client.app);
    wmctrl(display, {QStringLiteral("-s"), QStringLiteral("0")});
}

// A switch to a mode whose windows are at their frames but one: the pass's log line counts the
// one window that needed moving and moved. Only the workspace in view is hidden: an application
// outside the mode that sits on another workspace is not among those to hide, so it is neither
// counted nor said to have stayed; the one in view is hidden and counted.
TEST_F(X11CommandsTest, TheLogCountsTheWindowsThatMovedAndTheAppsThatWereToBeHidden)
{
    if (!workspaces(display, 2))
        GTEST_SKIP() << "the window manager keeps another number of workspaces";
    wmctrl(display, {QStringLiteral("-s"), QStringLiteral("0")});
    ASSERT_TRUE(pumpUntil([&] { return rootCardinal(display, QStringLiteral("_NET_CURRENT_DESKTOP")) == 0; }, 10000));

    const QList<QRectF> saved{QRectF(40, 40, 600, 450), QRectF(700, 60, 500, 400), QRectF(300, 560, 800, 420)};
    const QList<Client> clients{
        startClient(QStringLiteral("QuorvantNotes"), QStringLiteral("title=Notes;frame=600x450+40+40")),
        startClient(QStringLiteral("QuorvantMail"), QStringLiteral("title=Inbox;frame=500x400+700+60")),
        startClient(QStringLiteral("QuorvantChat"), QStringLiteral("title=Chat;frame=800x420+300+560")),
    };
    const Client music = startClient(QStringLiteral("QuorvantMusic"), QStringLiteral("title=Music;frame=400x300+1400+100"));
    const Client files = startClient(QStringLiteral("QuorvantFiles"), QStringLiteral("title=Files;frame=400x300+1400+500"));
    for (const Client& client : clients + QList<Client>{music, files})
        ASSERT_NE(client.window, WindowId(0));
    // Where a window manager puts a new window differs from one to the next; the chat goes away.
    QList<QRectF> before = saved;
    before[2] = QRectF(1200, 500, 500, 350);
    for (qsizetype k = 0; k < clients.size(); ++k)
        mainDesktop->setFrame(clients[k].window, before[k]);
    ASSERT_TRUE(pumpUntil([&] { return allWithin(clients, before); }, 10000));
    wmctrl(display, {QStringLiteral("-i"), QStringLiteral("-r"), QStringLiteral("0x%1").arg(files.window, 0, 16),
                     QStringLiteral("-t"), QStringLiteral("1")});
    ASSERT_TRUE(pumpUntil([&] { return workspaceOf(display, files.window) == 1; }, 10000));

    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Desk");
    for (qsizetype k = 0; k < clients.size(); ++k) {
        WindowSnapshot window;
        window.bundleID = window.appName = clients[k].app.bundleID;
        window.title = mainDesktop->title(clients[k].window).value_or(QString());
        window.setFrame(saved[k]);
        mode.windows.append(window);
    }
    mode.hideOtherApps = true;
    actions->apply(mode, false);
    const QString result = QStringLiteral("switch result: arranged 3 of 3 apps, hidden 1 of 1");
    EXPECT_TRUE(pumpUntil([&] { return logMessages(log).contains(result); })) << logMessages(log).join(u'\n').toStdString();
    const QStringList lines = logMessages(log);
    EXPECT_TRUE(lines.contains(QStringLiteral("place attempt 0: 3 apps, moved 1, missing 0"))) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("QuorvantFiles was not minimised")));
    expectWithin(clients, saved, "after the switch");
    EXPECT_TRUE(mainDesktop->isMinimized(music.window).value_or(false));
    EXPECT_FALSE(mainDesktop->isMinimized(files.window).value_or(true));
    EXPECT_EQ(workspaceOf(display, files.window), 1);

    for (const Client& client : clients + QList<Client>{music, files})
        driver->stopApp(client.app);
}

// xterm runs one process per window: three of them saved in one mode are one application's
// three windows, and all three come back. xterm sizes itself in character cells, so a window
// lands up to one cell short of its frame.
TEST_F(X11CommandsTest, ThreeTerminalsSavedInOneModeAllComeBack)
{
    QList<Client> terminals;
    for (const QString& geometry : {QStringLiteral("70x20+40+40"), QStringLiteral("70x20+700+60"),
                                    QStringLiteral("80x24+300+560")}) {
        const AppHandle app = driver->startProgram(QStringLiteral("xterm"), {QStringLiteral("-geometry"), geometry});
        const QList<WindowId> ids = driver->windowIds(app);
        ASSERT_EQ(ids.size(), 1);
        terminals.append(Client{app, ids.first()});
    }
    // The program finds xterm's desktop entry, which the driver does not know.
    QString identity;
    for (const RunningApp& app : mainDesktop->runningApps()) {
        if (app.pid() == terminals.first().app.pid)
            identity = app.bundleID();
    }
    ASSERT_FALSE(identity.isEmpty());

    actions->saveNewMode();
    ASSERT_TRUE(saveModel);
    QList<WindowSnapshot> chosen;
    for (const WindowSnapshot& window : saveModel->selectedWindows()) {
        if (window.bundleID == identity)
            chosen.append(window);
    }
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ((QList<qint64>{chosen[0].index, chosen[1].index, chosen[2].index}), (QList<qint64>{0, 1, 2}))
        << "numbered across the processes, in the order the windows opened";
    saveHandler(QStringLiteral("Terminals"), chosen, std::nullopt);
    ASSERT_EQ(store->modes().size(), 1);
    QList<QRectF> saved;
    for (qsizetype k = 0; k < terminals.size(); ++k) {
        saved.append(chosen[k].frame());
        EXPECT_TRUE(within(driver->externalFrame(terminals[k].window), saved[k])) << "captured " << describe(saved[k]);
    }

    // One font, so one cell size for all three.
    const std::optional<QSizeF> cell = mainDesktop->sizeStep(terminals.first().window);
    ASSERT_TRUE(cell);
    const double slack = WindowEngine::tolerance;
    const auto landed = [&](const Client& terminal, const QRectF& target) {
        const QRect actual = driver->externalFrame(terminal.window);
        return std::abs(actual.x() - target.x()) <= slack && std::abs(actual.y() - target.y()) <= slack
            && actual.width() <= target.width() + slack && actual.width() > target.width() - cell->width() - slack
            && actual.height() <= target.height() + slack && actual.height() > target.height() - cell->height() - slack;
    };
    const auto allLanded = [&](const QList<QRectF>& targets) {
        for (qsizetype k = 0; k < terminals.size(); ++k) {
            if (!landed(terminals[k], targets[k]))
                return false;
        }
        return true;
    };

    const QList<QRectF> away{QRectF(900, 500, 500, 300), QRectF(100, 650, 450, 280), QRectF(1100, 80, 600, 350)};
    for (qsizetype k = 0; k < terminals.size(); ++k)
        mainDesktop->setFrame(terminals[k].window, away[k]);
    ASSERT_TRUE(pumpUntil([&] { return allLanded(away); }, 10000));

    actions->apply(store->modes().first(), false);
    const QString result = QStringLiteral("switch result: arranged 1 of 1 apps, hidden 0 of 0");
    EXPECT_TRUE(pumpUntil([&] { return allLanded(saved) && logMessages(log).contains(result); }));
    for (qsizetype k = 0; k < terminals.size(); ++k) {
        EXPECT_TRUE(landed(terminals[k], saved[k]))
            << "terminal " << k << " at " << describe(QRectF(driver->externalFrame(terminals[k].window))) << ", saved "
            << describe(saved[k]);
    }
    EXPECT_TRUE(logMessages(log).contains(result)) << logMessages(log).join(u'\n').toStdString();

    for (const Client& terminal : terminals)
        driver->stopApp(terminal.app);
}

// A window that takes no more than 400 x 300 (the maximum size of its WM_NORMAL_HINTS): the window
// manager moves it but keeps its size, so none of these snaps puts it where it was sent. Each is
// said as such; the window is there, so they count towards no problem report. A snap is said to
// have moved the window exactly when the window stands at its place.
TEST_F(X11CommandsTest, ASnapToASizeTheWindowCannotTakeIsNotLoggedAsMoved)
{
    const Client small = startClient(QStringLiteral("QuorvantSmall"), QStringLiteral("title=Small;geometry=300x200+200+200;maxsize=400x300"));
    ASSERT_NE(small.window, WindowId(0));
    mainDesktop->activate(small.app);
    ASSERT_TRUE(pumpUntil([&] { return mainDesktop->frontmostApp() == std::optional<AppHandle>(small.app); }));

    const QRectF area = Layout::axVisibleFrame(screens.screens.first());
    for (const SnapAction action : {SnapAction::leftThird, SnapAction::center, SnapAction::rightThird}) {
        const QString moved = QStringLiteral("snap %1 moved=true").arg(AppActions::caseName(action));
        const QString notMoved = QStringLiteral("snap %1 moved=false").arg(AppActions::caseName(action));
        actions->snap(action);
        ASSERT_TRUE(pumpUntil([&] {
            return logMessages(log).contains(notMoved) || logMessages(log).contains(moved);
        })) << logMessages(log).join(u'\n').toStdString();
        const QRect frame = driver->externalFrame(small.window);
        const QRectF target = Layout::frame(action.unitRect(), area, Layout::gap(preferences));
        // Fluxbox gives a window any size it is asked for, its largest notwithstanding.
        const bool stands = within(frame, target, WindowEngine::tolerance);
        if (display.windowManager() == PrivateDesktop::WindowManager::openbox) {
            EXPECT_FALSE(stands) << describe(QRectF(frame));
        }
        EXPECT_TRUE(logMessages(log).contains(stands ? moved : notMoved))
            << describe(QRectF(frame)) << "\n"
            << logMessages(log).join(u'\n').toStdString();
        if (!stands) {
            EXPECT_EQ(bannerTexts(), keptBanner());
        }
    }
    EXPECT_FALSE(reportOffered(*this));
    driver->stopApp(small.app);
}

TEST_F(X11CommandsTest, ASnappedWindowLandsAtEachTarget)
{
    const Client notes = startClient(QStringLiteral("QuorvantNotes"), QStringLiteral("title=Notes;frame=600x450+200+150"));
    ASSERT_NE(notes.window, WindowId(0));
    mainDesktop->activate(notes.app);
    ASSERT_TRUE(pumpUntil([&] { return mainDesktop->frontmostApp() == std::optional<AppHandle>(notes.app); }));
    expectEverySnapLands(*this, notes.window, beeps);
    driver->stopApp(notes.app);
}

// i3, as Debian configures it, tiles every ordinary window and keeps its own layout for them: it
// neither moves a tiled window nor minimises one. The switch's banner and log say what happened.
class TilingWindowManagerTest : public ::testing::Test, protected X11CommandStack {
protected:
    TilingWindowManagerTest()
        : X11CommandStack(PrivateDesktop::Options{true, screenSize, PrivateDesktop::WindowManager::i3})
    {
    }

    void SetUp() override
    {
        PrivateDesktop::widgetApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_TRUE(readScreens());
        start(AppActions::Hooks{[this] { ++beeps; }, {}, {}});
    }

    // A mode named `name` of one window: the "Notes" window of `app` at 100,120 700 x 500.
    static Mode notesMode(const QString& name, const AppHandle& app)
    {
        Mode mode;
        mode.id = QUuid::createUuid();
        mode.name = name;
        WindowSnapshot window;
        window.bundleID = app.bundleID;
        window.appName = app.bundleID;
        window.title = QStringLiteral("Notes");
        window.setFrame(QRectF(100, 120, 700, 500));
        mode.windows = {window};
        return mode;
    }

    int beeps = 0;

    // Sends i3 a command through its own messaging tool, as a user's key binding would.
    void i3(const QString& command) const { display.run(QStringLiteral("i3-msg"), {command}); }

    // Floating windows on "1", "3" and "4" are brought to "2" by a switch, which empties "3"
    // (and "1" unless `keepFirst` keeps a window there); then the switch is undone.
    void undoAfterWorkspacesAreDropped(bool keepFirst);
};

TEST_F(TilingWindowManagerTest, ASwitchReportsWhatTheWindowManagerDidNotWhatItWasAsked)
{
    // An application on another workspace: only the workspace in view is hidden, so it is not
    // among the applications to hide.
    i3(QStringLiteral("workspace 2"));
    const AppHandle elsewhere = driver->startClient(
        {QStringLiteral("--class"), QStringLiteral("QuorvantElsewhere"), QStringLiteral("--window"),
         QStringLiteral("title=Elsewhere;frame=600x450+40+40")},
        QStringLiteral("QuorvantElsewhere"), QStringLiteral("quorvantelsewhere"));
    ASSERT_EQ(driver->windowIds(elsewhere).size(), 1);
    i3(QStringLiteral("workspace 1"));
    ASSERT_TRUE(pumpUntil([&] { return workspaceNames(display).value(rootCardinal(display, QStringLiteral("_NET_CURRENT_DESKTOP")).value_or(-1)) == QStringLiteral("1"); }));

    const AppHandle notes = driver->startClient(
        {QStringLiteral("--class"), QStringLiteral("QuorvantNotes"), QStringLiteral("--window"),
         QStringLiteral("title=Notes;frame=600x450+40+40")},
        QStringLiteral("QuorvantNotes"), QStringLiteral("quorvantnotes"));
    const AppHandle terminal = driver->startProgram(QStringLiteral("xterm"), {});
    const QList<WindowId> notesWindows = driver->windowIds(notes);
    const QList<WindowId> terminalWindows = driver->windowIds(terminal);
    ASSERT_EQ(notesWindows.size(), 1);
    ASSERT_EQ(terminalWindows.size(), 1);
    const QRect tiled = driver->externalFrame(notesWindows.first());
    // The program finds xterm's desktop entry, which the driver does not know.
    QString terminalIdentity;
    for (const RunningApp& app : mainDesktop->runningApps()) {
        if (app.pid() == terminal.pid)
            terminalIdentity = app.bundleID();
    }

    Mode mode = notesMode(QStringLiteral("Focus"), notes);
    mode.hideOtherApps = true;
    actions->apply(mode, false);

    ASSERT_TRUE(pumpUntil([this] { return !bannerTexts().isEmpty(); }));
    EXPECT_EQ(bannerTexts(), (QStringList{QStringLiteral("Focus mode is on"), QStringLiteral("0 apps arranged")}));
    const QStringList lines = logMessages(log);
    // The tiled window needed moving and did not move.
    EXPECT_TRUE(lines.contains(QStringLiteral("place attempt 0: 1 apps, moved 0, missing 0"))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("switch result: arranged 0 of 1 apps, hidden 0 of 1")))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(terminalIdentity + QStringLiteral(" was not minimised")));
    EXPECT_FALSE(lines.contains(QStringLiteral("QuorvantElsewhere was not minimised")));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
        return line.startsWith(QStringLiteral("window 0x%1 of QuorvantNotes stays at").arg(notesWindows.first(), 0, 16));
    }));
    EXPECT_EQ(driver->externalFrame(notesWindows.first()), tiled);
    EXPECT_FALSE(mainDesktop->isMinimized(terminalWindows.first()).value_or(true));

    driver->stopApp(notes);
    driver->stopApp(terminal);
    driver->stopApp(elsewhere);
}

// i3 names its workspaces and numbers them in the order of their names, keeping only those in
// use: a workspace emptied out of view is dropped, and the ones after it are numbered anew. A
// switch from "2" brings floating windows from "1", "3" and "4" over; "3" (and, in the second
// test, "1") is then dropped, while a window that is no part of the mode keeps the others. The
// undo finds each workspace by its name; a window whose workspace is gone stays in view where
// the switch put it, and the banner and the log say it was not put back. Each test on a display
// of its own.
void TilingWindowManagerTest::undoAfterWorkspacesAreDropped(bool keepFirst)
{
    // The mode's windows the undo puts back, and those whose workspace is gone.
    const QList<qsizetype> back = keepFirst ? QList<qsizetype>{0, 3} : QList<qsizetype>{3};
    const QList<qsizetype> stranded = keepFirst ? QList<qsizetype>{1, 2} : QList<qsizetype>{0, 1, 2};
    const QStringList classes{QStringLiteral("QuorvantA"), QStringLiteral("QuorvantB"), QStringLiteral("QuorvantC"),
                              QStringLiteral("QuorvantD")};
    const QStringList homes{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("4")};
    const QList<QRectF> away{QRectF(60, 80, 500, 350), QRectF(700, 80, 450, 300), QRectF(1250, 100, 480, 320),
                             QRectF(300, 500, 520, 330)};
    const QList<QRectF> saved{QRectF(40, 40, 600, 420), QRectF(700, 60, 500, 400), QRectF(300, 520, 800, 420),
                              QRectF(1250, 500, 600, 400)};
    const auto nameOf = [&](WindowId window) {
        const std::optional<qint64> number = workspaceOf(display, window);
        return number ? workspaceNames(display).value(*number) : QString();
    };
    const auto inView = [&] {
        return workspaceNames(display).value(rootCardinal(display, QStringLiteral("_NET_CURRENT_DESKTOP")).value_or(-1));
    };
    // i3 draws a floating window's border and title around what the program takes for its frame
    // (it publishes no frame extents): frames are set and checked as the program reads them, and
    // from outside a window is seen back where it was.
    const auto at = [&](WindowId window, const QRectF& frame) {
        return within(mainDesktop->frame(window).value_or(QRectF()).toRect(), frame, WindowEngine::tolerance);
    };
    const auto startOn = [&](const QString& workspace, const QString& wmClass) {
        i3(QStringLiteral("workspace ") + workspace);
        const AppHandle app = driver->startClient({QStringLiteral("--class"), wmClass, QStringLiteral("--title"), wmClass},
                                                  wmClass, wmClass.toLower());
        return std::pair{app, driver->windowIds(app).value(0)};
    };

    {
        QList<AppHandle> started;
        if (keepFirst)
            started.append(startOn(QStringLiteral("1"), QStringLiteral("QuorvantKeepOne")).first);
        started.append(startOn(QStringLiteral("4"), QStringLiteral("QuorvantKeepFour")).first);
        QList<AppHandle> apps;
        QList<WindowId> ids;
        for (qsizetype k = 0; k < classes.size(); ++k) {
            const auto [app, window] = startOn(homes[k], classes[k]);
            ASSERT_NE(window, WindowId(0));
            started.append(app);
            apps.append(app);
            ids.append(window);
            i3(QStringLiteral("[id=\"0x%1\"] floating enable").arg(window, 0, 16));
            ASSERT_TRUE(pumpUntil(
                [&] {
                    mainDesktop->setFrame(window, away[k]);
                    return at(window, away[k]) && nameOf(window) == homes[k];
                },
                10000))
                << describe(mainDesktop->frame(window).value_or(QRectF()));
        }
        QList<QRect> seenAway;
        for (const WindowId window : ids)
            seenAway.append(driver->externalFrame(window));
        i3(QStringLiteral("workspace 2"));
        ASSERT_TRUE(pumpUntil([&] { return inView() == QStringLiteral("2"); }, 10000));

        Mode mode;
        mode.id = QUuid::createUuid();
        mode.name = QStringLiteral("Desk");
        for (qsizetype k = 0; k < classes.size(); ++k) {
            WindowSnapshot window;
            window.bundleID = window.appName = apps[k].bundleID;
            window.title = classes[k];
            window.setFrame(saved[k]);
            mode.windows.append(window);
        }
        actions->apply(mode, false);
        ASSERT_TRUE(pumpUntil([&] {
            for (qsizetype k = 0; k < ids.size(); ++k) {
                if (nameOf(ids[k]) != QStringLiteral("2") || !at(ids[k], saved[k]))
                    return false;
            }
            return store->layoutBeforeSwitch().has_value() && bannerTexts().value(0) == QStringLiteral("Desk mode is on");
        })) << logMessages(log).join(u'\n').toStdString();
        const QStringList left = keepFirst ? QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}
                                           : QStringList{QStringLiteral("2"), QStringLiteral("4")};
        ASSERT_TRUE(pumpUntil([&] { return workspaceNames(display) == left; }, 10000))
            << workspaceNames(display).join(u',').toStdString();
        QList<QRect> seenSwitched;
        for (const WindowId window : ids)
            seenSwitched.append(driver->externalFrame(window));

        const qsizetype linesBefore = logMessages(log).size();
        actions->undoLastSwitch();
        const QStringList banner{QStringLiteral("Some windows could not be put back"),
                                 QStringLiteral("The shortcut log names each one")};
        const auto allBack = [&] {
            return std::all_of(back.begin(), back.end(),
                               [&](qsizetype k) { return nameOf(ids[k]) == homes[k] && at(ids[k], away[k]); });
        };
        EXPECT_TRUE(pumpUntil([&] { return allBack() && bannerTexts() == banner; }))
            << logMessages(log).join(u'\n').toStdString();
        EXPECT_EQ(bannerTexts(), banner);
        for (const qsizetype k : back) {
            EXPECT_EQ(nameOf(ids[k]), homes[k]) << classes[k].toStdString();
            EXPECT_EQ(driver->externalFrame(ids[k]), seenAway[k]) << classes[k].toStdString();
        }
        // The windows of a workspace that is gone stay in view, where the switch put them.
        const QStringList lines = logMessages(log).mid(linesBefore);
        for (const qsizetype k : stranded) {
            EXPECT_EQ(nameOf(ids[k]), QStringLiteral("2")) << classes[k].toStdString();
            EXPECT_EQ(driver->externalFrame(ids[k]), seenSwitched[k]) << classes[k].toStdString();
            EXPECT_TRUE(lines.contains(QStringLiteral("window 0x%1 of %2 was not put back: its workspace \"%3\" is gone")
                                           .arg(ids[k], 0, 16)
                                           .arg(apps[k].bundleID, homes[k])))
                << classes[k].toStdString() << "\n"
                << lines.join(u'\n').toStdString();
        }
        EXPECT_TRUE(lines.contains(
            QStringLiteral("switch result: arranged %1 of 4 apps, hidden 0 of 0").arg(back.size())))
            << lines.join(u'\n').toStdString();

        for (const AppHandle& app : started)
            driver->stopApp(app);
    }
}

TEST_F(TilingWindowManagerTest, UndoFindsEveryWorkspaceByItsNameWhenOneAmongOthersIsDropped)
{
    undoAfterWorkspacesAreDropped(true);
}

TEST_F(TilingWindowManagerTest, UndoLeavesTheWindowsOfTheFirstWorkspaceInViewWhenItIsDroppedToo)
{
    undoAfterWorkspacesAreDropped(false);
}

// i3 publishes no work area; the bar it starts (i3bar) reserves the bottom edge with a strut
// only. Where the bar stands, as another client sees it; nothing before it shows.
std::optional<int> barTop(const PrivateDesktop& display)
{
    const QStringList bars = display.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                     QStringLiteral("--class"), QStringLiteral("i3bar")})
                                 .split(u'\n', Qt::SkipEmptyParts);
    if (bars.isEmpty())
        return std::nullopt;
    const QRegularExpressionMatch top = QRegularExpression(QStringLiteral(R"(Absolute upper-left Y:\s+(\d+))"))
                                            .match(display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), bars.first()}));
    if (!top.hasMatch())
        return std::nullopt;
    return top.captured(1).toInt();
}

TEST_F(TilingWindowManagerTest, SnapsAndTemplateFramesEndAboveTheBarAndATiledWindowsSnapFails)
{
    std::optional<int> bar;
    ASSERT_TRUE(pumpUntil([&] { return (bar = barTop(display)).has_value(); }));
    ASSERT_GT(*bar, 0);
    ASSERT_LT(*bar, screenSize.height());
    // The bar may show a moment before it reserves its edge.
    ScreenList seen;
    const QRectF aboveTheBar(0, 0, screenSize.width(), *bar);
    EXPECT_TRUE(pumpUntil([&] {
        seen = mainDesktop->screens();
        return seen.screens.size() == 1 && seen.screens.first().visibleFrame == aboveTheBar;
    }));
    ASSERT_EQ(seen.screens.size(), 1);
    EXPECT_EQ(seen.screens.first().visibleFrame, aboveTheBar) << describe(seen.screens.first().visibleFrame);

    // Every template's frames for four windows stay clear of the bar.
    for (const LayoutTemplate layout : LayoutTemplates::all()) {
        Mode mode;
        mode.layoutTemplate = layout;
        mode.windows = QList<WindowSnapshot>(4);
        const Mode resolved = Layout::resolved(mode, seen.screens.first(), Displays::signature(seen), Layout::defaultGap);
        for (const WindowSnapshot& window : resolved.windows)
            EXPECT_LE(window.frame().bottom(), *bar) << LayoutTemplates::name(layout).toStdString();
    }

    // A dialog floats: its snap moves it, above the bar.
    const AppHandle notes = driver->startClient(
        {QStringLiteral("--class"), QStringLiteral("QuorvantNotes"), QStringLiteral("--window"),
         QStringLiteral("title=Notes;frame=600x450+40+40;type=dialog")},
        QStringLiteral("QuorvantNotes"), QStringLiteral("quorvantnotes"));
    const QList<WindowId> floating = driver->windowIds(notes);
    ASSERT_EQ(floating.size(), 1);
    mainDesktop->activate(notes);
    ASSERT_TRUE(pumpUntil([&] { return mainDesktop->frontmostApp() == std::optional<AppHandle>(notes); }));
    actions->snap(SnapAction::maximize);
    // Where i3 puts it is what the bar test is about; whether it stands at its place is read back
    // as for any window.
    ASSERT_TRUE(pumpUntil([&] {
        const QStringList lines = logMessages(log);
        return lines.contains(QStringLiteral("snap maximize moved=true")) || lines.contains(QStringLiteral("snap maximize moved=false"));
    })) << logMessages(log).join(u'\n').toStdString();
    const QRect snapped = driver->externalFrame(floating.first());
    EXPECT_LE(snapped.y() + snapped.height(), *bar) << describe(QRectF(snapped));
    EXPECT_GT(snapped.height(), screenSize.height() / 2);

    // A tiled window stays where i3 keeps it: its snap did not happen and is said as such, and
    // since the window is there, it counts towards no problem report.
    const AppHandle terminal = driver->startClient(
        {QStringLiteral("--class"), QStringLiteral("QuorvantTiled"), QStringLiteral("--window"),
         QStringLiteral("title=Tiled;frame=600x450+40+40")},
        QStringLiteral("QuorvantTiled"), QStringLiteral("quorvanttiled"));
    const QList<WindowId> tiled = driver->windowIds(terminal);
    ASSERT_EQ(tiled.size(), 1);
    mainDesktop->activate(terminal);
    ASSERT_TRUE(pumpUntil([&] { return mainDesktop->frontmostApp() == std::optional<AppHandle>(terminal); }));
    const QRect where = driver->externalFrame(tiled.first());
    for (const SnapAction action : {SnapAction::center, SnapAction::middleThird, SnapAction::leftHalf}) {
        const QString moved = QStringLiteral("snap %1 moved=true").arg(AppActions::caseName(action));
        const QString notMoved = QStringLiteral("snap %1 moved=false").arg(AppActions::caseName(action));
        actions->snap(action);
        ASSERT_TRUE(pumpUntil([&] { return logMessages(log).contains(notMoved); }))
            << logMessages(log).join(u'\n').toStdString();
        EXPECT_FALSE(logMessages(log).contains(moved));
        EXPECT_EQ(driver->externalFrame(tiled.first()), where);
        EXPECT_EQ(bannerTexts(), keptBanner());
    }
    EXPECT_FALSE(reportOffered(*this));

    driver->stopApp(notes);
    driver->stopApp(terminal);
}

// A window the user has made floating: i3 moves it where it is asked, but puts its client area,
// not its frame, at the position asked for. Each snap still lands at its target and is told as
// moved, and a switch arranges it at its frame.
TEST_F(TilingWindowManagerTest, AFloatingWindowLandsWhereASnapOrASwitchPutsIt)
{
    // The targets lie above the bar, once it reserves its edge.
    ASSERT_TRUE(pumpUntil([&] {
        const std::optional<int> bar = barTop(display);
        const std::optional<ScreenInfo> screen = mainDesktop->screens().main();
        return bar && screen && screen->visibleFrame.height() == *bar;
    }));
    const AppHandle notes = driver->startClient(
        {QStringLiteral("--class"), QStringLiteral("QuorvantNotes"), QStringLiteral("--window"),
         QStringLiteral("title=Notes;frame=600x450+200+150")},
        QStringLiteral("QuorvantNotes"), QStringLiteral("quorvantnotes"));
    const QList<WindowId> ids = driver->windowIds(notes);
    ASSERT_EQ(ids.size(), 1);
    const WindowId window = ids.first();
    ASSERT_TRUE(display.run(QStringLiteral("i3-msg"), {QStringLiteral("[id=%1] floating enable").arg(window)})
                    .contains(QStringLiteral("\"success\":true")));
    mainDesktop->activate(notes);
    ASSERT_TRUE(pumpUntil([&] { return mainDesktop->frontmostApp() == std::optional<AppHandle>(notes); }));
    expectEverySnapLands(*this, window, beeps);

    const Mode mode = notesMode(QStringLiteral("Notes"), notes);
    actions->apply(mode, false);
    ASSERT_TRUE(pumpUntil([this] { return !bannerTexts().isEmpty(); }));
    // Without the program's translations the count reads as the source text does.
    EXPECT_EQ(bannerTexts(), (QStringList{QStringLiteral("Notes mode is on"), QStringLiteral("1 apps arranged")}))
        << bannerTexts().join(u'\n').toStdString();
    EXPECT_TRUE(logMessages(log).contains(QStringLiteral("switch result: arranged 1 of 1 apps, hidden 0 of 0")))
        << logMessages(log).join(u'\n').toStdString();
    EXPECT_TRUE(within(driver->externalFrame(window), mode.windows.first().frame(), WindowEngine::tolerance))
        << describe(QRectF(driver->externalFrame(window)));
    driver->stopApp(notes);
}

// An application installed under a data folder of the test's own: its desktop entry starts the
// test client on the given display a second after the launch, as a real application takes a
// moment to show its window. Set up before the stack's platform reads the desktop entries, and
// the environment is put back after the stack has gone.
class SlowApplicationInstalled {
protected:
    static constexpr const char* identity = "org.example.Late";
    static constexpr const char* wmClass = "QuorvantLate";

    explicit SlowApplicationInstalled(const QByteArray& displayName)
        : m_oldDataHome(qgetenv("XDG_DATA_HOME"))
        , m_hadDataHome(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        if (!m_data.isValid() || !QDir().mkpath(m_data.filePath(QStringLiteral("applications"))))
            return;
        QFile entry(m_data.filePath(QStringLiteral("applications/%1.desktop").arg(QLatin1String(identity))));
        if (!entry.open(QIODevice::WriteOnly))
            return;
        const QByteArray exec = "\"" QUORVANT_TESTCLIENT "\" --display " + displayName
                              + " --start-after 1000 --class " + wmClass + " --title Late --geometry 500x400+100+100";
        entry.write("[Desktop Entry]\nType=Application\nName=Late\nExec=" + exec + "\nStartupWMClass=" + wmClass + "\n");
        m_written = entry.flush();
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
    }

    ~SlowApplicationInstalled()
    {
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_oldDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    bool written() const { return m_written; }

private:
    QByteArray m_oldDataHome;
    bool m_hadDataHome;
    QTemporaryDir m_data;
    bool m_written = false;
};

class X11SwitchAndSnapTest : public X11CommandsTest, protected SlowApplicationInstalled {
protected:
    X11SwitchAndSnapTest()
        : SlowApplicationInstalled(display.displayName())
    {
    }
};

TEST_F(X11SwitchAndSnapTest, ASnapHalfASecondAfterASwitchLeavesTheLaunchedAppsWindowToTheSwitch)
{
    ASSERT_TRUE(written());
    const Client desk = startClient(QStringLiteral("QuorvantDesk"), QStringLiteral("title=Desk;frame=600x450+40+40"));
    ASSERT_NE(desk.window, WindowId(0));
    mainDesktop->activate(desk.app);
    ASSERT_TRUE(pumpUntil([&] { return mainDesktop->frontmostApp() == std::optional<AppHandle>(desk.app); }));

    const QRectF deskTarget(1000, 100, 800, 600);
    const QRectF lateTarget(200, 500, 700, 450);
    Mode work;
    work.id = QUuid::createUuid();
    work.name = QStringLiteral("Work");
    work.launchMissingApps = true;
    for (const auto& [bundleID, title, frame] :
         {std::tuple{desk.app.bundleID, QStringLiteral("Desk"), deskTarget},
          std::tuple{QString::fromLatin1(identity), QStringLiteral("Late"), lateTarget}}) {
        WindowSnapshot window;
        window.bundleID = bundleID;
        window.appName = bundleID;
        window.title = title;
        window.setFrame(frame);
        work.windows.append(window);
    }

    QElapsedTimer sinceSwitch;
    sinceSwitch.start();
    actions->apply(work, false);
    ASSERT_TRUE(pumpUntil([&] { return within(driver->externalFrame(desk.window), deskTarget); }, 10000))
        << "the first pass places the window that is there";
    pumpUntil([&] { return sinceSwitch.elapsed() >= 500; });

    actions->snap(SnapAction::leftHalf);
    const QRectF leftHalf =
        Layout::frame(SnapAction(SnapAction::leftHalf).unitRect(), Layout::axVisibleFrame(screens.screens.first()),
                      Layout::gap(preferences));
    ASSERT_TRUE(pumpUntil([&] { return within(driver->externalFrame(desk.window), leftHalf); }, 10000));

    // The launched client shows its window a second after the switch; a later pass places it.
    WindowId late = 0;
    EXPECT_TRUE(pumpUntil([&] {
        for (const RunningApp& app : mainDesktop->runningApps()) {
            if (app.bundleID() == QLatin1String(identity)) {
                const QList<WindowId> ids = mainDesktop->windows(app.handle).value_or(QList<WindowId>());
                late = ids.isEmpty() ? 0 : ids.first();
            }
        }
        return late != 0 && within(driver->externalFrame(late), lateTarget);
    },
                          15000))
        << "the launched client lands on its frame";

    // Past the switch's last check: the snapped window has stayed where the snap put it.
    pumpUntil([&] { return sinceSwitch.elapsed() >= 6000; });
    const QRect deskFrame = driver->externalFrame(desk.window);
    EXPECT_TRUE(within(deskFrame, leftHalf)) << "the snapped window is at " << describe(deskFrame);
    if (late != 0) {
        EXPECT_TRUE(within(driver->externalFrame(late), lateTarget));
    }
    EXPECT_EQ(onboardingShown, 0);

    for (const RunningApp& app : mainDesktop->runningApps()) {
        if (app.bundleID() == QLatin1String(identity))
            mainDesktop->terminate(app.handle);
    }
    driver->stopApp(desk.app);
}

} // namespace
