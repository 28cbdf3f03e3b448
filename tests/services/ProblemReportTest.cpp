// The failure counter, the report's parts and its sending, against a scripted report service on
// 127.0.0.1.

#include "services/ProblemReport.h"

#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "shell/Translations.h"

#include "support/TestApplication.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Answer = TestHttpServer::Answer;
using Kind = ProblemReport::Outcome::Kind;

// The preference that holds the time of the last offer. The tests read it to see whether an offer
// was counted and write it to stage an earlier one.
const QString offeredAtKey = QStringLiteral("reportOfferedAt");
// Handed out by the `machineID` source and expected unchanged in the posted body.
const QString machineId = QStringLiteral("ca407a07d32b0dcf9d2828d1de5e68536a6017b9778b2bbfbfa9e44601570596");

// Builds the service on a clock the test sets, preferences in a temporary file and an HTTP server
// of its own. Offers land in `offers`, and `servers` and `facts` can be changed at any point in a
// test because the service asks for them through callbacks.
class ProblemReportTest : public ::testing::Test {
protected:
    // Runs after all members are initialised, which `makeReport` needs: it hands the clock, the
    // preferences and the network to the service.
    ProblemReportTest() { report = makeReport(); }

    // Without an argument the service uses the fixture's preferences. Passing another object
    // stands for a new launch that has loaded the file afresh.
    std::unique_ptr<ProblemReport> makeReport(Preferences* stored = nullptr)
    {
        ProblemReport::Sources sources;
        // The callback reads the member when it is called, so facts set after construction still
        // reach the report.
        sources.facts = [this] { return facts; };
        sources.logFile = dir.filePath(QStringLiteral("hotkeys.log"));
        sources.serverText = [this] { return servers; };
        sources.version = [] { return QStringLiteral("1.2.3"); };
        sources.os = [] { return QStringLiteral("Debian GNU/Linux 12 (bookworm)"); };
        sources.machineID = [] { return machineId; };
        // How long a reply may stay silent. It is short so that the stalled case costs a fraction
        // of a second per send.
        sources.timeout = 400ms;
        // The limit for a whole transfer, however steadily bytes arrive. The trickling reply of
        // about 70 bytes at 100 ms each would need some 7 seconds, so it is cut off at 2.
        sources.deadline = 2000ms;
        auto made = std::make_unique<ProblemReport>(clock, stored ? *stored : preferences, network, sources);
        made->setPresenter([this](const QString& note) { offers.push_back(note); });
        return made;
    }

    // Moves the clock to `offset` after the start and reports a failure there.
    void failAt(milliseconds offset, const QString& what = QStringLiteral("Left half"))
    {
        // Offsets count from `start`, not from the previous failure, so a list such as 0, 50, 130
        // can be read as points in time.
        clock.setNow(start.addMSecs(offset.count()));
        report->shortcutFailed(what);
    }

    static milliseconds seconds(qint64 value) { return milliseconds{value * 1000}; }

    // Sends one report and waits for its outcome.
    ProblemReport::Outcome send(const QString& note = QStringLiteral("It broke"),
                                const QString& contact = QStringLiteral("@ana"))
    {
        std::optional<ProblemReport::Outcome> outcome;
        report->send(note, contact, report->attachments(), [&outcome](const ProblemReport::Outcome& result) { outcome = result; });
        // The callback must not run inside `send`: a caller may still be setting up its own state
        // when the call returns.
        EXPECT_FALSE(outcome.has_value()) << "reported in a later turn";
        EXPECT_TRUE(processEventsUntil([&outcome] { return outcome.has_value(); }));
        // If no outcome came, the text "(none)" keeps the result from equalling the plain failure
        // that some tests expect.
        return outcome.value_or(ProblemReport::Outcome{Kind::failed, QStringLiteral("(none)")});
    }

    // Declared first so that the application object exists before the network members are built
    // and outlives them.
    ApplicationFirst application;
    const QDateTime start{QDate(2026, 3, 2), QTime(8, 0), Qt::UTC};
    FakeClock clock{start};
    QTemporaryDir dir;
    // Has to follow `dir`, from which its path is taken.
    Preferences preferences{dir.filePath(QStringLiteral("preferences.json"))};
    QNetworkAccessManager network;
    TestHttpServer server;
    // Base addresses separated by spaces, tried in order. Empty means that none is configured.
    QString servers;
    ReportDetails::Facts facts;
    // Declared after the clock, the preferences and the network it was given, so it is destroyed
    // before them.
    std::unique_ptr<ProblemReport> report;
    std::vector<QString> offers;
};

TEST_F(ProblemReportTest, ThreeFailuresWithinTwoMinutesOfferTheReport)
{
    // An offer needs three failures less than 120 seconds old. With 0, 50 and 130, the first is
    // 130 seconds old at the third and drops out, leaving two; one more at 140 makes three again
    // with 50 and 130. In the last case the offer at 2 empties the list, and the three failures at
    // 3, 4 and 5 are held back because it is the same day.
    const struct {
        const char* what;
        std::vector<milliseconds> failures;
        size_t offers;
    } cases[] = {
        {"two failures", {seconds(0), seconds(10)}, 0},
        {"three in a row", {seconds(0), seconds(10), seconds(20)}, 1},
        {"the first aged out", {seconds(0), seconds(50), seconds(130)}, 0},
        {"a fourth makes three again", {seconds(0), seconds(50), seconds(130), seconds(140)}, 1},
        {"exactly 120 seconds old is dropped", {seconds(0), seconds(1), seconds(120)}, 0},
        {"just under 120 seconds still counts", {seconds(0), seconds(1), milliseconds{119'999}}, 1},
        {"a second burst the same day", {seconds(0), seconds(1), seconds(2), seconds(3), seconds(4), seconds(5)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts as if nothing had ever been offered. Without this, the stored time of
        // an earlier case would hold back the offers of the later ones.
        preferences.remove(offeredAtKey);
        // A new service starts with an empty failure list, so failures don't carry over from the
        // case before.
        report = makeReport();
        offers.clear();

        for (const milliseconds at : c.failures)
            failAt(at);

        EXPECT_EQ(offers.size(), c.offers);
        // The time is stored exactly when an offer was made; failures below the threshold leave no
        // trace in the preferences.
        EXPECT_EQ(preferences.contains(offeredAtKey), c.offers > 0);
    }
}

TEST_F(ProblemReportTest, TheOfferedNoteNamesWhatFailed)
{
    failAt(seconds(0));
    failAt(seconds(1));
    failAt(seconds(2), QStringLiteral("Left half"));

    ASSERT_EQ(offers.size(), 1U);
    // All three failures bear the same name, and the note gives it once.
    EXPECT_EQ(offers[0], QStringLiteral("Shortcuts didn't work several times in a row (Left half)."));
    // The stored time is that of the third failure, the one that triggered the offer.
    EXPECT_EQ(preferences.date(offeredAtKey), start.addSecs(2));

    // From here to the end of the test, notes are built with the Indonesian texts.
    const Translations indonesian(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    ASSERT_TRUE(indonesian.isInstalled());
    // Two days on, the offer above no longer holds back the next one.
    clock.setNow(start.addDays(2));
    // The clock stands still during the loop: three failures at the same instant count as three.
    for (int k = 0; k < 3; ++k)
        report->shortcutFailed(QStringLiteral("beralih mode"));
    ASSERT_EQ(offers.size(), 2U);
    EXPECT_EQ(offers[1], QStringLiteral("Pintasan gagal beberapa kali berturut-turut (beralih mode)."));
}

TEST_F(ProblemReportTest, OffersAtMostOncePerDayAndStillEmptiesTheListWhenHeldBack)
{
    failAt(seconds(0));
    failAt(seconds(1));
    failAt(seconds(2));
    ASSERT_EQ(offers.size(), 1U);
    // The day is counted from here, 2 seconds after `start`, which is why the offsets below are
    // written as 2 plus a number of seconds.
    const QDateTime firstOffer = start.addSecs(2);

    // The third failure lands 86,399 seconds after the offer: held back, list emptied.
    failAt(seconds(2 + 86'397));
    failAt(seconds(2 + 86'398));
    failAt(seconds(2 + 86'399));
    EXPECT_EQ(offers.size(), 1U);
    // An offer that is held back must not move the stored time. Otherwise steady failures could
    // push the next offer away again and again.
    EXPECT_EQ(preferences.date(offeredAtKey), firstOffer);

    // Had the list kept those failures, this one alone would make three.
    failAt(seconds(2 + 86'400));
    EXPECT_EQ(offers.size(), 1U);

    // With the failure at 86,400 seconds after the first offer, these two make three. The day is
    // over by then, so the offer comes with the second of them.
    failAt(seconds(2 + 86'401));
    failAt(seconds(2 + 86'402));
    EXPECT_EQ(offers.size(), 2U);
    EXPECT_EQ(preferences.date(offeredAtKey), start.addSecs(2 + 86'402));
}

// The hold lasts less than a full day: an offer exactly 86,400 seconds old no longer blocks, one
// 3,600 seconds old does. A time in the future blocks as well, as after a clock that was set back.
// A value of another type counts as no stored time.
TEST_F(ProblemReportTest, TheStoredOfferTimeDecidesAcrossLaunches)
{
    const struct {
        const char* what;
        std::function<void(Preferences&)> store;
        bool offers;
    } cases[] = {
        {"never offered", [](Preferences& p) { p.remove(offeredAtKey); }, true},
        {"offered exactly a day ago", [this](Preferences& p) { p.setDate(offeredAtKey, start.addSecs(-86'400)); }, true},
        {"offered an hour ago", [this](Preferences& p) { p.setDate(offeredAtKey, start.addSecs(-3600)); }, false},
        {"offered in the future", [this](Preferences& p) { p.setDate(offeredAtKey, start.addDays(3)); }, false},
        {"a text is not a date", [](Preferences& p) { p.setText(offeredAtKey, QStringLiteral("2026-03-02T07:00:00Z")); }, true},
        {"a number is not a date", [this](Preferences& p) { p.setNumber(offeredAtKey, double(start.toSecsSinceEpoch())); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.store(preferences);
        // A new launch: the stored time is read from the file, the failure list starts empty.
        Preferences reloaded(preferences.filePath());
        // Declared after `reloaded`, which it uses, and so destroyed before it at the end of each
        // round.
        const std::unique_ptr<ProblemReport> launched = makeReport(&reloaded);
        offers.clear();

        clock.setNow(start);
        for (int k = 0; k < 3; ++k)
            launched->shortcutFailed(QStringLiteral("switching modes"));

        EXPECT_EQ(offers.size(), c.offers ? 1U : 0U);
        if (c.offers) {
            // The new offer replaces whatever was stored, including a text or a number.
            EXPECT_EQ(reloaded.date(offeredAtKey), start);
        }
    }
}

TEST_F(ProblemReportTest, AnOfferNothingCanShowIsNotUsedUp)
{
    // The report window is connected only later: the first three failures open nothing.
    report->setPresenter({});
    failAt(seconds(0));
    failAt(seconds(1));
    failAt(seconds(2));
    // With no presenter nothing was shown, so no time is stored and the day's offer remains
    // available.
    EXPECT_FALSE(preferences.contains(offeredAtKey));

    report->setPresenter([this](const QString& note) { offers.push_back(note); });
    // The list was still emptied: one more failure alone offers nothing.
    failAt(seconds(3));
    EXPECT_TRUE(offers.empty());

    // The first offer that can be shown is not held back by the one that could not.
    failAt(seconds(4));
    // The failures at 3, 4 and 5 seconds are the three that count; those at 0, 1 and 2 went when
    // the list was emptied.
    failAt(seconds(5));
    EXPECT_EQ(offers.size(), 1U);
    EXPECT_EQ(preferences.date(offeredAtKey), start.addSecs(5));
}

// Two base addresses: the first answers as the case says, the second accepts everything.
TEST_F(ProblemReportTest, EachReplyGivesItsOutcomeAndOnlyAUsableOneEndsTheWalk)
{
    // Its id "second" shows in the outcome that the report was taken by the second address and not
    // by the first.
    const Answer accepted{.body = R"({"ok": true, "id": "second"})"};
    const ProblemReport::Outcome fromSecond{Kind::sent, QStringLiteral("second")};
    // A 2xx status with a JSON object whose `ok` is the boolean true ends the walk as sent, with
    // an empty id if there is none or it is no text. The rate limit ends it too, without asking
    // the next address. The other answers, and silence, lead on to the second address.
    const struct {
        const char* what;
        std::optional<Answer> first; // none: nothing listens there
        ProblemReport::Outcome outcome;
        // Whether the first answer was unusable, so that the walk went on.
        bool secondAsked;
    } cases[] = {
        {"ok with an id", Answer{.body = R"({"ok": true, "id": "R-1742"})"}, {Kind::sent, QStringLiteral("R-1742")}, false},
        {"an id that is no text", Answer{.body = R"({"ok": true, "id": 1742})"}, {Kind::sent, QString()}, false},
        {"no id", Answer{.body = R"({"ok": true})"}, {Kind::sent, QString()}, false},
        {"status 201 with ok true", Answer{.status = 201, .body = R"({"ok": true, "id": "R-9"})"}, {Kind::sent, QStringLiteral("R-9")}, false},
        {"status 500 with ok true", Answer{.status = 500, .body = R"({"ok": true, "id": "R-9"})"}, fromSecond, true},
        {"status 404 with ok true", Answer{.status = 404, .body = R"({"ok": true, "id": "R-9"})"}, fromSecond, true},
        {"ok as a text is not true", Answer{.body = R"({"ok": "true", "id": "R-2"})"}, fromSecond, true},
        {"an HTML page", Answer{.body = "<html><body>Report received</body></html>"}, fromSecond, true},
        {"rate limited", Answer{.status = 429, .body = R"({"ok": false, "error": "rate_limited"})"}, {Kind::rateLimited, QString()}, false},
        {"another error", Answer{.body = R"({"ok": false, "error": "bad_request"})"}, fromSecond, true},
        {"an empty body", Answer{.body = ""}, fromSecond, true},
        {"a JSON array", Answer{.body = R"([{"ok": true}])"}, fromSecond, true},
        {"a reply past its size limit", Answer{.generatedBytes = 2 * 1024 * 1024}, fromSecond, true},
        {"a stalled reply", Answer{.stall = true}, fromSecond, true},
        // A byte every 100 ms never falls silent for the time-out; only the deadline ends it.
        {"a reply that trickles past its deadline",
         Answer{.body = R"({"ok": true, "id": "R-5", "padding": "................................"})", .trickleMs = 100},
         fromSecond, true},
        {"a refused connection", std::nullopt, fromSecond, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case, so the request counts below start at zero.
        TestHttpServer service;
        QString first;
        if (c.first) {
            service.answer(QStringLiteral("/first/report"), *c.first);
            first = service.url(QStringLiteral("/first")).toString();
        } else {
            // Listening for a moment obtains a free port from the system. The server closes at the
            // end of this block, and a connection to that port is then refused.
            QTcpServer closed;
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
            first = QStringLiteral("http://127.0.0.1:%1/first").arg(closed.serverPort());
        }
        service.answer(QStringLiteral("/second/report"), accepted);
        servers = first + QLatin1Char(' ') + service.url(QStringLiteral("/second")).toString();

        EXPECT_EQ(send(), c.outcome);
        // Each address is asked once at most, with no second try after a failure. These counts are
        // taken before the send below, which asks the first address again.
        EXPECT_EQ(service.requestsFor(QStringLiteral("/first/report")).size(), c.first ? 1 : 0);
        EXPECT_EQ(service.requestsFor(QStringLiteral("/second/report")).size(), c.secondAsked ? 1 : 0);

        // Alone, an address that gives no usable answer fails the report.
        servers = first;
        // With no second address to fall back on, the cases that moved on now end as failed; the
        // others keep their kind.
        EXPECT_EQ(send().kind, c.secondAsked ? Kind::failed : c.outcome.kind);
    }
}

TEST_F(ProblemReportTest, WithoutAnAddressTheReportFailsWithoutAnyRequest)
{
    // This server would accept a report, so the absence of requests shows that the addresses were
    // turned down before anything was sent.
    server.answer(QStringLiteral("/report"), {.body = R"({"ok": true})"});
    // No address at all, then plain http to another machine and a scheme other than http, then a
    // host name that merely begins with 127.0.0.1. The last one would get through if the loopback
    // check compared just the start of the host.
    for (const QString& configured : {QString(), QStringLiteral("http://192.168.1.2/ ftp://127.0.0.1/"),
                                      server.url(QString()).toString().replace(QLatin1String("127.0.0.1"),
                                                                               QLatin1String("127.0.0.1.example.net"))}) {
        SCOPED_TRACE(configured.toStdString());
        servers = configured;
        EXPECT_EQ(send(), (ProblemReport::Outcome{Kind::failed, QString()}));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ProblemReportTest, TheRequestPostsSevenTextsToReportUnderTheBaseAddress)
{
    server.answer(QStringLiteral("/api/report"), {.body = R"({"ok": true, "id": "7"})"});
    ASSERT_TRUE(TestFiles::writeAll(dir.filePath(QStringLiteral("hotkeys.log")), "2026-03-02 08:00:00 +0000 pressed id 1\n"));
    // Set after the service was built; the line "Modes: 2" further down shows that facts are
    // gathered at the time of sending.
    facts.modeCount = 2;
    // A base address with or without its final slash has to lead to the same path, not to
    // `/api//report`.
    for (const QString& base : {QStringLiteral("/api"), QStringLiteral("/api/")}) {
        SCOPED_TRACE(base.toStdString());
        servers = server.url(base).toString();
        // The contact is left empty here and must still be sent, as an empty text, not left out.
        EXPECT_EQ(send(QStringLiteral("Snap does nothing"), QString()).kind, Kind::sent);
    }

    const QList<TestHttpServer::Request> requests = server.requestsFor(QStringLiteral("/api/report"));
    ASSERT_EQ(requests.size(), 2);
    for (const TestHttpServer::Request& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.headers.value("content-type"), "application/json");
        // Line breaks inside the log and the details are escaped in JSON, so a raw one could come
        // only from indented output.
        EXPECT_FALSE(request.body.contains('\n')) << "compact JSON";
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // The exact count also catches a member that is sent without being listed below.
        ASSERT_EQ(body.size(), 7) << request.body.toStdString();
        for (auto member = body.begin(); member != body.end(); ++member)
            EXPECT_TRUE(member.value().isString()) << member.key().toStdString();
        EXPECT_EQ(body.value(QLatin1String("machineId")).toString(), machineId);
        EXPECT_EQ(body.value(QLatin1String("version")).toString(), QStringLiteral("1.2.3"));
        EXPECT_EQ(body.value(QLatin1String("os")).toString(), QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
        EXPECT_EQ(body.value(QLatin1String("note")).toString(), QStringLiteral("Snap does nothing"));
        EXPECT_EQ(body.value(QLatin1String("contact")).toString(), QString());
        // The facts have not changed since the send, so building the details again gives the same
        // text.
        EXPECT_EQ(body.value(QLatin1String("details")).toString(), report->details());
        EXPECT_TRUE(body.value(QLatin1String("details")).toString().contains(QStringLiteral("\nModes: 2\n")));
        EXPECT_EQ(body.value(QLatin1String("log")).toString(), QStringLiteral("2026-03-02 08:00:00 +0000 pressed id 1\n"));
    }

    // A base address without a path gets `/report`. In the one below, the path grows in front of
    // the query, which stays as it was.
    EXPECT_EQ(ProblemReport::reportAddress(QUrl(QStringLiteral("https://reports.example"))),
              QUrl(QStringLiteral("https://reports.example/report")));
    EXPECT_EQ(ProblemReport::reportAddress(QUrl(QStringLiteral("https://reports.example/v1/?key=1"))),
              QUrl(QStringLiteral("https://reports.example/v1/report?key=1")));
}

TEST_F(ProblemReportTest, ASendInFlightEndsQuietlyWithItsService)
{
    // The 200 ms delay leaves time to destroy the service between the arrival of the request and
    // its answer.
    server.answer(QStringLiteral("/report"), {.body = R"({"ok": true})", .delayMs = 200});
    servers = server.url(QString()).toString();
    bool called = false;
    report->send(QString(), QString(), {}, [&called](const ProblemReport::Outcome&) { called = true; });
    // Waits until the server has the request, so the service is destroyed with a transfer truly
    // under way.
    ASSERT_TRUE(processEventsUntil([this] { return !server.requests().isEmpty(); }));
    report.reset();
    // The condition is never met, so the event loop runs for the full 600 ms. That is longer than
    // the answer's 200 ms delay and the 400 ms time-out, either of which could otherwise still
    // trigger the callback.
    processEventsUntil([] { return false; }, 600);
    EXPECT_FALSE(called);
}

TEST(ReportDetails, FiveLinesAboutTheComputerAndTheSettings)
{
    // Parts that are unknown drop out together with their separator: without a model the line
    // starts with the screens, without screens it ends after the model. Sizes are cut, not
    // rounded, so 1440.75×900.5 becomes 1440×900. Of several languages the first is named, and
    // with none a question mark stands in.
    const struct {
        const char* what;
        ReportDetails::Facts facts;
        QString text;
    } cases[] = {
        {"nothing known",
         {},
         QStringLiteral("Computer:\nWindow control: OFF\nShortcut keys: ⌃⌥ · snap on\nModes: 0\nLanguage: ?")},
        {"two screens, fractions cut off",
         {QStringLiteral("ThinkPad X1"), {QSizeF(1920, 1080), QSizeF(1440.75, 900.5)}, true, ShortcutModifier::ctrlOpt, true, 3, {QStringLiteral("id-ID"), QStringLiteral("en-US")}},
         QStringLiteral("Computer: ThinkPad X1 · 1920×1080, 1440×900\nWindow control: on\nShortcut keys: ⌃⌥ · snap on\n"
                        "Modes: 3\nLanguage: id-ID")},
        {"the other modifier set, snapping off",
         {QString(), {QSizeF(1280, 800)}, false, ShortcutModifier::ctrlOptCmd, false, 12, {QStringLiteral("en")}},
         QStringLiteral("Computer: 1280×800\nWindow control: OFF\nShortcut keys: ⌃⌥Super · snap off\nModes: 12\nLanguage: en")},
        {"a model and no screen",
         {QStringLiteral("ThinkPad X1"), {}, true, ShortcutModifier::ctrlOptShift, true, 1, {QStringLiteral("en")}},
         QStringLiteral("Computer: ThinkPad X1\nWindow control: on\nShortcut keys: ⌃⌥⇧ · snap on\nModes: 1\nLanguage: en")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportDetails::text(c.facts).toStdString(), c.text.toStdString()) << c.what;
}

TEST(ReportDetails, TheLogTailIsTheLastTenThousandCharactersOfValidText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hotkeys.log"));
    EXPECT_EQ(ReportDetails::logTail(path), QString()) << "missing";

    QString text;
    for (int i = 0; text.size() < 25'000; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    // The loop overshoots by part of a line; cutting gives exactly 25,000 characters, 15,000 more
    // than the tail keeps.
    text.truncate(25'000);
    ASSERT_TRUE(TestFiles::writeAll(path, text.toUtf8()));
    // The text is plain ASCII, where one character is one QString unit, so `right` can count them
    // directly. The tail may start in the middle of a line.
    EXPECT_EQ(ReportDetails::logTail(path), text.right(10'000));

    // A character is what a reader sees as one: a flag or a skin-toned hand is one of them.
    const QString flag = QStringLiteral("🇮🇩");
    // Flag and hand are two code points each, and each code point takes two units in a QString:
    // four units for one visible character.
    const QString hand = QStringLiteral("👋🏽");
    QString pictures;
    for (int i = 0; i < 12'000; ++i)
        pictures += (i % 2 ? flag : hand);
    ASSERT_TRUE(TestFiles::writeAll(path, ("head " + pictures).toUtf8()));
    const QString tail = ReportDetails::logTail(path);
    // Flags and hands alternate, so the last 10,000 characters are 5,000 of each: 5,000 × (4 + 4)
    // = 40,000 units, or 80,000 bytes in the file. Counting units or code points instead would
    // return too little.
    EXPECT_EQ(tail, pictures.right(5'000 * (flag.size() + hand.size())));

    ASSERT_TRUE(TestFiles::writeAll(path, "short\n"));
    // A log shorter than the limit comes back whole, final line break included.
    EXPECT_EQ(ReportDetails::logTail(path), QStringLiteral("short\n"));
    ASSERT_TRUE(TestFiles::writeAll(path, "valid start \xff\xfe then bytes that are no UTF-8\n"));
    // The bytes 0xFF and 0xFE don't occur in UTF-8. One such place makes the whole log count as
    // unreadable; neither the valid start nor replacement characters are returned.
    EXPECT_EQ(ReportDetails::logTail(path), QString());
    EXPECT_EQ(ReportDetails::logTail(dir.path()), QString()) << "a folder";
}

} // namespace
