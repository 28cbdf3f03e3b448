/*
 * Checks the update window against an update service whose installer works on a small made-up
 * bundle in a temporary folder. The fixture writes the bundle, builds the installer and the
 * service on it, and moves the service between states with present() and enter(). Windows from
 * view() follow that service, but their buttons only raise counters, so a click never starts an
 * installation. The tests cover texts, visibility, keys and buttons in each state, and the last
 * one saves a picture of every state in both looks.
 */
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "services/Updates.h"
#include "support/ChildTest.h"
#include "support/ProgramBundle.h"
#include "support/Renders.h"
#include "support/TestApplication.h"
#include "ui/Brand.h"
#include "ui/NBButton.h"
#include "ui/NBCardFrame.h"
#include "ui/UpdateView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// Long enough to overflow the notes card, and with a tag inside, so that a label reading it as
// rich text would be noticed.
const QString longNotes = QStringLiteral(
    "What's new:\n• Modes switch faster on two displays.\n• The quick switcher finds modes by their emoji.\n"
    "• A mode can open its links in the background.\n• Fixed: the tray title kept an old mode's name.\n"
    "• Fixed: snapping a window right after a switch moved it back.\n• Fixed: <b>markup</b> in notes is shown as "
    "written.\n• Smaller memory use with many modes.\n• Translations brought up to date.");

enum class State {
    ready,
    installing,
    failed
};

// The update service in each of its states. Its installer may replace the bundle (which, when
// the tests run as the superuser, belongs to nobody) but holds no release key, so an
// installation fails at once, in a later turn.
class UpdateViewTest : public ::testing::Test {
protected:
    // The bundle is written and its permissions set before the tree is given away, because only a
    // file's owner or the superuser may change its mode. The installer comes last, when the bundle
    // is complete.
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(home.isValid());
        const QString applications = QFileInfo(bundle()).absolutePath();
        ASSERT_TRUE(QDir().mkpath(bundle()));
        QFile info(bundle() + QStringLiteral("/Info.json"));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        // The version here is the one the window reports as running.
        info.write(R"({"CFBundleIdentifier": "quorvant", "CFBundleShortVersionString": "1.0.0"})");
        info.close();
        // This is mode 0755: everyone may read and enter, only the owner may write. Whether the
        // installer's user owns the tree therefore decides if the bundle can be replaced.
        const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(applications, open) && QFile::setPermissions(bundle(), open));
        ASSERT_TRUE(ProgramBundle::giveTree(applications, childUser(true), childGroup(true)));
        useInstaller(replacing());
    }

    QString bundle() const { return home.filePath(QStringLiteral("Applications/Quorvant.app")); }

    // An installer that may replace the bundle.
    UpdateInstaller::Setup replacing() const
    {
        UpdateInstaller::Setup setup;
        setup.bundle = Bundle(bundle());
        // The same user that SetUp gives the tree to; the test of copies that can't replace
        // themselves changes it to break this match.
        setup.user = childUser(true);
        return setup;
    }

    // Replaces installer and service together. The service is given a reference to the installer,
    // so the old service has to go before the assignment destroys the old installer. A window made
    // earlier refers to the old service and must not be used after this call.
    void useInstaller(UpdateInstaller::Setup setup)
    {
        updates.reset();
        installer = std::make_unique<UpdateInstaller>(network, std::move(setup));
        Updates::Sources sources;
        sources.runningBundle = [this] { return std::optional<Bundle>(Bundle(bundle())); };
        updates = std::make_unique<Updates>(network, preferences, clock, *installer, sources, [] {});
    }

    // Expects the service to be ready. For installing it returns without running the event loop,
    // so the failure is still to come and the state holds until events are processed; for failed
    // it waits for that end. A failed ASSERT here leaves only this function, not the test that
    // called it.
    void enter(State state)
    {
        if (state == State::ready)
            return;
        updates->install(release(QString()));
        if (state == State::failed) {
            ASSERT_TRUE(processEventsUntil([this] { return !updates->installing(); }));
        }
    }

    // The default version is one step above the bundle's 1.0.0.
    static UpdateRelease release(const QString& notes, const QString& version = QStringLiteral("1.0.1"))
    {
        return {version, QUrl(QStringLiteral("https://quorvant.example/Quorvant.zip")), notes};
    }

    // The actions capture the fixture and count, nothing more. To change the service's state a
    // test calls enter() itself.
    std::unique_ptr<UpdateView> view(const UpdateRelease& shown)
    {
        return std::make_unique<UpdateView>(
            shown, *updates,
            UpdateView::Actions{[this] { ++installs; }, [this] { ++downloads; }, [this] { ++laters; }, [this] { ++skips; }});
    }

    // Delivers the key to the given widget directly and before returning, whichever child has the
    // focus, so the counters can be read right after it.
    static void press(QWidget& widget, int key)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&widget, &down);
    }

    // Members are built from the top down and destroyed in reverse: the application comes before
    // the network manager, the folder before the preferences kept in it, and the installer before
    // the service that uses it.
    ApplicationFirst application;
    QTemporaryDir home;
    Preferences preferences{home.filePath(QStringLiteral("preferences.json"))};
    FakeClock clock;
    QNetworkAccessManager network;
    std::unique_ptr<UpdateInstaller> installer;
    std::unique_ptr<Updates> updates;
    int installs = 0;
    int downloads = 0;
    int laters = 0;
    int skips = 0;
};

TEST_F(UpdateViewTest, TheHeaderNamesBothVersionsAsTheyAre)
{
    // Four parts against the running version's three: the title must keep the trailing zero
    // instead of tidying it away.
    const auto shown = view(release(QString(), QStringLiteral("1.0.0.0")));
    EXPECT_EQ(shown->title()->text(), QStringLiteral("Quorvant 1.0.0.0 is available"));
    EXPECT_EQ(shown->runningVersion()->text(), QStringLiteral("You have version 1.0.0."));
    EXPECT_EQ(shown->title()->textFormat(), Qt::PlainText);
    EXPECT_EQ(shown->notesCard(), nullptr) << "no notes, no card";
}

TEST_F(UpdateViewTest, LongNotesScrollInsideTheirCardAsPlainText)
{
    const auto shown = view(release(longNotes));
    // The window is shown first so that its layout has run and the heights and scroll range are
    // real.
    shown->show();
    ASSERT_NE(shown->notesCard(), nullptr);
    EXPECT_EQ(shown->notesScroll()->height(), UpdateView::notesMaximumHeight);
    // A range above zero means that the text is taller than the visible part of the card.
    EXPECT_GT(shown->notesScroll()->verticalScrollBar()->maximum(), 0);
    const auto* text = qobject_cast<QLabel*>(shown->notesScroll()->widget());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), longNotes);
    EXPECT_EQ(text->textFormat(), Qt::PlainText);

    const auto brief = view(release(QStringLiteral("One line.")));
    brief->show();
    // The maximum is a limit, not a fixed height: a single line gets a lower card with nothing to
    // scroll.
    EXPECT_LT(brief->notesScroll()->height(), UpdateView::notesMaximumHeight);
    EXPECT_EQ(brief->notesScroll()->verticalScrollBar()->maximum(), 0);
}

TEST_F(UpdateViewTest, TheControlsFollowTheInstallation)
{
    // One window lives through all the states, so the checks prove that it follows the service and
    // isn't merely built right for one state.
    const auto shown = view(release(QStringLiteral("Notes")));
    shown->show();
    EXPECT_EQ(shown->installButton()->text(), QStringLiteral("Install and restart"));
    EXPECT_TRUE(shown->installButton()->isEnabled());
    EXPECT_TRUE(shown->explanation()->isVisible());
    EXPECT_FALSE(shown->busy()->isVisible());
    EXPECT_FALSE(shown->error()->isVisible());
    EXPECT_FALSE(shown->downloadButton()->isVisible());

    enter(State::installing);
    EXPECT_EQ(shown->installButton()->text(), QStringLiteral("Installing…"));
    EXPECT_FALSE(shown->installButton()->isEnabled());
    EXPECT_TRUE(shown->busy()->isVisible());

    // Only now does the event loop run and the installation fail.
    ASSERT_TRUE(processEventsUntil([this] { return !updates->installing(); }));
    EXPECT_FALSE(shown->installButton()->isVisible());
    EXPECT_FALSE(shown->explanation()->isVisible());
    EXPECT_TRUE(shown->error()->isVisible());
    EXPECT_EQ(shown->error()->text(), QStringLiteral("The downloaded file isn't a genuine Quorvant update, so nothing "
                                                     "was changed. Download it from the website."));
    EXPECT_TRUE(shown->downloadButton()->isVisible());

    // Presenting again clears the failure: the window offers the installation once more.
    updates->present(release(QStringLiteral("Notes")));
    EXPECT_TRUE(shown->installButton()->isVisible());
    EXPECT_FALSE(shown->error()->isVisible());
}

TEST_F(UpdateViewTest, ReturnInstallsOnlyWhenOfferedAndEscapeIsLater)
{
    // The number is the installs expected for one key press.
    const struct {
        State state;
        int installs;
    } cases[] = {{State::ready, 1}, {State::installing, 0}, {State::failed, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.state));
        updates->present(release(QString())); // back to ready
        // The case before may have left an installation running; it has to end before enter() can
        // start another.
        ASSERT_TRUE(processEventsUntil([this] { return !updates->installing(); }));
        enter(c.state);
        const auto shown = view(release(QStringLiteral("Notes")));
        shown->show();
        shown->skipButton()->setFocus(); // Return presses the install button wherever the focus is
        // The counters belong to the fixture and would carry over from the case before.
        installs = laters = 0;
        press(*shown, Qt::Key_Return);
        press(*shown, Qt::Key_Enter);
        // Return and Enter each count once, so the ready state gives 2 and the others 0.
        EXPECT_EQ(installs, 2 * c.installs);
        press(*shown, Qt::Key_Escape);
        EXPECT_EQ(laters, 1);
        EXPECT_EQ(skips, 0) << "Return never presses the focused link";
    }
}

// A copy that cannot replace itself is never offered the installation: from the start the
// window says so, with the website's download in place of the button, and Return installs
// nothing.
TEST_F(UpdateViewTest, ACopyThatCannotReplaceItselfSaysSoInPlaceOfTheOffer)
{
    // Each case spoils one thing in a setup that would otherwise work: no bundle at all, a user
    // who isn't the tree's owner, or the superuser.
    const struct {
        const char* what;
        std::function<void(UpdateInstaller::Setup&)> change;
    } cases[] = {
        {"run from the build tree", [](UpdateInstaller::Setup& setup) { setup.bundle.reset(); }},
        {"another user's bundle", [](UpdateInstaller::Setup& setup) { setup.user += 1; }},
        {"installed by the superuser", [](UpdateInstaller::Setup& setup) { setup.user = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateInstaller::Setup setup = replacing();
        c.change(setup);
        // Goes before view(), as the window takes the service that exists when it is made.
        useInstaller(std::move(setup));
        const auto shown = view(release(QStringLiteral("Notes")));
        shown->show();
        EXPECT_FALSE(shown->installButton()->isVisible());
        EXPECT_FALSE(shown->explanation()->isVisible());
        EXPECT_TRUE(shown->error()->isVisible());
        EXPECT_EQ(shown->error()->text(),
                  QStringLiteral("Quorvant can't replace itself in this folder. Download the update from the website."));
        EXPECT_TRUE(shown->downloadButton()->isVisible());
        installs = 0;
        press(*shown, Qt::Key_Return);
        EXPECT_EQ(installs, 0);
    }
}

TEST_F(UpdateViewTest, EachButtonRunsItsAction)
{
    const auto shown = view(release(QString()));
    shown->installButton()->click();
    shown->skipButton()->click();
    shown->laterButton()->click();
    // The download button is offered only after a failure, while the install button is no longer
    // shown then, so the other three are clicked first.
    enter(State::failed);
    shown->downloadButton()->click();
    // The order is install, skip, later, download; a button wired to another's action would leave
    // one count at 0 and another at 2.
    EXPECT_EQ((std::vector<int>{installs, skips, laters, downloads}), (std::vector<int>{1, 1, 1, 1}));
}

// Adds the look as a parameter to the same fixture, so each test runs once for each scheme.
class UpdateViewRender : public UpdateViewTest, public ::testing::WithParamInterface<Appearance::Scheme> {};

TEST_P(UpdateViewRender, WritesEachState)
{
    const bool dark = GetParam() == Appearance::Scheme::dark;
    const struct {
        const char* name;
        State state;
        QString notes;
    } cases[] = {
        {"ready", State::ready, longNotes},
        {"ready-no-notes", State::ready, QString()},
        {"installing", State::installing, QStringLiteral("Faster switching on two displays.")},
        {"failed", State::failed, QStringLiteral("Faster switching on two displays.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        updates->present(release(QString()));
        ASSERT_TRUE(processEventsUntil([this] { return !updates->installing(); }));
        enter(c.state);
        const auto shown = view(release(c.notes));
        const QImage image = render(*shown, GetParam());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), UpdateView::width);
        // A point near the corner, away from the contents, shows the window's own background.
        EXPECT_EQ(image.pixelColor(2, 2), Appearance::palette(GetParam()).color(QPalette::Window));
        // State and look are both in the name, as in update-window-ready-dark.png, so the two runs
        // don't overwrite each other's pictures.
        const QString path = QDir(artefactsDir())
                                 .filePath(QStringLiteral("update-window-%1-%2.png")
                                               .arg(QLatin1String(c.name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        // Without notes there is no card, as in the second case.
        if (shown->notesCard()) {
            // The card's face is lavender in either look.
            const QPoint inside = shown->notesCard()->mapTo(shown.get(), QPoint(shown->notesCard()->width() / 2, 6));
            const QColor face = image.pixelColor(inside);
            const QColor lavender = Brand::opaqueLavender(Appearance::palette(GetParam()));
            // The differences of the three channels are added up: 1 in each still passes, 4 in a
            // single one doesn't.
            EXPECT_LE(std::abs(face.red() - lavender.red()) + std::abs(face.green() - lavender.green())
                          + std::abs(face.blue() - lavender.blue()),
                      3)
                << face.name().toStdString() << " is no " << lavender.name().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, UpdateViewRender, ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark),
                         schemeName);

} // namespace
