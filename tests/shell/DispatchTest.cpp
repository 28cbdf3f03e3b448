// Hot-key presses turned into commands, and the commands that open the program's own windows,
// on the simulated desktop with the queues run by hand.

#include "app/CommandWindows.h"
#include "shell/HotKeyDispatcher.h"
#include "support/LogMessages.h"
#include "support/SimCommandServices.h"
#include "support/TestApplication.h"

#include "core/DiagnosticLog.h"
#include "core/Localized.h"
#include "modes/Focus.h"
#include "modes/InstalledAppCache.h"
#include "modes/ModeExtras.h"
#include "modes/ModeStore.h"
#include "modes/WindowEngine.h"
#include "modes/WindowService.h"
#include "platform/DesktopPicture.h"
#include "platform/Preferences.h"
#include "platform/ShortcutsFolder.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/sim/SimAppCatalog.h"
#include "platform/sim/SimDesktop.h"
#include "services/ProblemReport.h"
#include "settings/SettingsPages.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "shell/AppActions.h"
#include "shell/AutoSwitch.h"
#include "shell/WindowHost.h"
#include "ui/HUD.h"
#include "ui/HUDContent.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

using namespace std::chrono_literals;

namespace {

Mode modeOf(const QString& name)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    return mode;
}

// The hooks record what reaches them in events and beeps, and the queues move only when a test
// runs them. A test can therefore look at the state between a press and its handling.
class HotKeyDispatch : public ::testing::Test, protected SimCommandServices {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(folder.isValid());
        actions.setOnboardingHook([this] { events.append(QStringLiteral("onboarding")); });
        actions.setTemplatesHook([this] { events.append(QStringLiteral("templates")); });
        // Settings uses the real opener, unlike the two hooks above that only record, because a
        // test below inspects the settings window and its content.
        actions.setSettingsHook(
            CommandWindows::settingsOpener(host, settings, [this] { return application.settingsPages(); }));
    }

    void TearDown() override
    {
        // Closes whatever windows a test left open while the fixture's members still exist; they
        // are destroyed only after TearDown.
        for (const QString& id : {AppActions::settingsWindowID, AppActions::welcomeWindowID})
            host.close(id);
    }

    // The label texts of the banner now shown, or an empty list when the HUD has no content. In
    // the tests below the title comes first and the hint second.
    QStringList banner() const
    {
        QStringList texts;
        if (hud.content()) {
            for (const QLabel* label : hud.content()->findChildren<QLabel*>())
                texts.append(label->text());
        }
        return texts;
    }

    // The commands as they happened: the log's command lines and the hooks' events, in order.
    QStringList commands() const
    {
        QStringList lines;
        for (const QString& message : logMessages(log)) {
            // Only these two kinds of log line are kept. What the hooks record, such as the
            // palette, has to be read from events.
            if (message.startsWith(QLatin1String("apply ")) || message.startsWith(QLatin1String("snap ")))
                lines.append(message);
        }
        return lines;
    }

    // Replaces the stored modes with M1, M2 and so on, so a name matches the digit that selects
    // it: after storeModes(3), identifier 3 applies M3. A count of 0 empties the store.
    void storeModes(int count)
    {
        QList<Mode> modes;
        for (int k = 0; k < count; ++k)
            modes.append(modeOf(QStringLiteral("M%1").arg(k + 1)));
        store.setModes(modes);
    }

    SettingsState& settings = application.settings();

    QStringList events;
    int beeps = 0;
    // Optional, and run inside the alert hook, so its code executes while the command that raised
    // the alert is still on the stack.
    std::function<void()> onAlert;

    // Declared before the dispatcher, which is constructed with it. The hooks reach the other
    // members through this and touch them only when called.
    AppActions actions{
        services(),
        AppActions::Hooks{[this] { ++beeps; },
                          [this](const QString& message, const QString&) {
                              // Only the first string is recorded; the second is ignored, so tests
                              // cannot check it here.
                              events.append(QStringLiteral("alert ") + message);
                              if (onAlert)
                                  onAlert();
                          },
                          [](const QList<WindowSnapshot>&, AppActions::SaveHandler, std::function<void()>) {
                              // An empty widget takes the place of the save form, and both
                              // callbacks are dropped, so nothing can be saved through it.
                              return std::make_unique<QWidget>();
                          }}};
    HotKeyDispatcher dispatcher{actions, queues, [this] { events.append(QStringLiteral("palette")); }};
};

TEST_F(HotKeyDispatch, IdentifiersOutsideTheTableDoNothing)
{
    storeModes(2);
    // With modes stored and an earlier layout set, an identifier wrongly taken for a digit or an
    // undo would have something to act on and would leave a trace.
    store.setLayoutBeforeSwitch(QList<WindowSnapshot>{});
    // The values lie just outside the ranges in use, which are 1 to 9, 100 to 102 and 200 to 206.
    // For instance, 99 and 103 enclose the middle range.
    for (const int identifier : {0, 10, 99, 103, 199, 207, -1}) {
        SCOPED_TRACE(identifier);
        dispatcher.dispatch(identifier);
        queues.runAll();
    }
    EXPECT_EQ(hud.panel(), nullptr) << "no banner";
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(beeps, 0);
    EXPECT_FALSE(store.lastApplied());
    // An ignored identifier must not stay counted as waiting.
    EXPECT_EQ(dispatcher.pendingPresses(), 0);
}

TEST_F(HotKeyDispatch, TheFirstDigitWithoutAModeShowsTheBannerForTheFirstPositionAfterThePress)
{
    dispatcher.dispatch(1);
    EXPECT_EQ(hud.panel(), nullptr) << "never inside the press's own handling";
    queues.runDue();
    EXPECT_EQ(banner(), (QStringList{localized(QStringLiteral("No mode on ⌃⌥%d"), qint64(1)),
                                     localized(QStringLiteral("Save a mode first with ⌃⌥S"))}));
    // Compared with plain text as well, because the check above builds its expectation with
    // localized() and would miss a fault shared by both sides.
    EXPECT_EQ(banner().first(), QStringLiteral("No mode on ⌃⌥1"));
    // A digit that finds no mode does not count as having used a shortcut.
    EXPECT_FALSE(store.usedShortcut());
}

TEST_F(HotKeyDispatch, EachIdentifierRunsItsCommandInPressOrder)
{
    storeModes(3);
    // In order: apply M3, snap to the left half, palette, apply M1, snap to the right third, undo,
    // and a digit with no mode behind it.
    for (const int identifier : {3, 200, 102, 1, 206, 101, 9})
        dispatcher.dispatch(identifier);
    EXPECT_TRUE(commands().isEmpty()) << "nothing runs before the main queue does";
    EXPECT_EQ(dispatcher.pendingPresses(), 7);
    queues.runDue();

    // Each snap logs two lines, the second with moved=false because there is no window to move.
    // The palette and the undo add no line here.
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("apply M3 trusted=true"), QStringLiteral("snap leftHalf trusted=true"),
                                       QStringLiteral("snap leftHalf moved=false"), QStringLiteral("apply M1 trusted=true"),
                                       QStringLiteral("snap rightThird trusted=true"),
                                       QStringLiteral("snap rightThird moved=false")}));
    EXPECT_EQ(events, QStringList{QStringLiteral("palette")});
    EXPECT_EQ(beeps, 2) << "both snaps found no window";
    EXPECT_TRUE(store.usedShortcut()) << "digits switch as a shortcut";
    // The undo after M1 stopped that switch; the digit 9 then found no mode.
    EXPECT_FALSE(store.lastApplied());
    EXPECT_EQ(banner().first(), localized(QStringLiteral("No mode on ⌃⌥%d"), qint64(9)));
}

TEST_F(HotKeyDispatch, SaveHotKeyRunsTheSaveCommand)
{
    // The simulated desktop has no windows, so the save ends in an alert, and that alert is the
    // evidence that identifier 100 reached the save command.
    dispatcher.dispatch(100);
    queues.runAll();
    EXPECT_EQ(events, QStringList{QStringLiteral("alert ") + localized(QStringLiteral("No windows to save"))});
}

TEST_F(HotKeyDispatch, APressWhileAModalDialogIsOpenWaitsUntilItCloses)
{
    storeModes(1);
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    // show() returns at once, unlike exec(), so the test keeps control while Qt reports the dialog
    // as the active modal widget.
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    dispatcher.dispatch(102);
    dispatcher.dispatch(1);
    // Time enough for retries while the dialog is open; the presses must neither run nor get lost.
    queues.advance(2s);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_EQ(dispatcher.pendingPresses(), 2);

    dialog.close();
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
    // A single retry delay after closing has to be enough for both waiting presses.
    queues.advance(HotKeyDispatcher::modalRetryDelay);
    EXPECT_EQ(events, QStringList{QStringLiteral("palette")});
    EXPECT_EQ(commands(), QStringList{QStringLiteral("apply M1 trusted=true")});
    EXPECT_EQ(dispatcher.pendingPresses(), 0);
}

TEST_F(HotKeyDispatch, APressDuringACommandsOwnDialogRunsAfterThatCommandHasEnded)
{
    // The save command's alert runs an event loop of its own; a press handled there must not
    // start the undo inside the save.
    QStringList bannerDuringAlert;
    // Runs nested: runDue() starts the save, the save raises the alert, and the alert runs this,
    // which presses the undo key and drives the queues again from the inside.
    onAlert = [&] {
        dispatcher.dispatch(101);
        queues.advance(2s);
        bannerDuringAlert = banner();
        events.append(QStringLiteral("alert closed"));
    };
    dispatcher.dispatch(100);
    queues.runDue();

    EXPECT_EQ(events, (QStringList{QStringLiteral("alert ") + localized(QStringLiteral("No windows to save")),
                                   QStringLiteral("alert closed")}));
    EXPECT_TRUE(bannerDuringAlert.isEmpty()) << "no undo while the alert was open";
    // Already zero when the outer runDue() returns, so the held press needs no further run of the
    // queues.
    EXPECT_EQ(dispatcher.pendingPresses(), 0);
    // No mode was ever applied, so an undo that runs can only show this banner.
    EXPECT_EQ(banner(), (QStringList{localized(QStringLiteral("Nothing to undo")),
                                     localized(QStringLiteral("Switch to a mode first"))}))
        << "the undo ran once the save was over";
}

TEST_F(HotKeyDispatch, OpeningSettingsOnAnotherTabWhileOpenSwitchesIt)
{
    EXPECT_EQ(settings.tab(), SettingsTab::modes) << "a new model starts on the modes";
    actions.openSettings(SettingsTab::modes);
    QWidget* window = host.window(AppActions::settingsWindowID);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), localized(QStringLiteral("Quorvant Settings")));
    auto* first = dynamic_cast<SettingsView*>(host.content(AppActions::settingsWindowID));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->shownTab(), SettingsTab::modes);

    actions.openSettings(SettingsTab::general);
    EXPECT_EQ(host.window(AppActions::settingsWindowID), window) << "the same window";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(settings.tab(), SettingsTab::general);
    // The content is looked up again because only the window has to stay the same object; the view
    // inside it may be another one.
    auto* second = dynamic_cast<SettingsView*>(host.content(AppActions::settingsWindowID));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->shownTab(), SettingsTab::general);
}

TEST_F(HotKeyDispatch, FinishingTheGuideRemembersItClosesItAndOffersReadyMadeModesOnlyWithoutModes)
{
    // Both rounds share one fixture, so the modes, the events, the preference and the window are
    // each set up again.
    for (const int modes : {0, 2}) {
        SCOPED_TRACE(modes);
        storeModes(modes);
        events.clear();
        // Removed so that the true read below can come only from this round.
        preferences.remove(AppActions::onboardedPreference);
        host.show(AppActions::welcomeWindowID, QStringLiteral("Quorvant"), [] { return std::make_unique<QWidget>(); });
        ASSERT_TRUE(host.window(AppActions::welcomeWindowID)->isVisible());

        actions.finishOnboarding();
        EXPECT_EQ(preferences.boolValue(AppActions::onboardedPreference), true);
        // The host still returns the window after closing it, so the test checks that it is
        // hidden, not that it is gone.
        EXPECT_FALSE(host.window(AppActions::welcomeWindowID)->isVisible());
        EXPECT_EQ(events, modes == 0 ? QStringList{QStringLiteral("templates")} : QStringList());
    }
}

} // namespace
