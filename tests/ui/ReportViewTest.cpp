// The problem-report window's content and its model, sending to a scripted report service on
// 127.0.0.1.

#include "core/ShortcutModifier.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "services/ProblemReport.h"
#include "support/InkColumns.h"
#include "support/Renders.h"
#include "support/TestApplication.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "ui/Callout.h"
#include "ui/NBButton.h"
#include "ui/ReportModel.h"
#include "ui/ReportView.h"
#include "ui/SystemColors.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;
using Answer = TestHttpServer::Answer;

// The report number fills %1 through arg(). An accepted reply that carries no number still uses
// this text, with an empty string there, so it then reads "#." after "report number is".
const QString sentMessage = QStringLiteral("Sent. Your report number is #%1. Mention it if you message us on TikTok.");
const QString failedMessage =
    QStringLiteral("Couldn't send the report. Check your internet connection and try again.");
const QString limitedMessage = QStringLiteral("Too many reports from this network. Please try again in an hour.");

// Runs the real window, model and ProblemReport against a local HTTP server. Everything the report
// collects about the computer comes from the sources set up below, so a test steers a report by
// changing a member of the fixture and never depends on the machine it runs on.
class ReportViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The preferences path is built from this directory during member initialisation, before
        // SetUp runs. A fatal failure here ends SetUp and keeps the test body from running.
        ASSERT_TRUE(dir.isValid());
        ProblemReport::Sources sources;
        // The lambda reads modeCount and modifier when it is called, not when it is stored. A test
        // must therefore set them before open() to see them in the window; a change after that may
        // not reach the report.
        sources.facts = [this] {
            ReportDetails::Facts facts;
            facts.model = QStringLiteral("ThinkPad X1");
            facts.screens = {QSizeF(1920, 1080)};
            facts.trusted = true;
            facts.modeCount = modeCount;
            facts.modifier = modifier;
            facts.languages = {QStringLiteral("en-US")};
            return facts;
        };
        sources.logFile = logFile();
        sources.serverText = [this] { return servers; };
        sources.machineID = [] { return QString(64, QLatin1Char('a')); };
        sources.version = [this] { return version; };
        sources.os = [] { return QStringLiteral("Debian GNU/Linux 12 (bookworm)"); };
        // Longer than the 300 ms by which some tests delay an answer, so a delayed reply still
        // arrives as a reply and not as a timeout.
        sources.timeout = 400ms;
        reports = std::make_unique<ProblemReport>(clock, preferences, network, sources);
        // Set after reports has been built, which works because the serverText source returns the
        // member's value at the time of the call. For the same reason a test can change or clear
        // the address between two sends.
        servers = server.url(QStringLiteral("/api")).toString();
    }

    QString logFile() const { return dir.filePath(QStringLiteral("hotkeys.log")); }

    // The view receives the only shared reference to its model, so destroying the view also
    // releases the model. The close handler merely counts, which leaves the view alive after
    // Escape or a click on the close button.
    std::unique_ptr<ReportView> open(const QString& note = QString())
    {
        return std::make_unique<ReportView>(std::make_shared<ReportModel>(note, *reports), [this] { ++closes; });
    }

    // The event is handed straight to the widget and handled before this returns, so the window
    // needs neither focus nor to be on screen.
    static void press(QWidget& widget, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }

    // Clicks "Send report" and waits until the send has ended.
    static void sendAndWait(ReportView& view)
    {
        // The wait relies on sending() being true as soon as the click returns. With a disabled
        // button the click does nothing, and the wait would end at once without any request.
        view.sendButton()->click();
        EXPECT_TRUE(processEventsUntil([&view] { return !view.model().sending(); }));
    }

    // Stands first because members are built in order and destroyed in reverse: the application
    // has to exist before the Qt objects below and outlive them.
    ApplicationFirst application;
    QTemporaryDir dir;
    FakeClock clock;
    // Its initialiser calls dir.filePath(), so it has to stay below dir.
    Preferences preferences{dir.filePath(QStringLiteral("preferences.json"))};
    ShortcutModifier modifier = ShortcutModifier::ctrlOpt;
    QNetworkAccessManager network;
    TestHttpServer server;
    // The text the serverText source gives out. Left empty, a send ends with the failure message
    // and needs no scripted answer.
    QString servers;
    qsizetype modeCount = 3;
    QString version = QStringLiteral("1.2.3");
    // Declared after clock, preferences and network, which it is constructed with, so it is
    // destroyed before them. It is created in SetUp, once its sources are filled in.
    std::unique_ptr<ProblemReport> reports;
    int closes = 0;
};

// Covers both ways of opening, with and without a prepared note, and that what is typed reaches
// the model unaltered.
TEST_F(ReportViewTest, OpensEmptyWithAnExampleInTheKeysInForceOrWithThePreparedNote)
{
    ShortcutModifier::setCurrent(ShortcutModifier::ctrlOptCmd, preferences);
    // This registration is static and would outlast the fixture that owns preferences, so it is
    // taken back right after the window is built. The example is checked after that and still
    // names the registered keys, so its text was settled at the opening.
    ShortcutModifier::useForTexts(&preferences);
    const auto empty = open();
    ShortcutModifier::useForTexts(nullptr);
    EXPECT_TRUE(empty->noteEditor()->toPlainText().isEmpty());
    EXPECT_EQ(empty->notePlaceholder()->text(), QStringLiteral("For example: ⌃⌥Super→ does nothing in Chrome"));
    EXPECT_EQ(empty->contactField()->placeholderText(),
              QStringLiteral("TikTok or WhatsApp, if you'd like an answer (optional)"));
    // The view is never shown in this test, so isVisible() would be false for each child.
    // isHidden() tells whether the widget itself was hidden.
    EXPECT_TRUE(empty->detailsArea()->isHidden());
    EXPECT_TRUE(empty->resultCallout()->isHidden());
    EXPECT_EQ(empty->closeButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(empty->sendButton()->text(), QStringLiteral("Send report"));
    EXPECT_TRUE(empty->sendButton()->isEnabled());

    const QString note = QStringLiteral("Shortcuts didn't work several times in a row (Left half).");
    const auto prepared = open(note);
    EXPECT_EQ(prepared->noteEditor()->toPlainText(), note);
    EXPECT_EQ(prepared->model().note(), note);

    // Typing goes to the model; the editor keeps what was typed, blanks included.
    prepared->noteEditor()->setPlainText(QStringLiteral("  \n "));
    EXPECT_EQ(prepared->model().note(), QStringLiteral("  \n "));
    // Key events with text act like real typing. QLineEdit::setText() would not emit textEdited,
    // so it could miss a handler that listens for edits by the user.
    for (const QChar c : QStringLiteral("@ana ")) {
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(prepared->contactField(), &typed);
    }
    // The trailing blank stays in the model while the user types; trimming is left to the send.
    EXPECT_EQ(prepared->model().contact(), QStringLiteral("@ana "));
}

TEST_F(ReportViewTest, TheDetailsShowEverythingElseThatIsSentAsPlainText)
{
    const auto withoutLog = open();
    withoutLog->disclosure()->click();
    EXPECT_TRUE(withoutLog->model().showDetails());
    EXPECT_FALSE(withoutLog->detailsArea()->isHidden());
    EXPECT_EQ(withoutLog->detailsArea()->height(), ReportView::detailsHeight);
    // The first lines come from the fixture's facts; version, system and machine ID come from
    // sources of their own. The text in parentheses takes the place of the log as long as there is
    // none. Converting to std::string lets a failed comparison print readable text.
    EXPECT_EQ(withoutLog->shownDetails().toStdString(),
              ("Computer: ThinkPad X1 · 1920×1080\nWindow control: on\nShortcut keys: ⌃⌥ · snap on\nModes: 3\n"
               "Language: en-US\nVersion: 1.2.3\nSystem: Debian GNU/Linux 12 (bookworm)\nMachine ID: "
               + QString(64, QLatin1Char('a')) + "\n\n(no shortcut log yet)")
                  .toStdString());
    withoutLog->disclosure()->click();
    EXPECT_TRUE(withoutLog->detailsArea()->isHidden());

    // The log as it was when the window opened.
    ASSERT_TRUE(TestFiles::writeAll(logFile(), "pressed id 1 <b>Kerja</b>\n"));
    const auto view = open();
    // The second line reaches the file after the window has opened. The text expected below ends
    // with the first line, which shows that the log is read at the opening and not when the
    // details are unfolded.
    ASSERT_TRUE(TestFiles::writeAll(logFile(), "pressed id 1 <b>Kerja</b>\npressed id 2\n"));
    // Goes through the model and not the disclosure button, so the area can only appear if the
    // view listens to its model.
    view->model().setShowDetails(true);
    EXPECT_FALSE(view->detailsArea()->isHidden()) << "the view follows its model";
    EXPECT_TRUE(view->detailsArea()->isReadOnly());
    EXPECT_EQ(view->detailsArea()->toHtml().contains(QStringLiteral("<b>Kerja")), false) << "no markup taken";
    // The tags are expected as literal characters, so a log line that looks like markup is shown
    // the way it was written.
    EXPECT_TRUE(view->shownDetails().endsWith(QStringLiteral("\n\npressed id 1 <b>Kerja</b>\n")));
    EXPECT_TRUE(view->detailsArea()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

// Whatever changes between the opening of the window and the send, the report carries what the
// window showed, and nothing else.
TEST_F(ReportViewTest, TheReportSendsExactlyWhatTheWindowShowed)
{
    // Each row opens a window, makes one change behind its back and then sends. The bytes \xff\xfe
    // are not valid UTF-8, so that row would also disturb a send that read the log again.
    const struct {
        const char* what;
        std::optional<QByteArray> logAtOpening; // none: no log yet
        std::function<void()> change;
    } cases[] = {
        {"lines written after the opening", "pressed id 1\n",
         [this] { ASSERT_TRUE(TestFiles::writeAll(logFile(), "pressed id 1\nmode Secret project applied\n")); }},
        {"a log begun after an opening without one", std::nullopt,
         [this] { ASSERT_TRUE(TestFiles::writeAll(logFile(), "mode Secret project applied\n")); }},
        {"the log removed", "pressed id 1\n", [this] { ASSERT_TRUE(QFile::remove(logFile())); }},
        {"the log no longer text", "pressed id 1\n", [this] { ASSERT_TRUE(TestFiles::writeAll(logFile(), "\xff\xfe")); }},
        {"modes added", "pressed id 1\n", [this] { modeCount = 40; }},
        {"another version", "pressed id 1\n", [this] { version = QStringLiteral("2.0"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier rows change these members and the log, so each row starts from the same state.
        // The result of remove() is ignored because there may be no file to remove.
        modeCount = 3;
        version = QStringLiteral("1.2.3");
        QFile::remove(logFile());
        if (c.logAtOpening) {
            ASSERT_TRUE(TestFiles::writeAll(logFile(), *c.logAtOpening));
        }
        const auto view = open();
        // Taken before the change, so the comparison after the send shows that the window's text
        // has not moved either.
        const QString shown = view->shownDetails();
        c.change();

        server.answer(QStringLiteral("/api/report"), {.body = R"({"ok": true})"});
        // The server keeps the requests of all rows, so the row's own request is recognised by the
        // count growing by one.
        const qsizetype before = server.requests().size();
        sendAndWait(*view);
        ASSERT_EQ(server.requests().size(), before + 1);
        const QJsonObject body = QJsonDocument::fromJson(server.requests().last().body).object();
        const QString log = body.value(QLatin1String("log")).toString();
        // Without a log at the opening, the report carries an empty string and not the "(no
        // shortcut log yet)" that the window displays.
        EXPECT_EQ(log, QString::fromUtf8(c.logAtOpening.value_or(QByteArray())));
        EXPECT_EQ(body.value(QLatin1String("details")).toString(), view->model().details());
        // Still 3 in the row that raises modeCount to 40. The details end with the language;
        // version, system and machine ID travel as separate fields although the window shows them
        // in the same text.
        EXPECT_TRUE(view->model().details().endsWith(QStringLiteral("\nModes: 3\nLanguage: en-US")));
        EXPECT_EQ(body.value(QLatin1String("machineId")).toString(), view->model().machineID());
        // The seven are note, contact, details, log, machineId, version and os. A new field fails
        // here until the window shows it and the test knows it.
        EXPECT_EQ(body.size(), 7);
        for (const char* key : {"version", "os"}) {
            const QString value = body.value(QLatin1String(key)).toString();
            EXPECT_FALSE(value.isEmpty()) << key;
            // The colon before and the line break after make the value match as the whole rest of
            // a line, as in "Version: 1.2.3", and not as part of a longer one.
            EXPECT_TRUE(shown.contains(QStringLiteral(": ") + value + QLatin1Char('\n'))) << key << " is shown";
        }
        EXPECT_EQ(body.value(QLatin1String("version")).toString(), QStringLiteral("1.2.3"));
        EXPECT_EQ(view->shownDetails(), shown);
        EXPECT_TRUE(shown.endsWith(log.isEmpty() ? QStringLiteral("(no shortcut log yet)") : log));
    }
}

// The outcome a window shows comes from a server: only a success status with a body that says
// so counts as sent, and the report number is shown as one plain line of bounded length.
TEST_F(ReportViewTest, OnlyASuccessfulReplyIsSentAndItsNumberIsPlainText)
{
    // Building the reply with QJsonDocument escapes the line break and other special characters,
    // so the number arrives exactly as the row gives it.
    auto reply = [](const QString& id) {
        return QJsonDocument(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("id"), id}}).toJson();
    };
    const struct {
        const char* what;
        Answer answer;
        // In the row with a reversal, the direction characters U+202E and U+2069 disappear, the
        // line break becomes one blank and the tags stay as characters. The number of 1,000 sevens
        // is cut to its first 64 characters.
        QString message;
    } cases[] = {
        {"200 saying ok", {.body = reply(QStringLiteral("R-17"))}, sentMessage.arg(QStringLiteral("R-17"))},
        {"201 saying ok", {.status = 201, .body = reply(QStringLiteral("R-18"))}, sentMessage.arg(QStringLiteral("R-18"))},
        {"500 saying ok", {.status = 500, .body = reply(QStringLiteral("R-19"))}, failedMessage},
        {"403 saying ok", {.status = 403, .body = reply(QStringLiteral("R-20"))}, failedMessage},
        {"429 rate limited", {.status = 429, .body = R"({"ok": false, "error": "rate_limited"})"}, limitedMessage},
        {"a number with a reversal, a line break and markup",
         {.body = reply(QStringLiteral("\u202E71-R\n<b>Call +1 555</b>\u2069"))},
         sentMessage.arg(QStringLiteral("71-R <b>Call +1 555</b>"))},
        {"a number of 1,000 characters", {.body = reply(QString(1000, QLatin1Char('7')))}, sentMessage.arg(QString(64, QLatin1Char('7')))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.answer(QStringLiteral("/api/report"), c.answer);
        const auto view = open();
        sendAndWait(*view);
        EXPECT_EQ(view->resultCallout()->text(), c.message);
        // Derived from the expected text: only the success message starts with "Sent.", so the
        // table needs no column of its own for this.
        EXPECT_EQ(view->model().sent(), c.message.startsWith(QStringLiteral("Sent.")));
    }
}

TEST_F(ReportViewTest, ASendShowsItsProgressThenTheOutcome)
{
    // A report number that looks like markup shows as its characters.
    server.answer(QStringLiteral("/api/report"), {.body = R"({"ok": true, "id": "<b>R-17</b>"})", .delayMs = 300});
    const auto view = open();
    view->noteEditor()->setPlainText(QStringLiteral("  \n "));
    view->model().setContact(QStringLiteral(" @ana\n"));
    // The answer is delayed and no event loop runs until the wait below, so the checks in between
    // see the send in progress for certain.
    view->sendButton()->click();
    EXPECT_TRUE(view->model().sending());
    EXPECT_EQ(view->sendButton()->text(), QStringLiteral("Sending…"));
    EXPECT_FALSE(view->sendButton()->isEnabled());
    press(*view, Qt::Key_Escape);
    EXPECT_EQ(closes, 1) << "Escape closes also while sending";
    // Pressed while the send is running; the request count after the wait shows whether it started
    // a second one.
    press(*view, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&view] { return !view->model().sending(); }));

    ASSERT_EQ(server.requests().size(), 1) << "Return sends nothing";
    const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
    EXPECT_EQ(body.value(QLatin1String("note")).toString(), QString()) << "blanks only are sent as nothing";
    EXPECT_EQ(body.value(QLatin1String("contact")).toString(), QStringLiteral("@ana"));
    EXPECT_EQ(view->noteEditor()->toPlainText(), QStringLiteral("  \n ")) << "the editor keeps the blanks";

    EXPECT_TRUE(view->model().sent());
    EXPECT_FALSE(view->resultCallout()->isHidden());
    EXPECT_EQ(view->resultCallout()->text(), sentMessage.arg(QStringLiteral("<b>R-17</b>")));
    const QLabel* message = view->resultCallout()->findChild<QLabel*>();
    ASSERT_NE(message, nullptr);
    // With Qt's automatic text format, a number such as <b>R-17</b> could be taken as rich text
    // and lose its tags.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(view->resultCallout()->symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(view->resultCallout()->tint(), SystemColors::green());
    EXPECT_TRUE(view->sendButton()->isHidden());
    EXPECT_EQ(view->closeButton()->text(), QStringLiteral("Close"));
    view->closeButton()->click();
    // Two, because the Escape during the send was counted as well.
    EXPECT_EQ(closes, 2);
}

TEST_F(ReportViewTest, AFailedOrRefusedSendCanBeTriedAgain)
{
    // One window serves all rows, so each row after the first is a retry following a failure. The
    // accepted row has to stay last: a success hides the send button, and the check at the top of
    // the loop would stop the test.
    const auto view = open(QStringLiteral("Snap does nothing"));
    const struct {
        const char* what;
        QString servers;
        std::optional<Answer> answer;
        QString message;
    } cases[] = {
        {"no address", QString(), std::nullopt, failedMessage},
        {"rate limited", server.url(QStringLiteral("/api")).toString(), Answer{.body = R"({"ok": false, "error": "rate_limited"})"}, limitedMessage},
        {"refused otherwise", server.url(QStringLiteral("/api")).toString(), Answer{.body = R"({"ok": false, "error": "nope"})"}, failedMessage},
        {"accepted without a number", server.url(QStringLiteral("/api")).toString(), Answer{.body = R"({"ok": true})"}, sentMessage.arg(QString())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The window was opened with a valid address, yet the first row fails and later rows
        // succeed, so the address is looked up for each send and not kept from the opening.
        servers = c.servers;
        if (c.answer)
            server.answer(QStringLiteral("/api/report"), *c.answer);
        ASSERT_FALSE(view->sendButton()->isHidden());
        view->sendButton()->click();
        // Holds even without an address: that failure too is reported only once events are
        // processed, not from within the click.
        EXPECT_TRUE(view->resultCallout()->isHidden()) << "a new send clears the last message";
        ASSERT_TRUE(processEventsUntil([&view] { return !view->model().sending(); }));
        EXPECT_EQ(view->resultCallout()->text(), c.message);
        EXPECT_FALSE(view->resultCallout()->isHidden());
        EXPECT_EQ(view->noteEditor()->toPlainText(), QStringLiteral("Snap does nothing"));
    }
    EXPECT_TRUE(view->model().sent());
    EXPECT_EQ(view->resultCallout()->tint(), SystemColors::green());

    // The orange look of the failures.
    const auto failed = open();
    // An empty address is the shortest way to a failure, as it needs no answer from the server.
    servers.clear();
    sendAndWait(*failed);
    EXPECT_EQ(failed->resultCallout()->tint(), SystemColors::orange());
    EXPECT_EQ(failed->resultCallout()->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_TRUE(failed->sendButton()->isEnabled());
    EXPECT_EQ(failed->closeButton()->text(), QStringLiteral("Cancel"));
}

TEST_F(ReportViewTest, AReplyAfterTheWindowAndItsModelAreGoneChangesNothing)
{
    server.answer(QStringLiteral("/api/report"), {.body = R"({"ok": true, "id": "late"})", .delayMs = 300});
    auto view = open();
    view->sendButton()->click();
    // Makes sure the request has reached the server before the view goes, so that a reply is
    // really outstanding at that moment.
    ASSERT_TRUE(processEventsUntil([this] { return !server.requests().isEmpty(); }));
    view.reset(); // the view held the only reference to its model
    // The condition never holds, so events are processed until the limit of 700, which lies beyond
    // both the delayed answer and the 400 ms timeout. A callback still tied to the destroyed view
    // or model would run in this time.
    processEventsUntil([] { return false; }, 700);
    EXPECT_EQ(server.requests().size(), 1);
}

// Adds the colour scheme as a parameter. WithParamInterface is used because ReportViewTest already
// derives from testing::Test, and TestWithParam would bring in that base a second time.
class ReportViewRender : public ReportViewTest, public ::testing::WithParamInterface<Appearance::Scheme> {};

// Saves a picture of each state for people to look at and checks by itself only the size, the
// background and that the file was written.
TEST_P(ReportViewRender, WritesEachState)
{
    ASSERT_TRUE(TestFiles::writeAll(logFile(), "2026-03-02 08:15:42 +0000 pressed id 101\n"
                                               "2026-03-02 08:15:42 +0000 snap leftHalf trusted=true\n"
                                               "2026-03-02 08:15:42 +0000 snap leftHalf moved=false\n"));
    const struct {
        const char* name;
        std::optional<Answer> answer; // none: not sent
        bool details;
    } cases[] = {
        {"empty", std::nullopt, false},
        {"details", std::nullopt, true},
        {"sent", Answer{.body = R"({"ok": true, "id": "Q-2041"})"}, false},
        {"rate-limited", Answer{.body = R"({"ok": false, "error": "rate_limited"})"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto view = open();
        view->model().setShowDetails(c.details);
        if (c.answer) {
            server.answer(QStringLiteral("/api/report"), *c.answer);
            view->model().setNote(QStringLiteral("⌃⌥→ does nothing in the terminal"));
            sendAndWait(*view);
        }
        const QImage image = render(*view, GetParam());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), ReportView::width);
        // A point just inside the bottom right corner, where only the window's background is
        // expected; a wrong colour means the scheme was not applied.
        EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2),
                  Appearance::palette(GetParam()).color(QPalette::Window));
        // State and scheme are both part of the name, so the four states in two schemes give eight
        // files that don't overwrite each other. schemeName takes gtest's parameter info, hence
        // the pair with an index of 0.
        const QString path = QDir(artefactsDir())
                                 .filePath(QStringLiteral("report-window-%1-%2.png")
                                               .arg(QLatin1String(c.name), QString::fromStdString(schemeName(
                                                                               {GetParam(), 0}))));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, ReportViewRender, ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark),
                         schemeName);

} // namespace

// The note's example names a hot key: its signs are drawn as everywhere else, each apart.
TEST_F(ReportViewTest, TheExampleDrawsEachSignOfItsHotKeyApart)
{
    const auto view = open();
    view->setPalette(Appearance::palette(Appearance::Scheme::light));
    view->show();
    // Lets the show and layout events run, so the label has its final place and size before it is
    // grabbed.
    QApplication::processEvents();
    const QString example = QStringLiteral("For example: ⌃⌥→ does nothing in Chrome");
    QLabel* shown = nullptr;
    for (QLabel* label : view->noteEditor()->findChildren<QLabel*>())
        if (label->text() == example && label->isVisible())
            shown = label;
    ASSERT_NE(shown, nullptr) << "the example is not drawn by a label that draws hot keys";
    shown->setAutoFillBackground(true); // on an opaque ground, where antialiasing is not read as ink
    const QImage image = shown->grab().toImage();
    // The signs begin where the words before them end, measured in the label's own font. One pixel
    // is taken off so that rounding doesn't cut the left edge of the first sign.
    const int keysLeft = int(QFontMetricsF(shown->font()).horizontalAdvance(QStringLiteral("For example: "))) - 1;
    const QRect area(keysLeft, 0, image.width() - keysLeft, image.height());
    const std::optional<std::string> fault =
        keySignsFault(image, area, image.pixel(area.left(), 0), QStringLiteral("⌃⌥→"), shown->font(), KeysAt::start);
    // An empty result means the signs are drawn as expected. The message is evaluated only when
    // the check fails, so the optional is not dereferenced while empty.
    EXPECT_FALSE(fault) << *fault;

    view->noteEditor()->setPlainText(QStringLiteral("Snapping does nothing."));
    EXPECT_TRUE(shown->isHidden()) << "the example goes once there is a note";
}

// The details' "Shortcut keys:" line draws its signs as everywhere else, each apart and the
// control sign as tall as the option sign, also before "Super", in both looks; the signs read
// at the size of the capitals around them and their line keeps the pitch of the others. A copy
// gives the signs back.
TEST_F(ReportViewTest, TheDetailsDrawEachSignOfTheShortcutKeysApart)
{
    // measured is what is looked for in the picture. With ctrlOptCmd the third key is written out
    // as "Super", so only its first letter S is measured, and KeyIs::word says that more letters
    // follow.
    const struct {
        ShortcutModifier set;
        QString measured;
        KeyIs key;
    } cases[] = {{ShortcutModifier::ctrlOptShift, QStringLiteral("⌃⌥⇧"), KeyIs::sign},
                 {ShortcutModifier::ctrlOptCmd, QStringLiteral("⌃⌥S"), KeyIs::word}};
    for (const Appearance::Scheme look : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        for (const auto& [set, measured, key] : cases) {
            SCOPED_TRACE(schemeName({look, 0}) + " " + set.glyphs().toStdString());
            // Has to come before open(), since the details are put together when the window opens.
            modifier = set;
            const auto view = open();
            view->setPalette(Appearance::palette(look));
            view->model().setShowDetails(true);
            view->show();
            QApplication::processEvents();
            QTextEdit* details = view->detailsArea();
            const QString label = QStringLiteral("Shortcut keys: ");
            EXPECT_TRUE(view->shownDetails().contains(label + set.glyphs() + QStringLiteral(" · snap on\n")));

            // The baselines of the first lines stand at one pitch.
            QList<int> baselines;
            for (int line = 0; line < 4; ++line) {
                const QTextBlock block = details->document()->findBlockByNumber(line);
                const QRect start = details->cursorRect(QTextCursor(block));
                // The top of the cursor's rectangle plus the ascent of the block's first line
                // gives the baseline. Signs taller than the text would push the third line down
                // and make its distance differ from the first.
                baselines.append(start.top() + int(block.layout()->lineAt(0).ascent()));
            }
            for (int line = 1; line < baselines.size(); ++line)
                EXPECT_EQ(baselines[line] - baselines[line - 1], baselines[1] - baselines[0])
                    << "line " << line << " of the details";

            QTextCursor at(details->document()->findBlockByNumber(2));
            const QRect lineStart = details->cursorRect(at);
            // Moves over the 15 characters of "Shortcut keys: ", so the cursor then stands
            // directly before the first sign.
            at.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, int(label.size()));
            const QRect cursor = details->cursorRect(at);
            // cursorRect() gives viewport coordinates, so the viewport is grabbed; a picture of
            // the whole editor would be offset by its frame.
            const QImage image = details->viewport()->grab().toImage();
            const QRgb ground = image.pixel(image.width() - 2, cursor.center().y());
            // Runs from just right of the cursor to the picture's right edge, one line high, so no
            // ink of the label or of neighbouring lines is wanted in it.
            const QRect area(cursor.left() + 1, cursor.top(), image.width() - cursor.left() - 1, cursor.height());
            const std::optional<std::string> fault =
                keySignsFault(image, area, ground, measured, details->document()->defaultFont(), KeysAt::start, key);
            EXPECT_FALSE(fault) << *fault;

            // Each modifier sign is nearly as tall as the capital S the line starts with.
            const QRect words(lineStart.left(), lineStart.top(), cursor.left() - lineStart.left(), cursor.height());
            const QList<std::pair<int, int>> letters = inkRuns(image, words, ground);
            const QList<std::pair<int, int>> signs = inkRuns(image, area, ground);
            ASSERT_FALSE(letters.isEmpty());
            ASSERT_GE(signs.size(), 3);
            // The first run of ink in the label is the S of "Shortcut", which serves as the
            // measure for the signs.
            const int capital = inkHeight(image, words, letters[0].first, letters[0].second, ground);
            for (int i = 0; i < 2; ++i) {
                const int height = inkHeight(image, area, signs[i].first, signs[i].second, ground);
                // At least three quarters, in whole numbers: beside a capital of 10 px, a sign of
                // 8 px passes with 32 against 30, and one of 7 px fails with 28. Only the first
                // two signs are compared, as the third key may be a word.
                EXPECT_GE(height * 4, capital * 3) << "sign " << i << " is " << height << " px tall beside capitals of "
                                                   << capital << " px";
            }
        }
    }
}
