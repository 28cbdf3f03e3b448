// The commands on a real X display: the current layout of three test-client windows saved as a
// mode through the save window's model, the windows moved away, the mode switched on and the
// switch undone, every frame read from outside through xwininfo. The windows live on a private
// 1920 x 1080 Xvfb with openbox of their own; the program's widgets (banner, save window) live on
// the test program's shared display, where its QApplication runs on xcb.

#include "support/PrivateDesktop.h"
#include "support/X11DesktopDriver.h"

#include "modes/Focus.h"
#include "modes/ModeExtras.h"
#include "modes/ModeStore.h"
#include "modes/WindowEngine.h"
#include "modes/WindowService.h"
#include "platform/AppCatalog.h"
#include "platform/Clock.h"
#include "platform/DesktopEntries.h"
#include "platform/DesktopPicture.h"
#include "platform/Preferences.h"
#include "platform/ShortcutsFolder.h"
#include "platform/ThreadWorkQueues.h"
#include "services/ProblemReport.h"
#include "shell/AppActions.h"
#include "shell/AutoSwitch.h"
#include "shell/DiagnosticLog.h"
#include "shell/HUD.h"
#include "shell/WindowHost.h"
#include "ui/InstalledAppCache.h"
#include "ui/SaveModel.h"

#include "support/DesktopTestKit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr QSize screenSize{1920, 1080};


class X11CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrivateDesktop::widgetApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_TRUE(folder.isValid());
        pumpUntil([this] {
            screens = screensFromOutside(display);
            return !screens.isEmpty();
        }, 10000);
        ASSERT_EQ(screens.screens.size(), 1);

        driver = std::make_unique<X11DesktopDriver>(display, std::make_shared<const DesktopEntries>(QStringList()));
        mainDesktop = std::make_unique<PrivateDisplayDesktop>(display.displayName(), screens);
        engineDesktop = std::make_unique<PrivateDisplayDesktop>(display.displayName(), screens);
        queues = std::make_unique<ThreadWorkQueues>();
        engine = std::make_unique<WindowEngine>(*mainDesktop, *engineDesktop, catalog, *queues, log, preferences,
                                                [](const QString&) {});
        windows = std::make_unique<WindowService>(*mainDesktop);
        store = std::make_unique<ModeStore>(folder.filePath(QStringLiteral("modes.json")), preferences,
                                            Clock::system(), *windows);
        focus = std::make_unique<Focus>(*mainDesktop, picture, preferences);
        autoSwitch = std::make_unique<AutoSwitch>(Clock::system(), *queues, 1);
        hud = std::make_unique<HUD>(*queues, Clock::system(), preferences, [this] { return screens; });

        const AppActions::SaveWindowFactory saveWindow =
            [this](const QList<WindowSnapshot>& captured, AppActions::SaveHandler onSave, std::function<void()>) {
                saveModel = std::make_shared<SaveModel>(captured, [](const QString&) { return QIcon(); });
                saveHandler = std::move(onSave);
                return std::make_unique<QWidget>();
            };
        actions = std::make_unique<AppActions>(
            AppActions::Services{*mainDesktop, *engine, *windows, *store, *focus, extras, *autoSwitch, *hud, host,
                                 log, problems, preferences, *queues, installed},
            AppActions::Hooks{[] {}, [](const QString&, const QString&) {}, saveWindow});
        actions->setOnboardingHook([this] { ++onboardingShown; });
    }

    void TearDown() override
    {
        // The worker stops before the engine its tasks refer to goes away.
        queues.reset();
        actions.reset();
        engine.reset();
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

    PrivateDesktop display{PrivateDesktop::Options{true, screenSize}};
    ScreenList screens;
    QTemporaryDir folder;
    DiagnosticLog log{folder.path(), Clock::system()};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    NothingInstalled catalog;
    NoPicture picture;
    ShortcutsFolder shortcuts{folder.filePath(QStringLiteral("Shortcuts")), [](const QString&) { return QStringList(); }};
    ModeExtras extras{shortcuts, [](const QUrl&) { return true; }};
    WindowHost host;
    ProblemReport problems{Clock::system(), preferences};
    InstalledAppCache installed{catalog};
    int onboardingShown = 0;

    std::unique_ptr<X11DesktopDriver> driver;
    std::unique_ptr<PrivateDisplayDesktop> mainDesktop;
    std::unique_ptr<PrivateDisplayDesktop> engineDesktop;
    std::unique_ptr<ThreadWorkQueues> queues;
    std::unique_ptr<WindowEngine> engine;
    std::unique_ptr<WindowService> windows;
    std::unique_ptr<ModeStore> store;
    std::unique_ptr<Focus> focus;
    std::unique_ptr<AutoSwitch> autoSwitch;
    std::unique_ptr<HUD> hud;
    std::unique_ptr<AppActions> actions;

    std::shared_ptr<SaveModel> saveModel;
    AppActions::SaveHandler saveHandler;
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

} // namespace
