/*
 * Runs the checks that environment variables ask for and prints their results to standard output.
 * runIfRequested picks the test in a fixed order, while stopsLaunch, endsWithoutDisplay and
 * keepsModeListUnsaved answer questions about the run from the same variables, so a new switch has
 * to be added to each of them that it concerns. The layout and template tests end the process
 * within the call; the snap, demo and update tests return and carry on from the event loop.
 * Services are fetched through the accessors of SelfTestSources when a test needs them.
 */
#include "devtools/SelfTests.h"

#include "core/Characters.h"
#include "modes/InstalledAppCache.h"
#include "modes/Layout.h"
#include "modes/ModeExtras.h"
#include "modes/ModeRecipe.h"
#include "modes/ModeStore.h"
#include "modes/ModeTransfer.h"
#include "modes/SnapAction.h"
#include "platform/Desktop.h"
#include "platform/StoredFile.h"
#include "services/Updates.h"
#include "shell/AppActions.h"
#include "timelog/TimeLog.h"
#include "timelog/WeeklyReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QRectF>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const char* const layoutCheckVariable = "QUORVANT_LAYOUT_CHECK";
const char* const popoverSnapVariable = "QUORVANT_POPOVER_SNAP_TEST";
const char* const templateTestVariable = "QUORVANT_TEMPLATE_TEST";
const char* const demoApplyVariable = "QUORVANT_DEMO_APPLY";
const char* const updateTestVariable = "QUORVANT_UPDATE_TEST";

// A display name is a host, a number and a screen, or a socket's path: a few dozen characters.
constexpr qsizetype maxShownDisplayLength = 80;

// A variable that is set to an empty text counts as set too.
bool isSet(const char* name)
{
    return qEnvironmentVariableIsSet(name);
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The format ignores the user's locale, so 25 reads "25.0" everywhere and the output can be
// compared between machines.
QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString rectText(const QRectF& r)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(oneDecimal(r.x()), oneDecimal(r.y()), oneDecimal(r.width()), oneDecimal(r.height()));
}

void writeLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    // Passing the byte count writes a NUL inside the line like any other byte. The text may stay
    // in the stdio buffer until endProcess flushes it.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Ends the process with what was written so far. The tests run on the launch's services,
// whose worker threads may still be busy: leaving at once spares them a teardown under way.
[[noreturn]] void endProcess(int status)
{
    // _Exit does not flush the stdio buffers; without this, lines written to a pipe or a file
    // could be lost.
    std::fflush(stdout);
    std::_Exit(status);
}

// Uses none of the services. The exit status tells a script the outcome: 0 with the OK line, 1
// with one line per problem.
[[noreturn]] void layoutCheck()
{
    const QStringList problems = SelfTests::layoutProblems();
    if (problems.isEmpty()) {
        writeLine(SelfTests::layoutOkLine());
        endProcess(0);
    }
    writeLine(problems.join(QLatin1Char('\n')));
    endProcess(1);
}

void popoverSnapTest(const QString& identity, const SelfTestSources& sources)
{
    std::optional<AppHandle> target;
    // The first running application with this identity is taken. Without a match the target stays
    // empty, and the snap is requested all the same.
    for (const RunningApp& app : sources.desktop().runningApps()) {
        if (app.bundleID() == identity) {
            target = app.handle;
            break;
        }
    }
    AppActions& actions = sources.actions();
    actions.setLastFrontApp(target);
    actions.snapFromPopover(SnapAction(SnapAction::rightHalf));
    // The process lives on for 1.5 seconds so that the event loop can handle what the snap leaves
    // pending. The status is 0 whatever became of the snap.
    QTimer::singleShot(1500, qApp, [] { endProcess(0); });
}

// Gives each mode's windows in list order, so that two mode lists can be compared by their windows
// alone, whatever their ids.
QList<QList<WindowSnapshot>> windowsOf(const QList<Mode>& modes)
{
    QList<QList<WindowSnapshot>> windows;
    for (const Mode& mode : modes)
        windows.append(mode.windows);
    return windows;
}

void appendMode(ModeStore& store, const Mode& mode)
{
    QList<Mode> modes = store.modes();
    modes.append(mode);
    store.setModes(modes);
}

// The ready-made modes against the applications installed here, then a round trip of them
// through a transfer file in `folder`, a foreign file that must be refused, and last week.
[[noreturn]] void templateTest(const QString& folder, const SelfTestSources& sources)
{
    ModeStore& store = sources.store();
    // Saving goes off before the list is emptied; the other way round, the empty list could be
    // taken for one to save.
    store.setPersist(false);
    store.setModes({});

    InstalledAppCache& installed = sources.installed();
    for (const ModeRecipe& recipe : ModeRecipe::all()) {
        // Each recipe gets its line, available or not, but just the available ones become modes
        // and so take part in the round trip below.
        const bool available = recipe.isAvailable(installed);
        QStringList names;
        for (const AppRef& app : recipe.apps(installed))
            names.append(app.name);
        writeLine(QStringLiteral("recipe %1: available=%2 apps=%3").arg(recipe.id, flag(available), SelfTests::listText(names)));
        if (available)
            appendMode(store, recipe.makeMode(installed));
    }

    const QString file = QDir(folder).filePath(QStringLiteral("test.quorvant"));
    StoredFile::replace(file, ModeTransfer::encode(store.modes())); // failing, the reading below finds it

    ModeTransfer& transfer = sources.transfer();
    // Kept from before the import, to be compared with the end of the list afterwards.
    const QList<Mode> before = store.modes();
    const std::optional<int> added = transfer.importFile(file);
    const QList<Mode> after = store.modes();
    // The set drops duplicates, so uniqueIDs equals total exactly when no two modes share an id.
    QSet<QUuid> ids;
    for (const Mode& mode : after)
        ids.insert(mode.id);
    QStringList lastNames;
    // Shows the last two names at most. With a single mode the start would be -1, which max raises
    // to 0.
    for (qsizetype i = std::max<qsizetype>(0, after.size() - 2); i < after.size(); ++i)
        lastNames.append(after.at(i).name);
    // An import that gives no count is printed as added=-1, which keeps it apart from a count of
    // 0.
    writeLine(QStringLiteral("import added=%1 total=%2 uniqueIDs=%3 names=%4")
                  .arg(QString::number(added.value_or(-1)), QString::number(after.size()), QString::number(ids.size()),
                       SelfTests::listText(lastNames)));
    // With 5 modes before and 10 after, positions 5 to 9 are compared with the original 5. The
    // smaller size keeps the start from going negative should the list have shrunk.
    const qsizetype copies = std::min(before.size(), after.size());
    writeLine(QStringLiteral("import same windows: ") + flag(windowsOf(after.mid(after.size() - copies)) == windowsOf(before)));

    // This is well-formed JSON with an empty mode list, so the refusal has to come from the format
    // name and not from a syntax error. It overwrites the file of the round trip, which is no
    // longer needed.
    StoredFile::replace(file, QByteArrayLiteral(R"({"format":"nope","modes":[]})"));
    writeLine(QStringLiteral("bad file rejected: ") + flag(!transfer.importFile(file).has_value()));

    // Weekdays counted from Sunday (1) to Saturday (7).
    const QDateTime start = sources.weeklyReport().lastWeek().start;
    // Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 % 7 + 1 = 1 and Monday 1 % 7 + 1 = 2.
    writeLine(QStringLiteral("last week starts: %1 weekday: %2")
                  .arg(TimeLog::key(start.date()), QString::number(start.date().dayOfWeek() % 7 + 1)));
    endProcess(0);
}

// Takes the delay in seconds, as in "2.5" for 2500 milliseconds. A text that is not a number
// schedules nothing.
void scheduleDemoApply(const QString& value, const std::function<AppActions&()>& actions)
{
    bool ok = false;
    const double seconds = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return;
    // Negative delays become 0, and the upper bound gives 1e12 milliseconds, which fits a qint64.
    const auto delay = std::chrono::milliseconds(qint64(std::clamp(seconds, 0.0, 1e9) * 1000.0));
    // The lambda holds its own copy of the accessor and calls it when the timer fires, so it does
    // not depend on the caller's reference lasting that long.
    QTimer::singleShot(delay, qApp, [actions] { actions().apply(0, true); });
}

// Checks the release feed and prints the outcome; with `install`, a newer release is then
// installed, which ends the program by itself when it works.
void updateTest(bool install, const SelfTestSources& sources)
{
    Updates& updates = sources.updates();
    // The callback captures the service and the flag but not sources, since it may run after this
    // function has returned.
    updates.debugCheck([&updates, install](const QString& line) {
        writeLine(QStringLiteral("update check: ") + line);
        // Without a newer release there is nothing to install, so the run ends here with status 0
        // even when an installation was asked for.
        if (!install || !updates.available())
            endProcess(0);
        // Shared with the handler, which may be called for several changes: the first one that
        // finds no installation running settles the outcome, and later ones are ignored.
        auto ended = std::make_shared<bool>(false);
        // Connected before install is called, so a change signalled during that very call is not
        // missed.
        QObject::connect(&updates, &Updates::changed, &updates, [&updates, ended] {
            if (*ended || updates.installing())
                return;
            *ended = true;
            // Installed: the update service ends the program for the swap.
            if (!updates.installError())
                return;
            writeLine(QStringLiteral("install failed: ") + *updates.installError());
            endProcess(0);
        });
        updates.install(*updates.available());
    });
}

} // namespace

// Collects every problem instead of stopping at the first; an empty list means the check passed.
// Each line names the gap, the screen or the text it came from.
QStringList SelfTests::layoutProblems()
{
    QStringList problems;
    const QRectF area(0, 25, 1512, 920);
    for (const double gap : {0.0, 4.0, 8.0, 16.0}) {
        for (const QString& line : Layout::selfCheck(area, gap))
            problems.append(QStringLiteral("gap %1: %2").arg(qint64(gap)).arg(line));
    }
    // The second screen begins at x = 1512, where the first ends, and at y = -300, so layouts are
    // also checked away from the origin and with negative coordinates.
    for (const QRectF& screen : {QRectF(0, 25, 1512, 920), QRectF(1512, -300, 1080, 1895)}) {
        for (const QString& line : Layout::selfCheck(screen, 8))
            problems.append(QStringLiteral("screen %1: %2").arg(rectText(screen), line));
    }

    // What may be opened at a switch: web addresses and existing paths; nothing that runs
    // code or reaches into other schemes. The path case uses a folder every system has.
    struct Case {
        QString text;
        bool openable;
    };
    const Case cases[] = {
        {QStringLiteral("https://example.com/docs"), true},
        {QStringLiteral("example.com/docs"), true},
        {QStringLiteral("/usr"), true},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("x-apple.systempreferences:"), false},
        {QStringLiteral("ssh://host"), false},
        {QStringLiteral("/no/such/path"), false},
        {QStringLiteral("hello world"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        // Compares whether a normalized form exists, not what it looks like. Both arguments are
        // filled in one pass, so a "%2" inside the tested text would stay as it is.
        if (ModeExtras::normalized(c.text).has_value() != c.openable)
            problems.append(QStringLiteral("openable(%1) should be %2").arg(c.text, flag(c.openable)));
    }
    return problems;
}

QString SelfTests::layoutOkLine()
{
    return QStringLiteral("LAYOUT CHECK OK: 13 templates × 1–9 windows × 4 gaps × 2 screens");
}

// Writes a list unambiguously on one line: the names a"b and c give ["a\"b", "c"], and an empty
// list gives [].
QString SelfTests::listText(const QStringList& items)
{
    QStringList quoted;
    for (const QString& item : items) {
        QString text;
        // Walks UTF-16 units. Both halves of a surrogate pair reach the default branch and are
        // copied unchanged, so characters such as emoji stay whole.
        for (const QChar c : item) {
            switch (c.unicode()) {
            case '"':
                text += QStringLiteral("\\\"");
                break;
            case '\'':
                text += QStringLiteral("\\'");
                break;
            case '\\':
                text += QStringLiteral("\\\\");
                break;
            case '\n':
                text += QStringLiteral("\\n");
                break;
            case '\r':
                text += QStringLiteral("\\r");
                break;
            case '\t':
                text += QStringLiteral("\\t");
                break;
            case 0:
                text += QStringLiteral("\\0");
                break;
            default:
                if (c.category() == QChar::Other_Control)
                    text += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
                else
                    text += c;
            }
        }
        quoted.append(QLatin1Char('"') + text + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool SelfTests::stopsLaunch()
{
    // The demo variable is left out on purpose of this test: it merely schedules an action, and
    // runIfRequested goes on after it.
    return isSet(layoutCheckVariable) || isSet(popoverSnapVariable) || isSet(templateTestVariable)
        || isSet(updateTestVariable);
}

bool SelfTests::endsWithoutDisplay()
{
    // In the order the switches are consulted: the first that ends the run decides.
    if (isSet(layoutCheckVariable))
        return true;
    // With the snap and template variables both set, runIfRequested starts the snap test, so the
    // template variable must not make the answer true.
    if (isSet(popoverSnapVariable))
        return false;
    return isSet(templateTestVariable) || isSet(updateTestVariable);
}

QString SelfTests::noDisplayLine(const QString& display)
{
    // The snap variable is named just when it decides the run; with the layout variable set as
    // well, endsWithoutDisplay is true and the line begins with "Quorvant".
    const bool snapTest = isSet(popoverSnapVariable) && !endsWithoutDisplay();
    // DISPLAY may hold anything: it is shown as plain text, on the one line, cut short.
    const QString shown = Characters::shortened(Characters::plainText(display, Characters::LineBreaks::spaced),
                                                maxShownDisplayLength);
    return (snapTest ? QString::fromLatin1(popoverSnapVariable) : QStringLiteral("Quorvant"))
         + (display.isEmpty() ? QStringLiteral(" needs an X11 display, and DISPLAY is not set")
                              : QStringLiteral(" needs an X11 display, and DISPLAY=%1 cannot be opened").arg(shown));
}

bool SelfTests::keepsModeListUnsaved()
{
    return isSet(templateTestVariable);
}

// True means that a started test now needs the event loop and will end the process from there;
// false lets the launch continue. The order of the checks must match endsWithoutDisplay.
bool SelfTests::runIfRequested(const SelfTestSources& sources)
{
    // layoutCheck and templateTest do not return, so neither needs a return statement after it.
    if (isSet(layoutCheckVariable))
        layoutCheck();
    if (isSet(popoverSnapVariable)) {
        popoverSnapTest(qEnvironmentVariable(popoverSnapVariable), sources);
        return true;
    }
    if (isSet(templateTestVariable))
        templateTest(qEnvironmentVariable(templateTestVariable), sources);
    // The accessor is handed over uncalled, and control falls through, so a demo run can be
    // combined with the update test.
    if (isSet(demoApplyVariable))
        scheduleDemoApply(qEnvironmentVariable(demoApplyVariable), sources.actions);
    if (isSet(updateTestVariable)) {
        updateTest(qEnvironmentVariable(updateTestVariable) == QStringLiteral("install"), sources);
        return true;
    }
    return false;
}
