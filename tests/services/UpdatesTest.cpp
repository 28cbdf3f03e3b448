// The update checks against a scripted feed server on 127.0.0.1.

#include "core/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "services/Updates.h"
#include "support/TestApplication.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Answer = TestHttpServer::Answer;

// The path most tests script on the server; setting a new answer for it between two checks changes
// what the next check receives.
const QString feedPath = QStringLiteral("/feed.json");

// Pastes version and url between quotes as they are, so both must be free of quotes, backslashes
// and control characters. The notes are pasted without quotes and must already be JSON, such as
// {"en": "Notes"}; when they are empty the key is left out. feedBody("1.1", "/Q.zip") gives
// {"version": "1.1", "url": "/Q.zip"}.
QByteArray feedBody(const QString& version, const QString& url, const QByteArray& notes = {})
{
    return R"({"version": ")" + version.toUtf8() + R"(", "url": ")" + url.toUtf8() + R"(")"
         + (notes.isEmpty() ? QByteArray() : ", \"notes\": " + notes) + "}";
}

// Runs a real Updates against a local server, with a bundle of version 1.0 in a temporary folder,
// so a feed has to name something above 1.0 to be offered. Tests steer it through feedText,
// languages, clock and the server's answers, and read the result from presented, logged, the
// stored preferences and the status. The members are declared in order of need: updates comes last
// and is therefore destroyed first, while everything it was given by reference still exists.
class UpdatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(home.isValid());
        QDir().mkpath(bundlePath());
        QFile info(bundlePath() + QStringLiteral("/Info.json"));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        // This 1.0 is the version the feeds are compared with, and the one quoted in "You're up to
        // date (version 1.0)."
        info.write(R"({"CFBundleIdentifier": "quorvant", "CFBundleShortVersionString": "1.0"})");
        // Closing writes out what QFile still buffers, so that the bundle's reader finds the whole
        // text.
        info.close();
        feedText = server.url(feedPath).toString();

        // The sources are callbacks that read the fixture's fields when called, not copies made
        // here. That is why a test can assign feedText or languages after SetUp and have the next
        // check use the new value.
        Updates::Sources sources;
        sources.feedText = [this] { return feedText; };
        sources.runningBundle = [this] { return std::optional<Bundle>(Bundle(bundlePath())); };
        sources.preferredLanguages = [this] { return languages; };
        // Long enough that a loaded machine moves some byte in time, short enough for the stalls.
        sources.feedTimeout = 2s;
        // Longer than feedTimeout, so that a silent server runs into the timeout and only an
        // answer that keeps moving slowly lasts until the deadline. The two leave different
        // traces: the deadline is logged, the stall is not.
        sources.feedDeadline = 3s;
        sources.log = [this](const QString& line) { logged.append(line); };
        // The last argument only counts, so a request to quit doesn't end the test process.
        updates = std::make_unique<Updates>(network, preferences, clock, installer, sources, [this] { ++quits; });
        updates->setPresenter([this](const UpdateRelease& release) { presented.append(release); });
    }

    QString bundlePath() const { return home.filePath(QStringLiteral("Quorvant.app")); }

    // Runs one check to its end.
    void checkNow()
    {
        bool done = false;
        updates->checkNow([&done] { done = true; });
        EXPECT_TRUE(updates->checking() || done);
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
        EXPECT_FALSE(updates->checking());
    }
    // The callback is expected even when no check is due, so waiting for it also works for
    // launches that ask nothing.
    void checkAtLaunch()
    {
        bool done = false;
        updates->checkInBackgroundIfDue([&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
    }

    // Reads the preferences themselves rather than asking updates, so it shows what was stored.
    // Empty when no check has stored a date.
    std::optional<QDateTime> lastCheck() const { return PreferenceKeys::updateLastCheck.read(preferences); }

    // Declared first so that it is constructed before the Qt objects below and destroyed after
    // them.
    ApplicationFirst application;
    QTemporaryDir home;
    Preferences preferences{home.filePath(QStringLiteral("preferences.json"))};
    // Moves only when a test advances it, which lets tests compare the stored date with
    // clock.now() for equality after a check that took real time.
    FakeClock clock;
    QNetworkAccessManager network;
    TestHttpServer server;
    // An empty setup names no bundle to replace, so an installation started here fails without
    // downloading.
    UpdateInstaller installer{network, UpdateInstaller::Setup{}};
    QString feedText;
    QStringList languages{QStringLiteral("en-US")};
    int quits = 0;
    // Collects every release handed to the presenter. Tests that run several checks clear it, and
    // logged, before each one they want to judge alone.
    QList<UpdateRelease> presented;
    QStringList logged;
    std::unique_ptr<Updates> updates;
};

TEST_F(UpdatesTest, ANewerReleaseIsPresentedAndTheDateStored)
{
    // The archive is named on another host and with https on purpose. The check keeps its path and
    // puts it on the feed's own scheme, host and port, giving server.url("/Q.zip").
    server.answer(feedPath, {.body = feedBody(QStringLiteral("1.1"), QStringLiteral("https://cdn.example/Q.zip"),
                                              R"({"en": "Faster switching", "id": "Beralih lebih cepat"})")});
    checkNow();
    const UpdateRelease expected{QStringLiteral("1.1"), server.url(QStringLiteral("/Q.zip")),
                                 QStringLiteral("Faster switching")};
    EXPECT_EQ(presented, QList<UpdateRelease>{expected}) << "moved onto the feed's host, which keeps plain http";
    EXPECT_EQ(updates->available(), expected);
    EXPECT_FALSE(updates->status().has_value());
    // The clock stood still during the check, so the date must match exactly.
    EXPECT_EQ(lastCheck(), clock.now());
    const QList<TestHttpServer::Request> requests = server.requestsFor(feedPath);
    // An ASSERT, since the lines below index the list and would read past its end if it were
    // empty.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].headers.value("accept"), "application/json");

    // The same feed is read again with another preferred language: id-ID picks the notes under
    // "id", as en-US picked those under "en" before. The second entry in presented also shows that
    // a manual check presents a release already offered.
    languages = {QStringLiteral("id-ID")};
    checkNow();
    ASSERT_EQ(presented.size(), 2);
    EXPECT_EQ(presented[1].notes, QStringLiteral("Beralih lebih cepat"));
}

TEST_F(UpdatesTest, TheSameOrAnOlderVersionIsUpToDate)
{
    // Versions are compared as numbers, piece by piece, with absent pieces counting as 0: "1"
    // equals 1.0, and so do "1.00" and "0001". Comparing them as text would take "1.00" for
    // something newer than "1.0".
    for (const char* version : {"1.0", "1", "0.9.9", "1.00", "0001"}) {
        SCOPED_TRACE(version);
        server.answer(feedPath, {.body = feedBody(QString::fromUtf8(version), server.url(QStringLiteral("/Q.zip")).toString())});
        // Without this step the date stored by the previous round would already equal clock.now(),
        // and the last expectation would hold even if nothing were stored.
        clock.advance(1s);
        checkNow();
        EXPECT_TRUE(presented.isEmpty());
        EXPECT_FALSE(updates->available().has_value());
        EXPECT_EQ(updates->status(), QStringLiteral("You're up to date (version 1.0)."));
        EXPECT_EQ(lastCheck(), clock.now());
    }
}

// Every bad feed answer makes the check fail: no date, the last offer kept. The status tells an
// answer that came and was refused from a feed that could not be reached, and the log says why
// a feed was refused, or cut off by this side (a redirect elsewhere, the deadline); a connection
// that fails by itself is not logged.
TEST_F(UpdatesTest, BadFeedsFailTheCheckAndChangeNothing)
{
    // A second server on its own port, offering 9.0. If the redirect were followed, it would show
    // both in this server's requests and in a changed offer.
    TestHttpServer elsewhere;
    elsewhere.answer(feedPath, {.body = feedBody(QStringLiteral("9.0"), elsewhere.url(QStringLiteral("/Q.zip")).toString())});
    const QString url = server.url(QStringLiteral("/Q.zip")).toString();
    const QString unreachable =
        QStringLiteral("Couldn't check for updates. Check your internet connection and try again.");
    const QString unreadable = QStringLiteral("Couldn't check for updates. The update information couldn't be read.");
    // Many of the answers carry a good 9.0 release, so that accepting one by mistake would replace
    // the offer. The size limit is met in two ways: 4,000,000 bytes without a length can only be
    // counted as they arrive, while the body announced as 2,000,000 bytes is really tiny, so the
    // announcement alone refuses it. The trickle pauses 100 ms at a time, far below the 2 s
    // timeout, which leaves the 3 s deadline to end it.
    const struct {
        const char* what;
        Answer answer;
        QString status;
        QString logged; // how the log line's reason begins; none: no line
    } cases[] = {
        {"404", {.status = 404, .body = feedBody(QStringLiteral("9.0"), url)}, unreachable, {}},
        {"500", {.status = 500, .body = feedBody(QStringLiteral("9.0"), url)}, unreachable, {}},
        {"not JSON", {.body = "<html>maintenance</html>"}, unreadable, QStringLiteral("the answer is not a JSON object")},
        {"a JSON array", {.body = "[\"9.0\"]"}, unreadable, QStringLiteral("the answer is not a JSON object")},
        {"a numeric version", {.body = R"({"version": 9, "url": "/Q.zip"})"}, unreadable, QStringLiteral("\"version\" is not a text")},
        {"no url", {.body = R"({"version": "9.0"})"}, unreadable, QStringLiteral("\"url\" is not a text")},
        {"an archive address that does not parse", {.body = feedBody(QStringLiteral("9.0"), QStringLiteral("http://[x"))}, unreadable, QStringLiteral("\"url\" is not an address")},
        {"a stall", {.stall = true}, unreachable, {}},
        {"a redirect to another port", {.status = 302, .headers = {{"Location", elsewhere.url(feedPath).toEncoded()}}}, unreachable, QStringLiteral("a redirect to another scheme, host or port (status 302)")},
        // Not far past the limit: once the transfer is cut off, Qt's network thread still reads
        // what a server on this computer goes on sending, and only then starts the next request.
        {"a body past the limit, of no announced size", {.generatedBytes = 4'000'000, .contentLength = false}, unreadable, QStringLiteral("more than 1048576 bytes")},
        {"a body announced too large", {.body = feedBody(QStringLiteral("9.0"), url), .declaredLength = 2'000'000}, unreadable, QStringLiteral("announced 2000000 bytes")},
        {"a body cut short", {.body = feedBody(QStringLiteral("9.0"), url), .stopAfter = 20}, unreachable, {}},
        {"a body that trickles past the deadline", {.body = feedBody(QStringLiteral("9.0"), url), .trickleMs = 100}, unreachable, QStringLiteral("not done in time, after ")},
    };

    // One good check first, so that there is an offer and a date which the failing checks could
    // damage.
    server.answer(feedPath, {.body = feedBody(QStringLiteral("1.5"), url)});
    checkNow();
    ASSERT_TRUE(updates->available().has_value());
    const UpdateRelease offered = *updates->available();
    // Taken before the loop moves the clock. Each case advances it by a second, so a date stored
    // by a failed check would differ from this one.
    const QDateTime checkedAt = clock.now();
    const QString refused = QStringLiteral("update feed ") + server.url(feedPath).toString() + QStringLiteral(" refused: ");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.answer(feedPath, c.answer);
        clock.advance(1s);
        presented.clear();
        logged.clear();
        checkNow();
        EXPECT_EQ(updates->status(), c.status);
        EXPECT_TRUE(presented.isEmpty());
        EXPECT_EQ(updates->available(), offered);
        EXPECT_EQ(lastCheck(), checkedAt);
        if (c.logged.isEmpty()) {
            EXPECT_EQ(logged, QStringList());
        } else {
            EXPECT_EQ(logged.size(), 1) << logged.join(QLatin1Char('|')).toStdString();
            // Only the beginning is compared, because some reasons go on with details that vary
            // from run to run. value(0) gives an empty string for an empty list, so a missing line
            // fails here instead of crashing.
            EXPECT_TRUE(logged.value(0).startsWith(refused + c.logged)) << logged.value(0).toStdString();
        }
    }
    EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the redirect was followed";

    // With several feeds, one that answered with something refused is what the status tells.
    server.answer(QStringLiteral("/garbled"), {.body = "<html>maintenance</html>"});
    server.answer(QStringLiteral("/stalls"), {.stall = true});
    // Both orders are tried, so the result can't depend on which feed failed last: a stall after
    // the garbled answer must not turn the status into "check your internet connection".
    for (const QStringList& paths : {QStringList{QStringLiteral("/garbled"), QStringLiteral("/stalls")},
                                     QStringList{QStringLiteral("/stalls"), QStringLiteral("/garbled")}}) {
        SCOPED_TRACE(paths.join(QLatin1Char(' ')).toStdString());
        feedText = server.url(paths[0]).toString() + QLatin1Char(' ') + server.url(paths[1]).toString();
        checkNow();
        EXPECT_EQ(updates->status(), unreadable);
    }
}

// The update window shows the feed's version and notes as plain text: the version on one
// line, trimmed, of at most 32 characters (a longer one refuses the feed, and the log says
// why), compared piece by piece whatever it holds; the notes of bounded size.
TEST_F(UpdatesTest, TheFeedsTextsAreCheckedBeforeTheyAreShown)
{
    const QString url = server.url(QStringLiteral("/Q.zip")).toString();
    // Far beyond the 65,536 characters (64 * 1024) of notes that are kept, yet below the feed's
    // limit of 1,048,576 bytes, so the feed is accepted and only its notes are cut.
    const QString million(1'000'000, QLatin1Char('x'));
    enum class Outcome {
        shown,
        upToDate,
        refused
    };
    // The length limit applies after the text is made plain: "2.0" followed by 30 invisible
    // characters is 33 long but passes as "2.0", while "2." with 31 zeros stays 33 long and is
    // refused. In a version a line break becomes a space; in notes it stays a line break, with
    // \r\n and U+2028 both turned into a single \n. Markup is left in place as ordinary
    // characters.
    const struct {
        const char* what;
        QString version;
        Outcome outcome;
        QString shownVersion;
        QString notes = {};
        QString shownNotes = {};
    } cases[] = {
        {"a line feed after the version", QStringLiteral("2.0\n"), Outcome::shown, QStringLiteral("2.0")},
        {"a line break inside", QStringLiteral("2.0\r\nReinstall now"), Outcome::shown, QStringLiteral("2.0 Reinstall now")},
        {"invisible and control characters", QStringLiteral(" \u200B2.\u202E0\u0007\t"), Outcome::shown,
         QStringLiteral("2.0")},
        {"a piece that is not a number", QStringLiteral("2.0-beta"), Outcome::shown, QStringLiteral("2.0-beta")},
        {"a sign", QStringLiteral("+3"), Outcome::shown, QStringLiteral("+3")},
        {"an empty piece", QStringLiteral("2..0"), Outcome::shown, QStringLiteral("2..0")},
        {"markup, which counts as 0", QStringLiteral("<b>2.0</b>"), Outcome::upToDate, QString()},
        {"other digits, which count as 0", QStringLiteral("\u0662.\u0660"), Outcome::upToDate, QString()},
        {"an empty version", QString(), Outcome::upToDate, QString()},
        {"32 characters", QStringLiteral("2.") + QString(30, QLatin1Char('0')), Outcome::shown,
         QStringLiteral("2.") + QString(30, QLatin1Char('0'))},
        {"33 characters", QStringLiteral("2.") + QString(31, QLatin1Char('0')), Outcome::refused, QString()},
        {"33 characters, 3 once made plain", QStringLiteral("2.0") + QString(30, QChar(0x200B)), Outcome::shown,
         QStringLiteral("2.0")},
        {"a reversal and an address",
         QStringLiteral("0.2.0 \u202Eevil.exe Critical fix: reinstall from http://evil.example"), Outcome::refused,
         QString()},
        {"notes with reversals, controls and line breaks", QStringLiteral("2.0"), Outcome::shown, QStringLiteral("2.0"),
         QStringLiteral("Fixed \u202E<b>it</b>\u202C\r\nand\u0007 \u2066that\u2069\ttoo\u2028end"),
         QStringLiteral("Fixed <b>it</b>\nand that too\nend")},
        {"a million characters of notes", QStringLiteral("2.0"), Outcome::shown, QStringLiteral("2.0"), million,
         million.left(64 * 1024)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built with QJsonObject because these versions and notes hold control characters and line
        // breaks that need JSON escapes, which feedBody doesn't add.
        const QJsonObject feed{{QStringLiteral("version"), c.version},
                               {QStringLiteral("url"), url},
                               {QStringLiteral("notes"), QJsonObject{{QStringLiteral("en"), c.notes}}}};
        server.answer(feedPath, {.body = QJsonDocument(feed).toJson(QJsonDocument::Compact)});
        presented.clear();
        logged.clear();
        // Read anew for each case, since the shown cases before it replace the offer that a
        // refusal has to leave alone.
        const std::optional<UpdateRelease> offered = updates->available();
        checkNow();
        switch (c.outcome) {
        case Outcome::refused:
            EXPECT_TRUE(presented.isEmpty());
            EXPECT_EQ(updates->available(), offered) << "a refused feed changes nothing";
            EXPECT_EQ(updates->status(),
                      QStringLiteral("Couldn't check for updates. The update information couldn't be read."));
            // Compares the whole list, so a second log line would fail it too. The case that
            // starts with 0.2.0 must also end here: its length refuses it before its low number
            // could make it count as up to date.
            EXPECT_EQ(logged, QStringList{QStringLiteral("update feed ") + server.url(feedPath).toString()
                                          + QStringLiteral(" refused: \"version\" is longer than 32 characters")});
            break;
        case Outcome::upToDate:
            EXPECT_TRUE(presented.isEmpty());
            EXPECT_EQ(updates->status(), QStringLiteral("You're up to date (version 1.0)."));
            EXPECT_TRUE(logged.isEmpty());
            break;
        case Outcome::shown:
            EXPECT_EQ(presented.size(), 1);
            // The EXPECT above doesn't stop the test, so this guards the indexing below. It leaves
            // only the switch, and the remaining cases still run.
            if (presented.isEmpty())
                break;
            EXPECT_EQ(presented[0].version, c.shownVersion);
            EXPECT_EQ(presented[0].notes, c.shownNotes);
            EXPECT_TRUE(logged.isEmpty());
            break;
        }
    }
}

// An answer ends the search, whatever the later feeds hold: /third offers 3.0, but 2.0 from
// /second is presented and /third isn't asked. A feed that stalls or answers 404 passes the turn
// to the next one.
TEST_F(UpdatesTest, FeedsAreTriedInOrderUntilOneAnswers)
{
    const QString url = server.url(QStringLiteral("/Q.zip")).toString();
    server.answer(QStringLiteral("/stalls"), {.stall = true});
    server.answer(QStringLiteral("/missing"), {.status = 404});
    server.answer(QStringLiteral("/second"), {.body = feedBody(QStringLiteral("2.0"), url)});
    server.answer(QStringLiteral("/third"), {.body = feedBody(QStringLiteral("3.0"), url)});
    // Mixes a line feed and spaces as separators, and puts an ftp address in the middle that must
    // be passed over without ending the list.
    feedText = server.url(QStringLiteral("/stalls")).toString() + QLatin1Char('\n')
             + server.url(QStringLiteral("/missing")).toString() + QLatin1Char(' ') + QStringLiteral("ftp://127.0.0.1/x ")
             + server.url(QStringLiteral("/second")).toString() + QLatin1Char(' ')
             + server.url(QStringLiteral("/third")).toString();
    checkNow();
    ASSERT_EQ(presented.size(), 1);
    EXPECT_EQ(presented[0].version, QStringLiteral("2.0"));
    // The server's requests come from all paths in order of arrival, so this comparison covers the
    // order, any repeats and the feeds left out.
    QStringList asked;
    for (const TestHttpServer::Request& request : server.requests())
        asked.append(QString::fromUtf8(request.path));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("/stalls"), QStringLiteral("/missing"), QStringLiteral("/second")}));
}

TEST_F(UpdatesTest, WithoutAFeedNothingIsAskedOrStored)
{
    // The second text has two addresses, but neither counts as a feed: ftp isn't accepted, and
    // plain http is accepted for this computer, as in the other tests, but not for 192.168.0.1.
    for (const QString& text : {QString(), QStringLiteral("ftp://127.0.0.1/feed http://192.168.0.1/feed")}) {
        feedText = text;
        EXPECT_TRUE(updates->feedURLs().isEmpty());
        checkNow();
        EXPECT_EQ(updates->status(), QStringLiteral("Update checks aren't set up in this build yet."));
        checkAtLaunch();
        bool done = false;
        updates->debugCheck([&done](const QString& line) {
            EXPECT_EQ(line, QStringLiteral("failed"));
            done = true;
        });
        // Checked with no event processing in between: without a feed the callback has to run
        // before debugCheck returns.
        EXPECT_TRUE(done);
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(lastCheck().has_value());
    EXPECT_TRUE(presented.isEmpty());
}

// Every answer here is 1.0, so nothing is offered and the number of requests shows whether the
// launch asked. The limit is inclusive: 86,399 seconds after the last check is too early, 86,400
// is due. A date in the future counts as due as well; otherwise a clock once set a year ahead
// would silence the checks for that long.
TEST_F(UpdatesTest, TheLaunchChecksOnceADayAndAlsoWhenTheLastCheckLiesInTheFuture)
{
    server.answer(feedPath, {.body = feedBody(QStringLiteral("1.0"), server.url(QStringLiteral("/Q.zip")).toString())});
    const struct {
        const char* what;
        std::optional<std::chrono::seconds> lastCheckAgo; // none: never checked
        bool asks;
    } cases[] = {
        {"never checked", std::nullopt, true},
        {"an hour ago", 3600s, false},
        {"one second short of a day", 86'399s, false},
        {"a day ago", 86'400s, true},
        {"an hour from now", -3600s, true},
        {"a year from now", -365 * 86'400s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The age is subtracted from now, so a negative one lands in the future: -3600 s becomes
        // addSecs(3600). For "never checked" the key is removed, because a date left in the
        // preferences would decide the case instead.
        if (c.lastCheckAgo)
            PreferenceKeys::updateLastCheck.write(preferences, clock.now().addSecs(-c.lastCheckAgo->count()));
        else
            preferences.remove(PreferenceKeys::updateLastCheck.key);
        // The server keeps the requests of all cases, so only the growth during this launch
        // counts.
        const qsizetype before = server.requests().size();
        checkAtLaunch();
        EXPECT_EQ(server.requests().size() - before, c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(lastCheck(), clock.now());
        }
        EXPECT_FALSE(updates->status().has_value()) << "the launch's check says nothing";
    }
}

// Skipping is remembered by version and affects only the check at launch.
TEST_F(UpdatesTest, ASkippedVersionIsOfferedOnlyOnRequest)
{
    const QString url = server.url(QStringLiteral("/Q.zip")).toString();
    server.answer(feedPath, {.body = feedBody(QStringLiteral("1.2"), url)});
    checkNow();
    ASSERT_EQ(presented.size(), 1);
    updates->skip(presented[0]);
    EXPECT_EQ(PreferenceKeys::updateSkippedVersion.read(preferences), QStringLiteral("1.2"));

    presented.clear();
    // The manual check above has just stored today's date, which would keep the launch from asking
    // at all. With the date gone, the empty presented list is due to the skipped version and not
    // to a check that didn't run.
    preferences.remove(PreferenceKeys::updateLastCheck.key);
    checkAtLaunch();
    EXPECT_TRUE(presented.isEmpty());
    EXPECT_EQ(lastCheck(), clock.now()) << "a skipped release is still an answer";

    checkNow();
    EXPECT_EQ(presented.size(), 1) << "the manual check shows even a skipped release";

    // Another version than the skipped one is offered at launch, even an older one.
    presented.clear();
    // 1.1 is older than the skipped 1.2 but newer than the running 1.0. It is offered because the
    // skip matches that one version, not everything up to it.
    server.answer(feedPath, {.body = feedBody(QStringLiteral("1.1"), url)});
    preferences.remove(PreferenceKeys::updateLastCheck.key);
    checkAtLaunch();
    ASSERT_EQ(presented.size(), 1);
    EXPECT_EQ(presented[0].version, QStringLiteral("1.1"));
}

TEST_F(UpdatesTest, TheSelfTestLineNamesTheOutcome)
{
    // Runs one debugCheck and returns its line. An empty string stands for "not finished", which
    // works because each outcome has a text. The wait uses EXPECT since ASSERT can't be used in a
    // function that returns a value.
    const auto line = [this] {
        QString said;
        updates->debugCheck([&said](const QString& text) { said = text; });
        EXPECT_TRUE(processEventsUntil([&said] { return !said.isEmpty(); }));
        return said;
    };
    const QString url = server.url(QStringLiteral("/Q.zip")).toString();
    server.answer(feedPath, {.body = feedBody(QStringLiteral("2.0"), url, R"({"en": "Notes"})")});
    EXPECT_EQ(line(), QStringLiteral("newer 2.0 -> ") + url + QStringLiteral(" | notes: Notes"));
    server.answer(feedPath, {.body = feedBody(QStringLiteral("1.0"), url)});
    EXPECT_EQ(line(), QStringLiteral("up to date (1.0)"));
    server.answer(feedPath, {.status = 500});
    EXPECT_EQ(line(), QStringLiteral("failed"));
    // Even the newer 2.0 above left no trace: debugCheck reports through its callback, without
    // storing a date or calling the presenter.
    EXPECT_FALSE(lastCheck().has_value());
    EXPECT_TRUE(presented.isEmpty());
}

TEST_F(UpdatesTest, PresentingClearsTheStatusAndTheLastInstallError)
{
    // Made by hand instead of coming from a check, so the install error and the status can be set
    // up one after the other.
    const UpdateRelease release{QStringLiteral("2.0"), server.url(QStringLiteral("/Q.zip")), {}};
    // This installer has no bundle: the installation fails at once.
    updates->install(release);
    EXPECT_TRUE(updates->installing());
    updates->install(release); // while one runs: nothing
    // The failure arrives through the event loop, not inside install, which is why installing()
    // was still true above and the second call found an installation running.
    ASSERT_TRUE(processEventsUntil([this] { return !updates->installing(); }));
    EXPECT_EQ(updates->installError(),
              QStringLiteral("Quorvant can't replace itself in this folder. Download the update from the website."));
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(server.requests().isEmpty());

    // Without a feed, the check leaves a status text behind with no request to the server, giving
    // present something to clear.
    feedText.clear();
    checkNow();
    ASSERT_TRUE(updates->status().has_value());
    int changes = 0;
    QObject::connect(updates.get(), &Updates::changed, [&changes] { ++changes; });
    updates->present(release);
    EXPECT_FALSE(updates->status().has_value());
    EXPECT_FALSE(updates->installError().has_value());
    // At least one signal is required; how many are sent for the cleared texts is left open.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(presented.size(), 1);
}

// A feed on this computer delivers by any of its names, with the archive on the same host.
TEST(UpdatesOnThisComputer, AFeedOnLocalhostNamesAnArchiveThere)
{
    ensureApplication();
    QTemporaryDir home;
    Preferences preferences(home.filePath(QStringLiteral("preferences.json")));
    FakeClock clock;
    QNetworkAccessManager network;
    TestHttpServer server;
    UpdateInstaller installer(network, UpdateInstaller::Setup{});
    const QString port = QString::number(server.port());
    server.answer(feedPath, {.body = feedBody(QStringLiteral("9.0"), QStringLiteral("/Q.zip"))});
    for (const QString& host : {QStringLiteral("localhost"), QStringLiteral("127.0.0.1")}) {
        SCOPED_TRACE(host.toStdString());
        Updates::Sources sources;
        sources.feedText = [&] { return QStringLiteral("http://%1:%2/feed.json").arg(host, port); };
        // No running bundle is known here, and 9.0 must be offered all the same.
        sources.runningBundle = [] { return std::optional<Bundle>(); };
        // A new Updates for each host, so no offer or status carries over from the first round to
        // the second.
        Updates updates(network, preferences, clock, installer, sources, [] {});
        QList<UpdateRelease> presented;
        updates.setPresenter([&presented](const UpdateRelease& release) { presented.append(release); });
        bool done = false;
        updates.checkNow([&done] { done = true; });
        ASSERT_TRUE(processEventsUntil([&done] { return done; }));
        // Prints the status when nothing was presented, as a failed check explains itself there.
        ASSERT_EQ(presented.size(), 1) << updates.status().value_or(QString()).toStdString();
        EXPECT_EQ(presented[0].url, QUrl(QStringLiteral("http://%1:%2/Q.zip").arg(host, port)));
    }
}

} // namespace
