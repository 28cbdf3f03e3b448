// The tray icon and its popover on a real X display with openbox and a tray panel (trayer):
// the icon is clicked with real pointer input, the popover opens next to it, a mode row
// switches, a snap button acts on the application that was in front before the popover
// opened, and a click on the icon while the popover is open only closes it. The windows are
// test clients on the same display; their frames are read from outside through xwininfo.

#include "support/DesktopTestKit.h"
#include "support/X11CommandStack.h"
#include "support/X11DesktopDriver.h"

#include "modes/Layout.h"
#include "modes/ModeStore.h"
#include "modes/WindowEngine.h"
#include "shell/AccessWatcher.h"
#include "shell/AppActions.h"
#include "ui/ModeButton.h"
#include "ui/PopoverView.h"
#include "ui/SnapButton.h"
#include "ui/StatusPopover.h"
#include "ui/TrayIcon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QThread>

#include <cstdlib>
#include <memory>

namespace {

// The panel the program's icon is embedded in, as scripts/virtual-desktop starts it.
const QStringList trayerArguments{QStringLiteral("--edge"), QStringLiteral("top"),
                                  QStringLiteral("--align"), QStringLiteral("right"),
                                  QStringLiteral("--widthtype"), QStringLiteral("request"),
                                  QStringLiteral("--height"), QStringLiteral("28"),
                                  QStringLiteral("--transparent"), QStringLiteral("false"),
                                  QStringLiteral("--tint"), QStringLiteral("0xffffff"),
                                  QStringLiteral("--SetDockType"), QStringLiteral("true")};

std::optional<qlonglong> field(const QString& text, const QString& name)
{
    const QRegularExpression pattern(QRegularExpression::escape(name) + QStringLiteral(R"(\s*(-?(?:0x)?[0-9a-fA-F]+))"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = match.captured(1).toLongLong(&ok, 0);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

// Where the X server has a window, and whether it is mapped, as xwininfo tells it.
struct OutsideView {
    QRect geometry;
    bool viewable = false;
    quint64 parent = 0;
    quint64 root = 0;
};

OutsideView outsideView(const PrivateDesktop& display, WId window)
{
    OutsideView view;
    const QString info = display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    const auto x = field(info, QStringLiteral("Absolute upper-left X:"));
    const auto y = field(info, QStringLiteral("Absolute upper-left Y:"));
    const auto width = field(info, QStringLiteral("Width:"));
    const auto height = field(info, QStringLiteral("Height:"));
    if (x && y && width && height)
        view.geometry = QRect(int(*x), int(*y), int(*width), int(*height));
    view.viewable = info.contains(QLatin1String("IsViewable"));
    const QString tree = display.run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(window)});
    view.parent = quint64(field(tree, QStringLiteral("Parent window id:")).value_or(0));
    view.root = quint64(field(tree, QStringLiteral("Root window id:")).value_or(0));
    return view;
}

// Lets Qt, the panel and the window manager exchange their events for a while.
void pump(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The window the tray icon is drawn in (Qt's own widget, embedded in the panel).
QWidget* trayIconWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (QByteArray(widget->metaObject()->className()) == QByteArrayLiteral("QSystemTrayIconSys"))
            return widget;
    }
    return nullptr;
}

class TrayPopoverTest : public ::testing::Test, protected X11CommandStack {
protected:
    TrayPopoverTest()
        : X11CommandStack(PrivateDesktop::shared())
    {
    }

    // One panel for the whole suite; it holds no state between the tests but the icons that
    // come and go with each test's tray icon.
    static void SetUpTestSuite()
    {
        PrivateDesktop::widgetApplication();
        PrivateDesktop& display = PrivateDesktop::shared();
        if (!display.isRunning())
            return;
        // On a desktop whose session bus has a tray, Qt would put the icon there instead of in
        // the panel on the private display; the program talks over no session bus otherwise.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        trayer = new QProcess;
        trayer->setProcessEnvironment(display.environment());
        trayer->setStandardInputFile(QProcess::nullDevice());
        trayer->setStandardOutputFile(QProcess::nullDevice());
        trayer->setStandardErrorFile(QProcess::nullDevice());
        trayer->start(QStringLiteral("trayer"), trayerArguments);
        if (!trayer->waitForStarted(10000)) {
            trayProblem = QStringLiteral("trayer did not start: ") + trayer->errorString();
            return;
        }
        // The panel is ready once it owns the tray selection Qt looks for.
        if (!pumpUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000))
            trayProblem = QStringLiteral("trayer started but never became the system tray");
    }

    static void TearDownTestSuite()
    {
        if (!trayer)
            return;
        trayer->terminate();
        if (!trayer->waitForFinished(5000)) {
            trayer->kill();
            trayer->waitForFinished(5000);
        }
        delete trayer;
        trayer = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        if (!trayProblem.isEmpty())
            GTEST_SKIP() << trayProblem.toStdString();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(readScreens());
        preferences.setBool(AppActions::onboardedPreference, true);

        startServices();
        access = std::make_unique<AccessWatcher>(*mainDesktop, *queues);
        startActions(AppActions::Hooks{});

        TrayIcon::PopoverContent content;
        content.build = [this](std::function<void()> close) {
            PopoverView::Actions commands;
            commands.apply = [this](const Mode& mode) { actions->apply(mode, false); };
            commands.snap = [this](SnapAction action) { actions->snapFromPopover(action); };
            PopoverView::Sources sources;
            sources.screens = [this] { return screens; };
            sources.gap = [this] { return Layout::gap(preferences); };
            return std::make_unique<PopoverView>(*store, *access, commands, sources, std::move(close));
        };
        content.refresh = [](QWidget& widget) {
            if (auto* view = dynamic_cast<PopoverView*>(&widget))
                view->refresh();
        };
        tray = std::make_unique<TrayIcon>(
            TrayIcon::Services{[this]() -> ModeStore& { return *store; }, preferences, host, *mainDesktop, log,
                               [this](const AppHandle& app) { actions->setLastFrontApp(app); }},
            std::move(content));
        tray->show();
        ASSERT_NE(tray->statusItem(), nullptr);
        ASSERT_TRUE(pumpUntil([this] { return !tray->statusItem()->geometry().isEmpty(); }, 15000))
            << "the tray icon was never embedded in the panel";
        // Let the panel finish laying out its icons before the geometry is taken.
        pump(200);
        icon = tray->statusItem()->geometry();
        popoverShows = 0;
        tray->popover()->installEventFilter(&showCounter);
    }

    void TearDown() override
    {
        tray.reset();
        stop();
        for (const Client& client : clients)
            driver->stopApp(client.app);
        // Let the panel take the icon out before the next test embeds a new one.
        pump(100);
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
        const Client client{app, ids.isEmpty() ? WindowId(0) : ids.first()};
        clients.append(client);
        return client;
    }

    // A left click at a global position, as the user would make it.
    void clickAt(const QPoint& point)
    {
        // No --sync: it waits for the pointer to leave where it is, which never happens when
        // it is at the point already. The server takes the motion before the button.
        display.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()),
                                                QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    void clickIcon() { clickAt(icon.center()); }

    // Clicks the centre of a widget in the popover, placed by where the X server has the
    // popover (not by where Qt believes it is).
    void clickInPopover(QWidget* widget)
    {
        StatusPopover* popover = tray->popover();
        const QPoint origin = outsideView(display, popover->winId()).geometry.topLeft();
        clickAt(origin + widget->mapTo(popover, widget->rect().center()));
    }

    bool openPopover()
    {
        clickIcon();
        return pumpUntil([this] {
            return tray->popover()->isShown() && outsideView(display, tray->popover()->winId()).viewable;
        },
                         10000);
    }

    PopoverView* view() const { return dynamic_cast<PopoverView*>(tray->popover()->content()); }

    bool reaches(const Client& client, const QRectF& target)
    {
        return pumpUntil([&] { return within(driver->externalFrame(client.window), target, WindowEngine::tolerance); });
    }

    static Mode deskMode(const QList<QPair<Client, QRectF>>& placed)
    {
        Mode mode;
        mode.id = QUuid::createUuid();
        mode.name = QStringLiteral("Desk");
        for (const auto& [client, frame] : placed) {
            WindowSnapshot window;
            window.bundleID = client.app.bundleID;
            window.appName = client.app.bundleID;
            window.title = QStringLiteral("Main");
            window.setFrame(frame);
            mode.windows.append(window);
        }
        return mode;
    }

    // Counts every time the popover is shown.
    class ShowCounter final : public QObject {
    public:
        explicit ShowCounter(int& count)
            : m_count(count) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                ++m_count;
            return false;
        }

    private:
        int& m_count;
    };

    static inline QProcess* trayer = nullptr;
    static inline QString trayProblem;

    int popoverShows = 0;
    ShowCounter showCounter{popoverShows};
    QRect icon;
    QList<Client> clients;

    std::unique_ptr<AccessWatcher> access;
    std::unique_ptr<TrayIcon> tray;
};

TEST_F(TrayPopoverTest, TheIconOpensThePopoverBelowItAndASecondClickOrEscapeOnlyClosesIt)
{
    const QRectF screen = screens.screens.first().frame;
    // The icon is embedded in the panel at the top right, where the X server has it too.
    QWidget* iconWindow = trayIconWindow();
    ASSERT_NE(iconWindow, nullptr);
    const OutsideView iconOutside = outsideView(display, iconWindow->winId());
    EXPECT_NE(iconOutside.parent, iconOutside.root) << "the icon is inside the panel, not a window of its own";
    EXPECT_EQ(iconOutside.geometry, icon);
    EXPECT_LT(icon.bottom(), 28 + 2);
    EXPECT_GT(icon.center().x(), screen.center().x());

    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(openPopover());
        EXPECT_EQ(popoverShows, opening);
        const QRect popover = outsideView(display, tray->popover()->winId()).geometry;
        EXPECT_EQ(popover.size(), tray->popover()->size());
        EXPECT_EQ(popover.top(), icon.bottom() + 1 + StatusPopover::anchorGap) << describe(popover);
        EXPECT_LE(std::abs(popover.right() - icon.right()), StatusPopover::screenMargin) << describe(popover);
        EXPECT_TRUE(screen.toRect().adjusted(StatusPopover::screenMargin, StatusPopover::screenMargin,
                                             -StatusPopover::screenMargin, -StatusPopover::screenMargin)
                        .contains(popover))
            << describe(popover);

        // A click on the icon while the popover is open closes it and does not open it again.
        clickIcon();
        EXPECT_TRUE(pumpUntil([this] { return !tray->popover()->isShown(); }, 10000));
        pump(500);
        EXPECT_FALSE(tray->popover()->isShown());
        EXPECT_FALSE(outsideView(display, tray->popover()->winId()).viewable);
        EXPECT_EQ(popoverShows, opening);
    }

    // The open popover has the keyboard: Escape typed from outside closes it.
    ASSERT_TRUE(openPopover());
    display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    EXPECT_TRUE(pumpUntil([this] { return !tray->popover()->isShown(); }, 10000));
}

TEST_F(TrayPopoverTest, AModeRowClosesThePopoverAndSwitches)
{
    const Client notes = startClient(QStringLiteral("QuorvantNotes"), QStringLiteral("title=Main;frame=500x400+300+500"));
    const Client mail = startClient(QStringLiteral("QuorvantMail"), QStringLiteral("title=Main;frame=400x300+900+600"));
    ASSERT_NE(notes.window, WindowId(0));
    ASSERT_NE(mail.window, WindowId(0));
    const QRectF notesTarget(60, 80, 640, 480);
    const QRectF mailTarget(760, 120, 700, 520);
    store->setModes({deskMode({{notes, notesTarget}, {mail, mailTarget}})});

    ASSERT_TRUE(openPopover());
    ASSERT_NE(view(), nullptr);
    ASSERT_EQ(view()->modeButtons().size(), 1);
    clickInPopover(view()->modeButtons().first());

    EXPECT_TRUE(pumpUntil([this] { return !tray->popover()->isShown(); }, 10000)) << "the row closes the popover";
    EXPECT_TRUE(reaches(notes, notesTarget)) << describe(driver->externalFrame(notes.window));
    EXPECT_TRUE(reaches(mail, mailTarget)) << describe(driver->externalFrame(mail.window));
    EXPECT_EQ(store->lastApplied(), store->modes().first().id);
    EXPECT_EQ(onboardingShown, 0);
}

TEST_F(TrayPopoverTest, ASnapButtonActsOnTheApplicationInFrontBeforeThePopoverOpened)
{
    const QRect notesStart(300, 500, 500, 400);
    const QRect mailStart(900, 600, 400, 300);
    const Client notes = startClient(QStringLiteral("QuorvantNotes"), QStringLiteral("title=Main;frame=500x400+300+500"));
    // Started last, so it is in front until the user picks the other one.
    const Client mail = startClient(QStringLiteral("QuorvantMail"), QStringLiteral("title=Main;frame=400x300+900+600"));
    ASSERT_NE(notes.window, WindowId(0));
    ASSERT_NE(mail.window, WindowId(0));
    ASSERT_TRUE(reaches(notes, notesStart));
    ASSERT_TRUE(reaches(mail, mailStart));

    display.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                            QString::number(notes.window)});
    ASSERT_TRUE(pumpUntil([&] { return activeWindow(display) == notes.window; }, 10000));

    ASSERT_TRUE(openPopover());
    // Another application comes to the front while the popover is open (a dialog that pops
    // up, say): the snap still acts on the one the user was working in.
    display.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                            QString::number(mail.window)});
    ASSERT_TRUE(pumpUntil([&] { return activeWindow(display) == mail.window; }, 10000));
    ASSERT_TRUE(tray->popover()->isShown());
    ASSERT_NE(view(), nullptr);
    SnapButton* rightHalf = nullptr;
    for (SnapButton* button : view()->snapButtons()) {
        if (button->action() == SnapAction::rightHalf)
            rightHalf = button;
    }
    ASSERT_NE(rightHalf, nullptr);
    clickInPopover(rightHalf);

    EXPECT_TRUE(pumpUntil([this] { return !tray->popover()->isShown(); }, 10000));
    const ScreenInfo& screen = screens.screens.first();
    const QRectF target =
        Layout::frame(SnapAction(SnapAction::rightHalf).unitRect(), Layout::axVisibleFrame(screen), Layout::gap(preferences));
    // The right half of the work area, inside the window gap.
    EXPECT_EQ(target.right(), screen.visibleFrame.right() - Layout::defaultGap);
    EXPECT_GT(target.left(), screen.visibleFrame.center().x());
    EXPECT_TRUE(reaches(notes, target)) << describe(driver->externalFrame(notes.window)) << ", target " << describe(target);
    const QRect mailNow = driver->externalFrame(mail.window);
    EXPECT_EQ(mailNow, mailStart) << "the application that came in front later stays at " << describe(mailNow);
}

} // namespace
