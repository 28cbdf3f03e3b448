// The About page on an update service whose feed is a scripted server on 127.0.0.1.

#include "settings/AboutTab.h"

#include "platform/Bundle.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "services/UpdateInstaller.h"
#include "services/Updates.h"
#include "support/Renders.h"
#include "support/TestApplication.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "ui/NBButton.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The scripted answer is registered under this path and the feed address is built from it, so the
// two can't drift apart.
const QString feedPath = QStringLiteral("/feed.json");

class AboutTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp makes GoogleTest skip the test's body, so no test goes on
        // without its bundle or its service.
        ASSERT_TRUE(home.isValid());
        // The help entry is a number on purpose: one test checks that a value of the wrong type
        // reads as no address. The pages don't depend on it, since page() is handed its help
        // address directly.
        ASSERT_TRUE(TestFiles::writeAll(bundlePath() + QStringLiteral("/Info.json"), R"({"CFBundleIdentifier": "quorvant", "CFBundleShortVersionString": "1.4.2", "QuorvantHelpURL": 42})"));
        Updates::Sources sources;
        // The sources capture the fixture and read its members when called, not now. That is why a
        // test can set feed or withBundle after SetUp and still change what the service sees.
        sources.feedText = [this] { return feed; };
        sources.runningBundle = [this]() -> std::optional<Bundle> {
            if (!withBundle)
                return std::nullopt;
            return Bundle(bundlePath());
        };
        sources.preferredLanguages = [] { return QStringList{QStringLiteral("en")}; };
        // The feed's own time-out: a test's feed answers late on a busy machine, and a time-out
        // near its delay would fail a check that is only slow.
        updates = std::make_unique<Updates>(network, preferences, clock, installer, sources, [] {});
    }

    QString bundlePath() const { return home.filePath(QStringLiteral("Quorvant.app")); }

    std::unique_ptr<AboutTab> page(const QString& help = QString())
    {
        // The callbacks only count and record, so pressing a link opens no browser. They point
        // back into the fixture, so a page must not outlive it; the tests keep theirs in local
        // variables.
        return std::make_unique<AboutTab>(AboutTab::Sources{*updates, help, [this] { ++reports; },
                                                            [this](const QUrl& url) { opened.append(url); }});
    }

    static QStringList titles(const AboutTab& tab)
    {
        QStringList result;
        for (const QPushButton* link : tab.links())
            result.append(link->text());
        return result;
    }

    // Members are built from the top down and destroyed in reverse, so the order matters. The
    // application has to exist before the network manager and the server, home before the
    // preferences file named inside it, and updates comes after all that it is given by reference,
    // so it goes first.
    ApplicationFirst application;
    QTemporaryDir home;
    Preferences preferences{home.filePath(QStringLiteral("preferences.json"))};
    FakeClock clock;
    QNetworkAccessManager network;
    UpdateInstaller installer{network, UpdateInstaller::Setup{}};
    TestHttpServer server;
    QString feed;
    bool withBundle = true;
    std::unique_ptr<Updates> updates;
    int reports = 0;
    QList<QUrl> opened;
};

// Each case builds a page with one help address, then presses all its links in order. The titles
// show whether the Help link is there, and the opened addresses show that each link leads to the
// right place.
TEST_F(AboutTabTest, OnlyASecureHelpAddressGetsItsLinkBeforeTikTok)
{
    const struct {
        const char* what;
        QString address;
        bool shown;
    } cases[] = {
        {"none", QString(), false},
        {"plain http", QStringLiteral("http://quorvant.example/help/"), false},
        {"the scheme in capitals", QStringLiteral("HTTPS://quorvant.example/help/"), false},
        {"no host", QStringLiteral("https://"), false},
        {"not an address", QStringLiteral("https://exa mple.com/help"), false},
        {"a secure address", QStringLiteral("https://quorvant.example/help/"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto tab = page(c.address);
        const QStringList expected = c.shown ? QStringList{QStringLiteral("Help"), QStringLiteral("TikTok")}
                                             : QStringList{QStringLiteral("TikTok")};
        EXPECT_EQ(titles(*tab), expected);
        // The list belongs to the fixture and would otherwise still hold the addresses opened by
        // the case before.
        opened.clear();
        for (QPushButton* link : tab->links())
            link->click();
        QList<QUrl> expectedOpened;
        if (c.shown)
            expectedOpened.append(QUrl(c.address));
        // The maker's page is expected last because its link follows Help. With the secure address
        // the list holds two entries, in every other case just this one.
        expectedOpened.append(QUrl(AboutTab::makerPage()));
        EXPECT_EQ(opened, expectedOpened);
    }
    // A help address of another type in Info.json is no address.
    EXPECT_EQ(Bundle(bundlePath()).helpURL(), QString());
    // The page's built-in address has to pass the link check as well.
    EXPECT_TRUE(AboutTab::linkAddress(AboutTab::makerPage()).has_value());
}

TEST_F(AboutTabTest, ShowsTheVersionAndOpensAnEmptyReport)
{
    const auto tab = page();
    EXPECT_EQ(tab->versionLabel()->text(), QStringLiteral("Version 1.4.2"));
    EXPECT_EQ(tab->versionLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(tab->footer()->text(), QStringLiteral("Made in Indonesia · Your modes stay on this computer."));
    EXPECT_EQ(tab->reportButton()->text(), QStringLiteral("Report a problem…"));
    tab->reportButton()->click();
    EXPECT_EQ(reports, 1);

    // The version is taken from the bundle when there is one, so a new page is built after the
    // switch. The expected text joins two literals at compile time, which needs QUORVANT_VERSION
    // to be a string literal.
    withBundle = false;
    // Run from the build tree: the version the program was built as.
    EXPECT_EQ(page()->versionLabel()->text(), QStringLiteral("Version " QUORVANT_VERSION));
}

TEST_F(AboutTabTest, TheCheckButtonWaitsForTheCheckAndTheStatusShowsBelowIt)
{
    // The delay holds the check open long enough to look at the button in its busy state. The
    // offered version equals the bundle's 1.4.2, so the outcome is "up to date" and not an update.
    server.answer(feedPath, {.body = R"({"version": "1.4.2", "url": "/Quorvant.zip"})", .delayMs = 300});
    feed = server.url(feedPath).toString();
    const auto tab = page();
    EXPECT_EQ(tab->checkButton()->text(), QStringLiteral("Check for updates"));
    // There is no label at all before the first check, so callers have to test the pointer.
    EXPECT_EQ(tab->statusLabel(), nullptr);

    tab->checkButton()->click();
    EXPECT_EQ(tab->checkButton()->text(), QStringLiteral("Checking…"));
    EXPECT_FALSE(tab->checkButton()->isEnabled());
    tab->checkButton()->click(); // a disabled button takes no press
    // The reply is only handled while the event loop runs, so nothing can finish between the press
    // and this wait.
    ASSERT_TRUE(processEventsUntil([this] { return !updates->checking(); }));
    // One request for two presses shows that the second one started nothing.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(tab->checkButton()->text(), QStringLiteral("Check for updates"));
    EXPECT_TRUE(tab->checkButton()->isEnabled());
    ASSERT_NE(tab->statusLabel(), nullptr);
    EXPECT_EQ(tab->statusLabel()->text(), QStringLiteral("You're up to date (version 1.4.2)."));

    // A long message wraps within its width, centred.
    feed.clear();
    // With an empty feed text the message is there as soon as the click returns, so this part
    // waits for no events.
    tab->checkButton()->click();
    ASSERT_NE(tab->statusLabel(), nullptr);
    EXPECT_EQ(tab->statusLabel()->text(), QStringLiteral("Update checks aren't set up in this build yet."));
    EXPECT_TRUE(tab->statusLabel()->wordWrap());
    EXPECT_EQ(tab->statusLabel()->width(), AboutTab::statusWidth);
    EXPECT_TRUE(tab->statusLabel()->alignment().testFlag(Qt::AlignHCenter));
}

// A check started from the keyboard: the focus stays with the button, never passing to a link,
// and nothing on the page moves when the status shows, whether it takes one line or two.
TEST_F(AboutTabTest, ACheckKeepsTheFocusOnItsButtonAndMovesNothing)
{
    // The two answers give messages of different length, one line and two, to show that the page
    // keeps room for either.
    const struct {
        const char* what;
        TestHttpServer::Answer answer;
        int lines;
    } cases[] = {
        {"up to date", {.body = R"({"version": "1.4.2", "url": "/Quorvant.zip"})", .delayMs = 200}, 1},
        {"failed", {.status = 500, .delayMs = 200}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.answer(feedPath, c.answer);
        feed = server.url(feedPath).toString();
        const auto tab = page(QStringLiteral("https://quorvant.example/help/"));
        tab->setFixedSize(580, 520);
        // The page has to be shown and its events handled before positions are read, or the layout
        // would not have placed its parts yet.
        tab->show();
        QApplication::processEvents();
        // Positions are taken relative to the page, so a shift of any container in between is
        // noticed too.
        const auto where = [&tab](const QWidget* part) { return part->mapTo(tab.get(), QPoint(0, 0)); };
        const QPoint button = where(tab->checkButton());
        const QPoint link = where(tab->links().constLast());
        tab->checkButton()->setFocus(Qt::TabFocusReason);
        // QWidget::focusWidget() gives the child that last took the focus within the page, so this
        // holds even when the window isn't the active one.
        ASSERT_EQ(tab->focusWidget(), tab->checkButton());

        tab->checkButton()->click();
        ASSERT_TRUE(updates->checking());
        // Qt hands the focus to the next widget when the focused one is disabled. The button is
        // disabled during a check, so the links are looked at here, while it still runs.
        for (const QPushButton* each : tab->links())
            EXPECT_NE(tab->focusWidget(), each) << each->text().toStdString();
        ASSERT_TRUE(processEventsUntil([this] { return !updates->checking(); }));
        // One more round of events lets the layout settle around the new label before the
        // positions are compared.
        QApplication::processEvents();

        ASSERT_NE(tab->statusLabel(), nullptr);
        const QLabel& status = *tab->statusLabel();
        const QFontMetrics metrics(status.font());
        // The text is measured at the label's width in a rectangle tall enough not to limit it.
        // Height divided by line spacing, in whole numbers, gives the lines: 34 by 17 is 2.
        EXPECT_EQ(metrics.boundingRect(QRect(0, 0, AboutTab::statusWidth, 1000), Qt::TextWordWrap, status.text()).height()
                      / metrics.lineSpacing(),
                  c.lines);
        EXPECT_EQ(tab->focusWidget(), tab->checkButton());
        EXPECT_EQ(where(tab->checkButton()), button);
        EXPECT_EQ(where(tab->links().constLast()), link);
    }
}

class AboutTabRender : public AboutTabTest, public ::testing::WithParamInterface<Appearance::Scheme> {};

// This writes pictures to look at and compares them with nothing. It fails only when a check
// doesn't finish, an image is empty or a file can't be saved.
TEST_P(AboutTabRender, WritesThePageWithAndWithoutAStatus)
{
    // Both passes share one update service, so the page without a status is drawn first, before
    // any check has run.
    for (const bool status : {false, true}) {
        const auto tab = page(QStringLiteral("https://quorvant.example/help/"));
        tab->setFixedSize(580, 520);
        if (status) {
            server.answer(feedPath, {.status = 500});
            feed = server.url(feedPath).toString();
            updates->checkNow();
            ASSERT_TRUE(processEventsUntil([this] { return !updates->checking(); }));
        }
        const QImage image = render(*tab, GetParam());
        ASSERT_FALSE(image.isNull());
        // The status part and the scheme are both in the name, so the four images of the two
        // schemes don't overwrite each other.
        const QString path =
            QDir(artefactsDir())
                .filePath(QStringLiteral("about-page%1-%2.png")
                              .arg(status ? QStringLiteral("-status") : QString(),
                                   QString::fromStdString(schemeName({GetParam(), 0}))));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, AboutTabRender, ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark),
                         schemeName);

} // namespace
