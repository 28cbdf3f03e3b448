/*
 * Drives the welcome guide against a simulated desktop, a mode store in a temporary folder and an
 * access watcher that polls on hand-driven queues. The fixture's open() builds the watcher and the
 * guide from the state set up before it. Tests then change the desktop or the store and read the
 * result back from the step rows. The guide's commands end in counters, so a click shows which
 * command ran without carrying it out. The last test writes pictures of the guide in both colour
 * schemes.
 */
#include "support/TestApplication.h"

#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/sim/SimDesktop.h"
#include "shell/AccessWatcher.h"
#include "support/Renders.h"
#include "ui/Appearance.h"
#include "ui/Callout.h"
#include "ui/OnboardingView.h"
#include "ui/StepRow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// Each mode gets a fresh id, so that several can be in the store at once, even under the same
// name.
Mode sampleMode(const QString& name)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    return mode;
}

// What a step row shows, read from its widgets.
struct Shown {
    bool done;
    // Empty when the button is hidden, which keeps a hidden button apart from one with an empty
    // text.
    std::optional<QString> action;
    std::optional<QString> secondary;
    bool help;
};

std::optional<QString> buttonText(const QPushButton* button)
{
    // Asks whether the button would be visible if its window were, so the answer depends on the
    // guide's own hiding and not on the window's state.
    return button->isVisibleTo(button->window()) ? std::optional<QString>(button->text()) : std::nullopt;
}

Shown shown(const StepRow& row)
{
    return Shown{row.step().done, buttonText(row.actionButton()), buttonText(row.secondaryButton()),
                 row.helpLabel()->isVisibleTo(row.window())};
}

void press(QWidget* target, int key)
{
    // The events go straight to the target, whichever widget has the focus. A key that the target
    // ignores is passed on to its parents, which is how a key sent to a step's button can reach
    // the guide.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}

class Onboarding : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        qunsetenv("QUORVANT_SNAPSHOT_DIR"); // the watcher must follow the desktop
        ASSERT_TRUE(folder.isValid());
    }

    // The guide on a desktop that is trusted or not, with the English modifier set ⌃⌥.
    OnboardingView& open(bool trusted, ShortcutModifier modifier = ShortcutModifier::ctrlOpt)
    {
        view.reset(); // never outlives the watcher it reads
        // Trust is set before the watcher is built, so the guide can start out in the right state
        // without waiting for a poll.
        sim.setTrusted(trusted);
        watcher = std::make_unique<AccessWatcher>(sim, queues);
        view = std::make_unique<OnboardingView>(
            *watcher, store,
            OnboardingView::Actions{[this] { ++finished; }, [this] { ++saves; }, [this] { ++relaunches; }},
            [modifier] { return modifier; }, [this] { return refused; });
        view->show();
        // The reference is good only until the next open(), which destroys this guide.
        return *view;
    }

    // The order of the members matters: later ones are built from earlier ones, and destruction
    // runs in reverse. The guide therefore goes before the watcher and the store it was given.
    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop sim{clock};
    ManualWorkQueues queues{clock};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    WindowService windows{sim};
    ModeStore store{folder.filePath(QStringLiteral("modes.json")), preferences, clock, windows};
    std::unique_ptr<AccessWatcher> watcher;
    std::unique_ptr<OnboardingView> view;
    QSet<int> refused; // hot keys the desktop refused
    // The counters are not reset by open(), so a test that opens the guide several times has to
    // clear them itself.
    int finished = 0;
    int saves = 0;
    int relaunches = 0;
};

TEST_F(Onboarding, StepsFollowTheAccessTheModesAndTheShortcutFromTheStart)
{
    struct Case {
        const char* name;
        bool trusted;
        int modes;
        bool usedShortcut;
        Shown step1;
        Shown step2;
        bool step3Done;
        const char* footer;
    };
    // An empty optional, standing in the table for a button that must not be shown.
    const std::optional<QString> none;
    const QString settings = QStringLiteral("Show how to allow it");
    const QString restart = QStringLiteral("Restart Quorvant");
    const QString saveNow = QStringLiteral("Save now");
    // The steps are judged independently: in the fourth case step 2 is done although step 1 is
    // open. The save button needs both access and the lack of a mode, so the first case has none.
    // The footer depends on the shortcut alone.
    const QList<Case> cases{
        {"no access, no mode: no save button yet", false, 0, false, {false, settings, restart, true}, {false, none, none, false}, false, "Skip for now"},
        {"access, no mode", true, 0, false, {true, none, none, false}, {false, saveNow, none, false}, false, "Skip for now"},
        {"access and a mode", true, 1, false, {true, none, none, false}, {true, none, none, false}, false, "Skip for now"},
        {"a mode without access", false, 2, false, {false, settings, restart, true}, {true, none, none, false}, false, "Skip for now"},
        {"shortcut used in an earlier run", true, 1, true, {true, none, none, false}, {true, none, none, false}, true, "Done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Mode> modes;
        for (int k = 0; k < c.modes; ++k)
            modes.append(sampleMode(QStringLiteral("M%1").arg(k)));
        // The store is filled before the guide opens, so these checks cover the guide's first
        // state and not its reaction to a change.
        store.setModes(modes);
        store.setUsedShortcut(c.usedShortcut);
        OnboardingView& guide = open(c.trusted);
        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE(n);
            const Shown expected = n == 1 ? c.step1 : c.step2;
            const Shown actual = shown(*guide.step(n));
            EXPECT_EQ(actual.done, expected.done);
            EXPECT_EQ(actual.action, expected.action);
            EXPECT_EQ(actual.secondary, expected.secondary);
            EXPECT_EQ(actual.help, expected.help);
        }
        EXPECT_EQ(guide.step(3)->step().done, c.step3Done);
        // Step 3 never has an action button in these cases, done or not.
        EXPECT_FALSE(shown(*guide.step(3)).action);
        EXPECT_EQ(guide.footerButton()->text(), QString::fromUtf8(c.footer));
        // A done step's title is struck through; an open one is not.
        EXPECT_EQ(guide.step(1)->titleLabel()->font().strikeOut(), c.trusted);
    }
}

TEST_F(Onboarding, TicksStepsOffWhileOpen)
{
    OnboardingView& guide = open(false);
    EXPECT_FALSE(shown(*guide.step(2)).action);

    // Access arrives: within one poll step 1 is ticked and step 2 offers to save.
    sim.setTrusted(true);
    // The watcher learns of a changed trust only by polling, so one interval has to pass before
    // the guide can follow.
    queues.advance(AccessWatcher::pollInterval);
    EXPECT_TRUE(guide.step(1)->step().done);
    EXPECT_EQ(shown(*guide.step(1)).action, std::nullopt);
    EXPECT_EQ(shown(*guide.step(2)).action, QStringLiteral("Save now"));

    // The click only runs the injected command, which counts and stores nothing. The step is
    // therefore ticked only when the store changes below.
    guide.step(2)->actionButton()->click();
    EXPECT_EQ(saves, 1);

    // Unlike access, a change in the store reaches the guide without the queues being advanced.
    store.setModes({sampleMode(QStringLiteral("Work"))});
    EXPECT_TRUE(guide.step(2)->step().done);
    EXPECT_EQ(shown(*guide.step(2)).action, std::nullopt);
    // Two ticked steps are not enough for the other wording. It comes with the used shortcut.
    EXPECT_EQ(guide.footerButton()->text(), QStringLiteral("Skip for now"));

    store.setUsedShortcut(true);
    EXPECT_TRUE(guide.step(3)->step().done);
    EXPECT_EQ(guide.footerButton()->text(), QStringLiteral("Done"));

    // Access going away again brings step 1's buttons back and takes nothing else.
    sim.setTrusted(false);
    queues.advance(AccessWatcher::pollInterval);
    EXPECT_EQ(shown(*guide.step(1)).action, QStringLiteral("Show how to allow it"));
    EXPECT_TRUE(guide.step(2)->step().done);
    // Ticking off all three steps has not closed the guide by itself. Finishing is left to the
    // footer button.
    EXPECT_EQ(finished, 0);
}

TEST_F(Onboarding, ButtonsCallTheInjectedCommandsAndTheSettingsButtonExplains)
{
    OnboardingView& guide = open(false);
    int explanationRequests = 0;
    QObject::connect(watcher.get(), &AccessWatcher::explanationRequested, [&] { ++explanationRequests; });
    // The explanation exists from the start but stays hidden until its button is pressed.
    EXPECT_FALSE(guide.explanation()->isVisibleTo(&guide));

    guide.step(1)->actionButton()->click();
    EXPECT_TRUE(guide.explanation()->isVisibleTo(&guide));
    // The guide explains in place; asking the launch to open the guide again would replace it.
    EXPECT_EQ(explanationRequests, 0);
    const QList<QLabel*> labels = guide.explanation()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->text(), OnboardingView::explanationText());
    EXPECT_EQ(labels.first()->textFormat(), Qt::PlainText);

    guide.step(1)->secondaryButton()->click();
    EXPECT_EQ(relaunches, 1);
    // The other counters show that the restart button ran its own command and nothing else.
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(finished, 0);

    // Once access is there the explanation has nothing left to say.
    sim.setTrusted(true);
    queues.advance(AccessWatcher::pollInterval);
    // The explanation was opened by hand, but it is the arrival of access that hides it again.
    EXPECT_FALSE(guide.explanation()->isVisibleTo(&guide));
}

TEST_F(Onboarding, ReturnPressesTheFooterButtonInBothWordingsAndEscapeDoesNothing)
{
    for (bool used : {false, true}) {
        SCOPED_TRACE(used);
        store.setUsedShortcut(used);
        // Both rounds share one fixture, so the count has to start again for each.
        finished = 0;
        OnboardingView& guide = open(false);
        // From a step's button that has the focus: Return still belongs to the footer.
        press(guide.step(1)->actionButton(), Qt::Key_Return);
        EXPECT_EQ(finished, 1);
        // Had Return pressed the step's own button, the explanation would be open now. It stays
        // hidden and only the footer's command has run.
        EXPECT_EQ(relaunches, 0);
        EXPECT_FALSE(guide.explanation()->isVisibleTo(&guide));
        // The keypad's key counts like Return, here sent to the guide itself and not to a button.
        press(&guide, Qt::Key_Enter);
        EXPECT_EQ(finished, 2);
        press(&guide, Qt::Key_Escape);
        EXPECT_EQ(finished, 2);
        EXPECT_TRUE(guide.isVisible()) << "Escape does not hide the content of its host window";
    }
}

TEST_F(Onboarding, HotKeyTextsNameTheModifierSetInForce)
{
    // The modifier set is fixed for each open(), so every set needs a new guide. The checks on one
    // have to come before the next is opened.
    OnboardingView& guide = open(true, ShortcutModifier::ctrlOptShift);
    EXPECT_EQ(guide.step(3)->detailLabel()->text(),
              QStringLiteral("Move a few windows around, then press ⌃⌥⇧1 to bring your mode back."));
    EXPECT_TRUE(guide.step(2)->detailLabel()->text().contains(QStringLiteral("⌃⌥⇧S")));

    OnboardingView& other = open(true, ShortcutModifier::ctrlOptCmd);
    // The third modifier appears here as a word instead of a symbol, followed by the key with no
    // separator.
    EXPECT_TRUE(other.step(2)->detailLabel()->text().contains(QStringLiteral("⌃⌥SuperS")));

    // So do the notes under the steps whose keys the desktop refused.
    refused = {1, 100};
    OnboardingView& held = open(true, ShortcutModifier::ctrlOptShift);
    // The refused keys have to be set before the guide opens. Each note names the full combination
    // in the modifier set in force, so the text differs from one set to another.
    EXPECT_EQ(held.step(2)->step().help,
              QStringLiteral("⌃⌥⇧S doesn't work on this desktop. Pick other shortcut keys in Settings."));
    EXPECT_EQ(held.step(3)->step().help,
              QStringLiteral("⌃⌥⇧1 doesn't work on this desktop. Pick other shortcut keys in Settings."));
}

// --- Rendered pictures for people to look at ------------------------------------------

class OnboardingRender : public Onboarding, public ::testing::WithParamInterface<Appearance::Scheme> {};

TEST_P(OnboardingRender, WritesTheGuideBeforeAndAfter)
{
    const bool dark = GetParam() == Appearance::Scheme::dark;
    // Keeps the files of the two runs apart, as both write to the same folder.
    const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");

    // A new user without access, the explanation open.
    OnboardingView& fresh = open(false);
    fresh.step(1)->actionButton()->click();
    QImage image = render(fresh, GetParam());
    ASSERT_FALSE(image.isNull());
    // Checks the picture's width against the guide's fixed width, which does not depend on the
    // length of the texts.
    EXPECT_EQ(image.width(), OnboardingView::width);
    // A point near the corner, clear of the content, must have the scheme's window colour. This
    // shows that the picture was drawn with the asked palette and not the one in force for the
    // application.
    EXPECT_EQ(image.pixelColor(2, 2), Appearance::palette(GetParam()).color(QPalette::Window));
    QString path = QDir(artefactsDir()).filePath(QStringLiteral("onboarding-start") + suffix);
    EXPECT_TRUE(image.save(path)) << path.toStdString();

    // Access granted and a mode saved: two steps ticked.
    store.setModes({sampleMode(QStringLiteral("Deep work"))});
    // Opening again destroys the first guide, so its reference must not be used from here on.
    OnboardingView& later = open(true);
    image = render(later, GetParam());
    ASSERT_FALSE(image.isNull());
    path = QDir(artefactsDir()).filePath(QStringLiteral("onboarding-progress") + suffix);
    EXPECT_TRUE(image.save(path)) << path.toStdString();

    // Access granted, no mode yet, and the window manager holds ⌃⌥S and ⌃⌥1.
    store.setModes({});
    refused = {1, 100};
    // With the modes emptied, step 2 is open again and shows its save button together with the
    // note on the refused key.
    image = render(open(true), GetParam());
    ASSERT_FALSE(image.isNull());
    path = QDir(artefactsDir()).filePath(QStringLiteral("onboarding-refused") + suffix);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

// Runs the test once per scheme, which gives six pictures in all: three states, each in light and
// dark.
INSTANTIATE_TEST_SUITE_P(Appearances, OnboardingRender,
                         ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark),
                         schemeName);

} // namespace
