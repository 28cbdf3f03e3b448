// The launch self-tests, run the way a developer runs them: the program itself with one or
// more of its switches set, its output lines and exit status read from outside. Offscreen
// where a test needs no window; the snap test and the demo switch run on a private display
// with a window manager.

#include "ProgramRun.h"

#include "devtools/SelfTests.h"
#include "modes/Layout.h"
#include "modes/Mode.h"
#include "modes/SnapAction.h"
#include "platform/SingleInstance.h"
#include "services/UpdateInstaller.h"
#include "support/DesktopTestKit.h"
#include "support/OtherUser.h"
#include "support/PrivateDesktop.h"
#include "support/ProgramBundle.h"
#include "support/ReleaseKit.h"
#include "support/TestApplication.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/X11DesktopDriver.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

using TestFiles::readAll;
using TestFiles::writeAll;

// Splits output at line feeds and drops one empty piece after the last of them: "a\nb\n" gives {a,
// b}, and no output at all gives an empty list. A second blank line at the end stays in the list,
// so a program that prints one fails the comparison.
QStringList linesOf(const QByteArray& output)
{
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// The user's own mode list, indented by hand: a store that rewrote it would change its bytes.
QByteArray writeOwnModes(const QString& path, const QString& name)
{
    // The mode gets a fresh random id at each call, so the bytes can't be predicted. Callers that
    // check the file later must keep the returned copy.
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.windows = {WindowSnapshot{QStringLiteral("quorvantsnaptarget"), name, QString(), 0, 100, 100, 400, 300}};
    // The check below is an EXPECT, as an ASSERT can only be used in a function that returns void.
    const QByteArray bytes = QJsonDocument(Mode::toJsonArray({mode})).toJson(QJsonDocument::Indented);
    EXPECT_TRUE(writeAll(path, bytes));
    return bytes;
}

// "last week starts: <Monday before this week's> weekday: 2", for the day the run saw.
QString lastWeekLine(const QDate& today)
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday. On a Wednesday, 3, the first step goes
    // back two days to this week's Monday and the second seven more; on a Sunday the two steps go
    // back 6 + 7 = 13 days.
    const QDate monday = today.addDays(1 - today.dayOfWeek()).addDays(-7);
    return QStringLiteral("last week starts: %1 weekday: 2").arg(monday.toString(QStringLiteral("yyyy-MM-dd")));
}

// Gives each test its own home, so modes, log and preferences don't pass from one test to the
// next. Members are built in order of declaration: applicationFirst exists before home and before
// the members of derived fixtures, and is destroyed after them.
class SelfTestsOfTheProgram : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no program is started without a
    // usable home. Derived fixtures that override SetUp must call this one first.
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    ApplicationFirst applicationFirst;
    ProgramHome home;
};

// --- The list form ---------------------------------------------------------------------

TEST(SelfTestListText, QuotesEachElementAndEscapesWhatWouldBreakTheQuotes)
{
    EXPECT_EQ(SelfTests::listText({}), QStringLiteral("[]"));
    // An empty element still shows as a pair of quotes, which tells a list with one empty name
    // from an empty list.
    EXPECT_EQ(SelfTests::listText({QStringLiteral("Firefox"), QString()}), QStringLiteral(R"(["Firefox", ""])"));
    // The single quote gets a backslash too, although the elements stand in double quotes. The
    // expected texts are raw strings, so each backslash in them is one the program prints.
    EXPECT_EQ(SelfTests::listText({QStringLiteral("say \"hi\""), QStringLiteral("it's"), QStringLiteral("a\\b")}),
              QStringLiteral(R"(["say \"hi\"", "it\'s", "a\\b"])"));
    // Line feed, tab, carriage return and NUL have short escapes; another control character, here
    // 0x1b, is written as its hexadecimal code in braces. The accented letter is printable and
    // passes unchanged.
    EXPECT_EQ(SelfTests::listText({QStringLiteral("a\nb\tc\rd") + QChar(0) + QChar(0x1b) + QStringLiteral("é")}),
              QStringLiteral(R"(["a\nb\tc\rd\0\u{1b}é"])"));
}

// --- Layout check ----------------------------------------------------------------------

TEST_F(SelfTestsOfTheProgram, TheLayoutCheckRunsWithAnyValueAndAloneWhateverElseIsSet)
{
    // The server is here to catch a request that must not come: its address is given to the update
    // switch, and the test ends by checking that nobody asked.
    TestHttpServer server;
    server.answer(QStringLiteral("/feed.json"), {.body = R"({"version": "99.0", "url": "/Quorvant.zip"})"});
    const QString folder = home.path(QStringLiteral("templates"));
    ASSERT_TRUE(QDir().mkpath(folder));

    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> switches;
    };
    // The switch counts as soon as it is set: an empty value and "no" both start the check. The
    // second case sets the other tests' switches with values that would make them act, so a run
    // that went past the layout check would leave a trace in the folder or at the server.
    const QList<Case> cases{
        {"empty value", {{QStringLiteral("QUORVANT_LAYOUT_CHECK"), QString()}}},
        {"every switch",
         {{QStringLiteral("QUORVANT_LAYOUT_CHECK"), QStringLiteral("no")},
          {QStringLiteral("QUORVANT_POPOVER_SNAP_TEST"), QStringLiteral("quorvantsnaptarget")},
          {QStringLiteral("QUORVANT_TEMPLATE_TEST"), folder},
          {QStringLiteral("QUORVANT_DEMO_APPLY"), QStringLiteral("0")},
          {QStringLiteral("QUORVANT_UPDATE_TEST"), QStringLiteral("install")},
          {QStringLiteral("QUORVANT_UPDATE_URL"), server.url(QStringLiteral("/feed.json")).toString()},
          {QStringLiteral("QUORVANT_SNAPSHOT_DIR"), folder}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = home.environment();
        for (const auto& [name, value] : c.switches)
            environment.insert(name, value);
        const ProgramRun run = runProgram(environment);
        EXPECT_TRUE(run.endedWith(0)) << run.why();
        // The whole output is compared, so one more line from another test would fail here as
        // well.
        EXPECT_EQ(linesOf(run.output),
                  QStringList{QStringLiteral("LAYOUT CHECK OK: 13 templates × 1–9 windows × 4 gaps × 2 screens")});
    }
    // The template test leaves test.quorvant in the folder it is given, so an empty folder shows
    // that it did not run. The folder is shared by both cases and checked once after them.
    EXPECT_TRUE(QDir(folder).isEmpty()) << "another test or the snapshots ran";
    EXPECT_TRUE(server.requests().isEmpty()) << "the update test ran";
}

// Without a display (no DISPLAY, or one that cannot be opened, and no platform but X11 chosen):
// a check that needs none draws offscreen; a run that needs one ends with one line that says
// why, not with the toolkit's abort.
TEST_F(SelfTestsOfTheProgram, WithoutADisplayAChecksRunsAndARunThatNeedsOneSaysWhyInOneLine)
{
    // Display :4711 belongs to the socket X4711 in the X11 socket folder. If a server happens to
    // listen there the display could be opened and the expected errors would not come, so the test
    // is skipped.
    const QString absent = QStringLiteral(":4711");
    if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X4711")))
        GTEST_SKIP() << "display " << absent.toStdString() << " exists here";
    const QString cannotOpen = QStringLiteral(" needs an X11 display, and DISPLAY=:4711 cannot be opened\n");
    // A line feed, a title and a screen clearing sent to the terminal, and 5,000 characters more:
    // the line shows the plain text, cut after 80 characters.
    const QString hostile = absent + QStringLiteral("\n\x1b]0;owned\x07\x1b[2J") + QString(5000, QLatin1Char('x'));
    // The line feed becomes a space, and the escape and bell characters vanish. What is left is 5
    // characters of ":4711", 12 of " ]0;owned[2J" and 62 of x, 79 in all; the ellipsis is the
    // 80th.
    const QString hostileShown = absent + QStringLiteral(" ]0;owned[2J") + QString(62, QLatin1Char('x')) + QChar(0x2026);
    // One character of 5,000 parts, or of 1,000 emoji joined by U+200D: cut between its parts.
    const QString jamo(5000, QChar(0x1100));
    // The limit counts code points, not UTF-16 units. The expected text has 39 pairs of emoji and
    // joiner and one emoji more, 39 × 2 + 1 = 79 code points before the ellipsis, though they take
    // 39 × 3 + 2 = 119 units. The cut also falls after a whole emoji, never inside a surrogate
    // pair.
    const QString joined = QStringLiteral("👩\u200D").repeated(999) + QStringLiteral("👩");
    const QString layoutOk = QStringLiteral("LAYOUT CHECK OK: 13 templates × 1–9 windows × 4 gaps × 2 screens");
    // A null error means that the error stream is not compared, as in the cases where the layout
    // check succeeds. The other cases give the exact text with its line feed, so a second line
    // from the toolkit would fail them.
    struct Case {
        const char* name;
        QList<std::pair<QString, QString>> switches;
        int status;
        QStringList output;
        QString error;
    };
    // The cases cross two ways to lack a display, DISPLAY unset or not openable, with the kinds of
    // run: layout check, snap test and plain launch. The error begins with the switch's name for
    // the snap test and with the program's name for a launch, even one with the demo switch set.
    const QList<Case> cases{
        {"layout check", {{QStringLiteral("QUORVANT_LAYOUT_CHECK"), QString()}}, 0, {layoutOk}, QString()},
        {"layout check before the snap test",
         {{QStringLiteral("QUORVANT_LAYOUT_CHECK"), QString()},
          {QStringLiteral("QUORVANT_POPOVER_SNAP_TEST"), QStringLiteral("quorvantsnaptarget")}},
         0,
         {layoutOk},
         QString()},
        {"snap test",
         {{QStringLiteral("QUORVANT_POPOVER_SNAP_TEST"), QStringLiteral("quorvantsnaptarget")}},
         SelfTests::noDisplayStatus,
         {},
         QStringLiteral("QUORVANT_POPOVER_SNAP_TEST needs an X11 display, and DISPLAY is not set\n")},
        {"the launch, with the demo switch",
         {{QStringLiteral("QUORVANT_DEMO_APPLY"), QStringLiteral("0")}},
         SelfTests::noDisplayStatus,
         {},
         QStringLiteral("Quorvant needs an X11 display, and DISPLAY is not set\n")},
        {"the launch, the toolkit told to use X11",
         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}},
         SelfTests::noDisplayStatus,
         {},
         QStringLiteral("Quorvant needs an X11 display, and DISPLAY is not set\n")},
        {"the launch on a display that cannot be opened", {{QStringLiteral("DISPLAY"), absent}}, SelfTests::noDisplayStatus, {}, QStringLiteral("Quorvant") + cannotOpen},
        {"the launch on a display whose name holds a line feed, escapes and 5,000 characters",
         {{QStringLiteral("DISPLAY"), hostile}},
         SelfTests::noDisplayStatus,
         {},
         QStringLiteral("Quorvant needs an X11 display, and DISPLAY=") + hostileShown
             + QStringLiteral(" cannot be opened\n")},
        {"the launch on a display whose name is one character of 5,000 Hangul jamo",
         {{QStringLiteral("DISPLAY"), jamo}},
         SelfTests::noDisplayStatus,
         {},
         QStringLiteral("Quorvant needs an X11 display, and DISPLAY=") + jamo.left(79) + QChar(0x2026)
             + QStringLiteral(" cannot be opened\n")},
        {"the launch on a display whose name is 1,000 emoji joined in one character",
         {{QStringLiteral("DISPLAY"), joined}},
         SelfTests::noDisplayStatus,
         {},
         QStringLiteral("Quorvant needs an X11 display, and DISPLAY=") + QStringLiteral("👩\u200D").repeated(39)
             + QStringLiteral("👩") + QChar(0x2026) + QStringLiteral(" cannot be opened\n")},
        {"the same, the toolkit told to use X11",
         {{QStringLiteral("DISPLAY"), absent}, {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}},
         SelfTests::noDisplayStatus,
         {},
         QStringLiteral("Quorvant") + cannotOpen},
        {"the snap test on a display that cannot be opened",
         {{QStringLiteral("DISPLAY"), absent},
          {QStringLiteral("QUORVANT_POPOVER_SNAP_TEST"), QStringLiteral("quorvantsnaptarget")}},
         SelfTests::noDisplayStatus,
         {},
         QStringLiteral("QUORVANT_POPOVER_SNAP_TEST") + cannotOpen},
        {"the layout check on a display that cannot be opened",
         {{QStringLiteral("DISPLAY"), absent}, {QStringLiteral("QUORVANT_LAYOUT_CHECK"), QString()}},
         0,
         {layoutOk},
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = home.environment();
        // The platform must be left open so that the program decides by itself whether to draw
        // offscreen. This has to come before the switches are inserted, as two of the cases set
        // the same variable to xcb.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        for (const auto& [name, value] : c.switches)
            environment.insert(name, value);
        const ProgramRun run = runProgram(environment);
        EXPECT_TRUE(run.endedWith(c.status)) << run.exitCode << " " << run.why();
        EXPECT_EQ(linesOf(run.output), c.output);
        // isNull() and not isEmpty(): an expected empty error stream could still be written as an
        // empty string that isn't null.
        if (!c.error.isNull()) {
            EXPECT_EQ(QString::fromUtf8(run.errors), c.error);
        }
    }
    // Checked once for all the runs: the launches that were refused ended before they wrote a mode
    // list.
    EXPECT_FALSE(QFileInfo::exists(home.modesFile()));
}

// --- Template test ---------------------------------------------------------------------

TEST_F(SelfTestsOfTheProgram, TheTemplateTestSendsTheAvailableRecipesThroughATransferFileAndBack)
{
    // Installed here: a browser, an editor, a terminal, notes and a meeting app whose name
    // needs escaping in the list form.
    const QString installed = home.path(QStringLiteral("installed"));
    for (const auto& [id, name] : {std::pair{"firefox", R"(Firefox)"}, std::pair{"code", R"(Visual Studio Code)"},
                                   std::pair{"org.gnome.Terminal", R"(Terminal)"}, std::pair{"obsidian", R"(Obsidian)"},
                                   std::pair{"Zoom", R"(Zoom "Rooms" \\ 's)"}}) {
        ASSERT_TRUE(writeAll(QDir(installed).filePath(QStringLiteral("applications/%1.desktop").arg(QLatin1String(id))),
                             QByteArray("[Desktop Entry]\nType=Application\nExec=true\nName=") + name + "\n"));
    }
    // The lines are compared in this order. Finding an application does not make a recipe
    // available: design finds Firefox and is still false. The four available ones, study, coding,
    // meeting and writing, are what the import counts below rest on.
    const QStringList recipes{
        QStringLiteral(R"(recipe study: available=true apps=["Firefox", "Obsidian"])"),
        QStringLiteral(R"(recipe coding: available=true apps=["Visual Studio Code", "Terminal", "Firefox"])"),
        QStringLiteral(R"(recipe meeting: available=true apps=["Zoom \"Rooms\" \\ \'s", "Obsidian"])"),
        QStringLiteral(R"(recipe design: available=false apps=["Firefox"])"),
        QStringLiteral(R"(recipe content: available=false apps=["Firefox"])"),
        QStringLiteral(R"(recipe writing: available=true apps=["Obsidian", "Firefox"])"),
        QStringLiteral(R"(recipe office: available=false apps=["Obsidian"])"),
        QStringLiteral(R"(recipe chat: available=false apps=[])"),
        QStringLiteral(R"(recipe ai: available=false apps=["Firefox", "Obsidian"])"),
    };
    // The same nine recipes in the same order, for a run that finds no applications: each still
    // gets its line, with an empty list.
    QStringList nothingInstalled;
    for (const char* id : {"study", "coding", "meeting", "design", "content", "writing", "office", "chat", "ai"})
        nothingInstalled.append(QStringLiteral("recipe %1: available=false apps=[]").arg(QLatin1String(id)));

    // dataDirs becomes XDG_DATA_DIRS, where desktop entries are looked up, and so decides what
    // counts as installed. With folderExists false the program is given a path that isn't there.
    struct Case {
        const char* name;
        QString dataDirs;
        bool folderExists;
        QStringList lines; // before the last week's line
    };
    // In the first case four modes are exported and imported next to the four still in the list: 8
    // in total with 8 different ids, so the copies got new ones, and their names end in 2. An
    // import that is refused reports -1 and leaves the total as it was, 4 or 0.
    const QList<Case> cases{
        {"four recipes available",
         installed,
         true,
         recipes
             + QStringList{QStringLiteral(R"(import added=4 total=8 uniqueIDs=8 names=["Meeting 2", "Writing 2"])"),
                           QStringLiteral("import same windows: true"), QStringLiteral("bad file rejected: true")}},
        // Both writes fail: the first import finds no file and changes nothing.
        {"missing folder",
         installed,
         false,
         recipes
             + QStringList{QStringLiteral(R"(import added=-1 total=4 uniqueIDs=4 names=["Meeting", "Writing"])"),
                           QStringLiteral("import same windows: true"), QStringLiteral("bad file rejected: true")}},
        // The exported file holds no mode, which the import refuses.
        {"nothing installed",
         home.path(QStringLiteral("system")),
         true,
         nothingInstalled
             + QStringList{QStringLiteral("import added=-1 total=0 uniqueIDs=0 names=[]"),
                           QStringLiteral("import same windows: true"), QStringLiteral("bad file rejected: true")}},
    };
    // Written once before the loop, so every run is compared with the same bytes and a change made
    // by one run can't become the next one's expectation.
    const QByteArray ownModes = writeOwnModes(home.modesFile(), QStringLiteral("Mine"));
    // A running instance does not take the test over.
    SingleInstance running(home.path(QStringLiteral("data/Quorvant")), home.path(QStringLiteral("runtime")));
    // The claim is held until the test ends, so all the cases run beside it. It has to be made on
    // the folders the program itself uses under this home, or the runs would meet no other
    // instance.
    ASSERT_TRUE(running.claim());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own. With a shared one, the file from the first case would
        // still be there when the missing folder is tested.
        const QString folder = home.path(QStringLiteral("out-") + QString::fromLatin1(c.name));
        if (c.folderExists) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), c.dataDirs);
        environment.insert(QStringLiteral("QUORVANT_TEMPLATE_TEST"), folder);
        // The day is taken on both sides of the run, as midnight may pass between them. Either
        // day's line is accepted below.
        const QDate before = QDate::currentDate();
        const ProgramRun run = runProgram(environment);
        const QDate after = QDate::currentDate();

        EXPECT_TRUE(run.endedWith(0)) << run.why();
        QStringList lines = linesOf(run.output);
        // takeLast() needs a list that isn't empty, so a run without output has to stop the test
        // here.
        ASSERT_FALSE(lines.isEmpty()) << run.why();
        const QString lastWeek = lines.takeLast();
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(lastWeek == lastWeekLine(before) || lastWeek == lastWeekLine(after)) << lastWeek.toStdString();
        if (c.folderExists) {
            // The transfer file ends up holding the malformed text from the rejection step, which
            // was written over the export. This shows that the step really had a bad file to read.
            EXPECT_EQ(readAll(QDir(folder).filePath(QStringLiteral("test.quorvant"))), R"({"format":"nope","modes":[]})");
        } else {
            // The program must not create the folder it was pointed to.
            EXPECT_FALSE(QFileInfo::exists(folder));
        }
        EXPECT_EQ(readAll(home.modesFile()).toStdString(), ownModes.toStdString()) << "the user's mode list was written";
    }
}

// --- Update test -----------------------------------------------------------------------

TEST_F(SelfTestsOfTheProgram, TheUpdateTestChecksTheFeedAndInstallsOnlyWhenAskedExactly)
{
    TestHttpServer server;
    // The archive's address in the feed is relative. The expected line shows it in full, resolved
    // against the server's address.
    server.answer(QStringLiteral("/newer.json"),
                  {.body = R"({"version": "99.0", "url": "/Quorvant.zip", "notes": {"en": "A newer build."}})"});
    // The version this test was built with, so the feed names exactly the program's own and the
    // comparison for equal versions is met whatever the build.
    const QString built = QStringLiteral(QUORVANT_VERSION);
    server.answer(QStringLiteral("/same.json"),
                  {.body = QStringLiteral(R"({"version": "%1", "url": "/Quorvant.zip"})").arg(built).toUtf8()});
    server.answer(QStringLiteral("/older.json"), {.body = R"({"version": "0.0.1", "url": "/Quorvant.zip"})"});
    const QString newer = QStringLiteral("update check: newer 99.0 -> %1 | notes: A newer build.")
                              .arg(server.url(QStringLiteral("/Quorvant.zip")).toString());
    // Run from the build tree the program has no bundle: its version is the build's, and an
    // installation has nothing to replace.
    const QString upToDate = QStringLiteral("update check: up to date (%1)").arg(built);
    // The text comes from UpdateInstaller itself, so a change of wording doesn't break the test;
    // only the choice of problem is checked.
    const QString cannotReplace =
        QStringLiteral("install failed: ") + UpdateInstaller::message(UpdateInstaller::Problem::notWritable);

    // value is what the update switch is set to. It is set in every case, even to an empty string,
    // which is enough to start the check.
    struct Case {
        const char* name;
        QString feed;
        QString value;
        QStringList lines;
    };
    // Only the exact word "install" together with a newer release goes on to an installation. The
    // cases with the same or an older release ask for one too and must print a single line, and a
    // path the server has no answer for is reported like an empty address.
    const QList<Case> cases{
        {"newer release", QStringLiteral("/newer.json"), QString(), {newer}},
        {"\"Install\" is not the word", QStringLiteral("/newer.json"), QStringLiteral("Install"), {newer}},
        {"\" install\" is not the word", QStringLiteral("/newer.json"), QStringLiteral(" install"), {newer}},
        {"up to date", QStringLiteral("/same.json"), QStringLiteral("install"), {upToDate}},
        {"an older release is no update", QStringLiteral("/older.json"), QStringLiteral("install"), {upToDate}},
        {"no feed answers", QStringLiteral("/missing.json"), QStringLiteral("install"), {QStringLiteral("update check: failed")}},
        {"no feed at all", QString(), QString(), {QStringLiteral("update check: failed")}},
        {"install outside a bundle", QStringLiteral("/newer.json"), QStringLiteral("install"), {newer, cannotReplace}},
    };
    // A running instance does not take the test over.
    SingleInstance running(home.path(QStringLiteral("data/Quorvant")), home.path(QStringLiteral("runtime")));
    ASSERT_TRUE(running.claim());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("QUORVANT_UPDATE_URL"), c.feed.isEmpty() ? QString() : server.url(c.feed).toString());
        environment.insert(QStringLiteral("QUORVANT_UPDATE_TEST"), c.value);
        const ProgramRun run = runProgram(environment);
        // A check or installation that fails still ends with status 0; the outcome is told by the
        // output lines alone.
        EXPECT_TRUE(run.endedWith(0)) << run.why();
        EXPECT_EQ(linesOf(run.output), c.lines);
    }
    // Covers all the cases: the one that tries to install outside a bundle is turned down before
    // anything is downloaded.
    EXPECT_TRUE(server.requestsFor(QStringLiteral("/Quorvant.zip")).isEmpty());
    EXPECT_TRUE(server.requestsFor(QStringLiteral("/Quorvant.zip.sig")).isEmpty());
}

// The bundle the install step lays out, with this test's release key, installing a newer
// build through the update test; run as an unprivileged user, as the installer refuses to
// replace what the superuser owns.
class UpdateTestInstalling : public SelfTestsOfTheProgram {
protected:
    // The order matters: everything the program must read or replace is written first, and the
    // tree is handed to the unprivileged user last. A file made in between would stay the
    // superuser's.
    void SetUp() override
    {
        SelfTestsOfTheProgram::SetUp();
        ASSERT_TRUE(QDir().mkpath(applications()));
        ASSERT_TRUE(QDir().mkpath(home.path(QStringLiteral("tmp"))));
        const QString problem = ProgramBundle::install(bundle());
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        // The bundle gets the public half of this test's key, so an archive signed with that key
        // is accepted and one signed with another is not.
        ASSERT_TRUE(ProgramBundle::setInfo(bundle(), {{QStringLiteral("QuorvantUpdatePublicKey"), key.publicKey()},
                                                      {QStringLiteral("QuorvantUpdateURL"), QString()}}));
        ASSERT_TRUE(ReleaseKit::writeZip(archive(), ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("99.0"))));
        server.answer(QStringLiteral("/feed.json"), {.body = R"({"version": "99.0", "url": "/Quorvant.zip"})"});
        // The archive is served from the disk, but its signature is not set up here: each test
        // answers for it with the signature it wants to try.
        server.answer(QStringLiteral("/Quorvant.zip"), {.bodyFile = archive()});
        // When the tests already run as an ordinary user nothing needs changing, and asUser stays
        // empty.
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            // The words put before the program's path: setpriv switches user and group and drops
            // the superuser's supplementary groups, which would otherwise be kept. The final "--"
            // ends its own options, so what follows is taken as the command.
            asUser = {QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                      QStringLiteral("--regid=%1").arg(nobody->pw_gid), QStringLiteral("--clear-groups"),
                      QStringLiteral("--")};
            ASSERT_TRUE(ProgramBundle::giveTree(home.path(), nobody->pw_uid, nobody->pw_gid));
            if (!OtherUser::readableSanitizerOptions(QProcessEnvironment::systemEnvironment()))
                GTEST_SKIP() << "nobody cannot read the sanitizer suppressions file, and no copy of it can be put "
                                "where "
                             << QDir::tempPath().toStdString() << " lets every user in";
        }
    }

    // Starts the bundle's own executable, not the one in the build tree, so the program has a
    // bundle to replace. Call it after the signature's answer is set, as the download happens
    // during the run.
    ProgramRun run()
    {
        // The sanitizers' files where the unprivileged user can read them.
        QProcessEnvironment environment = OtherUser::readableSanitizerOptions(home.environment()).value_or(QProcessEnvironment());
        // A temporary folder inside the home, made in SetUp before the tree was handed over, so
        // the unprivileged user can write to it.
        environment.insert(QStringLiteral("TMPDIR"), home.path(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("QUORVANT_UPDATE_URL"), server.url(QStringLiteral("/feed.json")).toString());
        environment.insert(QStringLiteral("QUORVANT_UPDATE_TEST"), QStringLiteral("install"));
        return runProgram(environment, 60000, bundle() + QStringLiteral("/bin/quorvant"), asUser);
    }

    // This folder holds nothing but the bundle, which lets the tests find a leftover work folder
    // or old bundle by listing it.
    QString applications() const { return home.path(QStringLiteral("Applications")); }
    QString bundle() const { return applications() + QStringLiteral("/Quorvant.app"); }
    QString archive() const { return home.path(QStringLiteral("Quorvant.zip")); }
    // This feed has no notes, so the line ends with the space after "notes:".
    QString checkLine() const
    {
        return QStringLiteral("update check: newer 99.0 -> %1 | notes: ").arg(server.url(QStringLiteral("/Quorvant.zip")).toString());
    }

    TestHttpServer server;
    ReleaseKit::SigningKey key;
    QStringList asUser;
};

TEST_F(UpdateTestInstalling, ASignedNewerBuildReplacesTheBundle)
{
    server.answer(QStringLiteral("/Quorvant.zip.sig"), {.body = key.sign(archive())});
    const ProgramRun installing = run();
    EXPECT_TRUE(installing.endedWith(0)) << installing.why();
    // A successful installation adds no line of its own; the line of the check is all there is.
    EXPECT_EQ(linesOf(installing.output), QStringList{checkLine()}) << installing.why();

    // The swap waits for the program to end, puts the new build in place and starts it.
    ASSERT_TRUE(processEventsUntil(
        [this] {
            // Both conditions are tested together: the new executable may be in place while the
            // old bundle still waits to be removed. Hidden entries are listed too, so a work
            // folder whose name starts with a dot is not missed.
            return readAll(bundle() + QStringLiteral("/bin/quorvant")) == "#!/bin/sh\nexit 0\n"
                && QDir(applications()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                       == QStringList{QStringLiteral("Quorvant.app")};
        },
        30000))
        << "the new build is not in place, or the old bundle or a work folder is left: "
        << QDir(applications()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ').toStdString();
    EXPECT_TRUE(readAll(bundle() + QStringLiteral("/Info.json")).contains("\"99.0\""));
    // One request each: the archive isn't fetched twice, and the feed isn't asked again for the
    // installation.
    EXPECT_EQ(server.requestsFor(QStringLiteral("/Quorvant.zip")).size(), 1);
    EXPECT_EQ(server.requestsFor(QStringLiteral("/feed.json")).size(), 1);
}

TEST_F(UpdateTestInstalling, AStrangersSignatureLeavesTheBundleAndSaysWhy)
{
    // A valid signature over the right archive, but by a key the bundle doesn't know. The refusal
    // therefore comes from the key and not from a damaged or absent signature.
    ReleaseKit::SigningKey stranger;
    server.answer(QStringLiteral("/Quorvant.zip.sig"), {.body = stranger.sign(archive())});
    // Taken before the run, so the comparison at the end covers the bundle as a whole and not just
    // its executable.
    const QString before = ReleaseKit::treeOf(bundle());
    const ProgramRun installing = run();
    EXPECT_TRUE(installing.endedWith(0)) << installing.why();
    EXPECT_EQ(linesOf(installing.output),
              (QStringList{checkLine(), QStringLiteral("install failed: ")
                                            + UpdateInstaller::message(UpdateInstaller::Problem::notTrusted)}))
        << installing.why();
    EXPECT_EQ(ReleaseKit::treeOf(bundle()), before);
    EXPECT_EQ(QDir(applications()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Quorvant.app")});
}

// --- On a private display --------------------------------------------------------------

// The program and a test application on the test program's shared display, where the
// program's desktop finds the application by its window class.
class SelfTestsOnADisplay : public SelfTestsOfTheProgram {
protected:
    // The display is checked before the driver starts an application on it, so a display that
    // failed to start is reported with its own problem.
    void SetUp() override
    {
        SelfTestsOfTheProgram::SetUp();
        ASSERT_TRUE(PrivateDesktop::shared().isRunning()) << PrivateDesktop::shared().problem().toStdString();
        ASSERT_TRUE(writeAll(home.path(QStringLiteral("config/Quorvant/preferences.json")), "{\"onboarded\": true}\n"));
        TestAppSpec spec;
        // The switch and the stored modes use this name in lower case.
        spec.wmClass = QStringLiteral("QuorvantSnapTarget");
        spec.windows = {TestWindowSpec{QStringLiteral("Snap target"), QRect(100, 100, 400, 300)}};
        app = driver.startApp(spec);
        // The window manager may still be placing the window. Without the wait, start could hold a
        // frame that changes afterwards, and the case that expects no move would fail.
        driver.settle();
        start = driver.externalFrame(app, 0);
    }

    // The display is shared with the other tests, so the application has to go before the next one
    // looks at the windows.
    void TearDown() override { driver.stopApp(app); }

    // Combines this test's home with the shared display's variables, so the program runs on the
    // display where the application's window is.
    QProcessEnvironment environment() const { return home.environment(PrivateDesktop::shared().environment()); }

    X11DesktopDriver driver;
    AppHandle app;
    QRect start;
};

TEST_F(SelfTestsOnADisplay, ThePopoverSnapTestSnapsTheApplicationToTheRightHalfAndEnds)
{
    const std::optional<ScreenInfo> screen = screensFromOutside(PrivateDesktop::shared()).main();
    ASSERT_TRUE(screen.has_value());
    // The target is computed with the program's own layout code from the screen as seen from
    // outside. The test thus shows that the command reaches the window, and not that the layout's
    // arithmetic is right.
    const QRectF rightHalf = Layout::frame(SnapAction(SnapAction::rightHalf).unitRect(), screen->visibleFrame, Layout::defaultGap);

    // The identity that isn't running comes first, as it expects the frame recorded in SetUp.
    // After the other case the window stands in the right half and no longer matches start.
    struct Case {
        const char* name;
        QString identity;
        QRectF expected;
    };
    // An identity that does not run leaves nothing to snap: the command only beeps.
    for (const Case& c : {Case{"not running", QStringLiteral("org.example.NotRunning"), QRectF(start)},
                          Case{"running", app.bundleID, rightHalf}}) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment with = environment();
        with.insert(QStringLiteral("QUORVANT_POPOVER_SNAP_TEST"), c.identity);
        const ProgramRun run = runProgram(with);
        EXPECT_TRUE(run.endedWith(0)) << run.why();
        // The snap test reports nothing on its output, so its effect can only be read from the
        // window's frame.
        EXPECT_TRUE(run.output.isEmpty()) << run.output.toStdString();
        driver.settle();
        const QRect frame = driver.externalFrame(app, 0);
        // Two pixels of tolerance: the expected frame has fractions where the window has whole
        // pixels, and half of an odd width falls between two.
        EXPECT_TRUE(within(frame, c.expected, 2)) << describe(frame) << " instead of " << describe(c.expected);
    }
}

TEST_F(SelfTestsOnADisplay, TheDemoSwitchAppliesTheFirstModeLaterAndTheLaunchGoesOn)
{
    // The mode's name turns up in the log line that the second case waits for.
    writeOwnModes(home.modesFile(), QStringLiteral("Demo"));
    struct Case {
        const char* name;
        QString delay;
        bool applies;
    };
    for (const Case& c : {Case{"not a number", QStringLiteral("soon"), false}, Case{"a number", QStringLiteral("0.5"), true}}) {
        SCOPED_TRACE(c.name);
        // Both runs write to the same log. Left in place, the first run's "registered" would
        // satisfy the second wait before that program had started up.
        QFile::remove(home.logFile());
        QProcessEnvironment with = environment();
        with.insert(QStringLiteral("QUORVANT_DEMO_APPLY"), c.delay);
        // The program doesn't end by itself here, so it is held as a running object for the rest
        // of the iteration instead of being run to its end.
        RunningProgram program(with);
        // The launch went on: the hot keys were registered and the program keeps running.
        ASSERT_TRUE(processEventsUntil([&] { return readAll(home.logFile()).contains("registered"); }, 30000))
            << readAll(home.logFile()).toStdString() << program.errors().toStdString();
        if (c.applies) {
            EXPECT_TRUE(processEventsUntil([&] { return readAll(home.logFile()).contains("apply Demo trusted=true"); }, 30000))
                << readAll(home.logFile()).toStdString();
        } else {
            // That something doesn't happen can't be waited for, so the test gives it a fixed
            // time. The pause starts after the hot keys are registered, when the launch has gone
            // far enough for a wrongly read delay to show.
            QThread::msleep(1500);
            EXPECT_FALSE(readAll(home.logFile()).contains("apply ")) << readAll(home.logFile()).toStdString();
        }
        // Checked after the mode was applied or the pause has passed: the demo switch, unlike the
        // self-tests, doesn't end the program.
        EXPECT_TRUE(program.isRunning());
    }
}

} // namespace
