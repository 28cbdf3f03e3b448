// The commands on a real X display: the current layout of three test-client windows saved as a
// mode through the save window's model, the windows moved away, the mode switched on and the
// switch undone, every frame read from outside through xwininfo. The windows live on a private
// 1920 x 1080 Xvfb with openbox of their own; the program's widgets (banner, save window) live on
// the test program's shared display, where its QApplication runs on xcb.

#include "support/DesktopTestKit.h"
#include "support/X11CommandStack.h"
#include "support/X11DesktopDriver.h"

#include "modes/ModeStore.h"
#include "modes/WindowEngine.h"
#include "shell/AppActions.h"
#include "ui/SaveModel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr QSize screenSize{1920, 1080};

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
        pumpUntil([this] {
            screens = screensFromOutside(display);
            return !screens.isEmpty();
        },
                  10000);
        ASSERT_EQ(screens.screens.size(), 1);

        const AppActions::SaveWindowFactory saveWindow =
            [this](const QList<WindowSnapshot>& captured, AppActions::SaveHandler onSave, std::function<void()>) {
                saveModel = std::make_shared<SaveModel>(captured, [](const QString&) { return QIcon(); });
                saveHandler = std::move(onSave);
                return std::make_unique<QWidget>();
            };
        start(AppActions::Hooks{[] {}, [](const QString&, const QString&) {}, saveWindow});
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
