/*
 * Runs mode switches of WindowEngine against a simulated desktop and checks what moves, when, and
 * what is reported. A test adds applications and windows, builds a mode from snapshots and calls
 * apply, which leaves the placing to queued work. runDue carries out the work due now, such as the
 * first pass, and runAll goes on through the delayed checks and retries. The simulation, queues
 * and log share one fake clock, so time-outs and delays can be compared exactly. Outcomes are read
 * from the simulation's windows and recorded requests, the log, and the results and failures the
 * fixture collects.
 */
#include "modes/WindowEngine.h"

#include "core/DiagnosticLog.h"
#include "platform/AppCatalog.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/sim/SimDesktop.h"

#include "support/LogMessages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <functional>
#include <tuple>
#include <vector>

using std::chrono::milliseconds;

namespace {

// Installed applications as a set of identities; launching records the request and lets
// the test decide what appears on the desktop.
class FakeCatalog final : public AppCatalog {
public:
    // The identity doubles as the second field of the record, so a test needs nothing more than a
    // set of identities to describe what is installed.
    std::optional<InstalledApp> installedApp(const QString& bundleID) override
    {
        if (!installed.contains(bundleID))
            return std::nullopt;
        return InstalledApp{bundleID, bundleID, QString(), QString()};
    }
    QList<InstalledApp> installedApps() override { return {}; }
    // The request is recorded before the installed check, so an attempt to launch an application
    // that is not installed would show up in `launched`. The hook runs inside the call, and
    // applications or windows it adds can be given a delay of their own.
    bool launch(const QString& bundleID) override
    {
        launched.append(bundleID);
        if (onLaunch)
            onLaunch(bundleID);
        return installed.contains(bundleID);
    }

    QSet<QString> installed;
    QStringList launched;
    std::function<void(const QString&)> onLaunch;
};

// The application's name is set to its identity, which is why log messages in these tests show
// names such as "mail". Workspace and minimised state stay at their defaults, as in a mode that
// was saved and not captured for an undo.
WindowSnapshot snapshot(const QString& bundleID, const QString& title, qint64 index, const QRectF& frame)
{
    WindowSnapshot result;
    result.bundleID = bundleID;
    result.appName = bundleID;
    result.title = title;
    result.index = index;
    result.setFrame(frame);
    return result;
}

// Hiding other applications and launching missing ones stay at their defaults; tests that need
// either switch it on afterwards.
Mode modeOf(const QList<WindowSnapshot>& windows)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Test");
    mode.windows = windows;
    return mode;
}

// Distinct frames on the 1440 x 900 simulated screen.
QRectF target(int n)
{
    // Window n is sent to (40 + 50n, 60 + 30n), so target(0) is 40,60 600x400 and target(4) is
    // 240,180 600x400. None of these equals the 700,500 300x200 that addWindow starts from, so an
    // unmoved window cannot pass for a placed one.
    return QRectF(40 + 50 * n, 60 + 30 * n, 600, 400);
}

class WindowEngineTest : public ::testing::Test {
public: // the table cases set the fixture up
    AppHandle addApp(qint64 pid, const QString& bundleID, bool hidden = false)
    {
        SimAppSpec spec;
        spec.pid = pid;
        spec.bundleID = bundleID;
        spec.hidden = hidden;
        return sim.addApp(spec);
    }

    // An absent title stands for a window that has none, which the choice table tests next to an
    // empty one. Windows start at the same frame, so a test can tell an untouched window by
    // 700,500 300x200.
    WindowId addWindow(const AppHandle& app, const std::optional<QString>& title, bool minimized = false)
    {
        SimWindowSpec spec;
        spec.title = title;
        spec.frame = QRectF(700, 500, 300, 200);
        spec.minimized = minimized;
        return sim.addWindow(app, spec);
    }

    // "editor", "chat" and "music", a window "E", "C" and "M" each, the editor's on workspace 0
    // and the others' on the workspaces given; workspace 1 in view.
    std::tuple<WindowId, WindowId, WindowId> addEditorChatAndMusic(qint64 chatWorkspace, qint64 musicWorkspace)
    {
        const WindowId editor = addWindow(addApp(10, QStringLiteral("editor")), QStringLiteral("E"));
        const WindowId chat = addWindow(addApp(11, QStringLiteral("chat")), QStringLiteral("C"));
        sim.setWindowWorkspace(chat, chatWorkspace);
        const WindowId music = addWindow(addApp(12, QStringLiteral("music")), QStringLiteral("M"));
        sim.setWindowWorkspace(music, musicWorkspace);
        // The view changes last, after the windows have their workspaces, so the editor's window
        // stays behind on workspace 0.
        sim.setWorkspaceInView(1);
        return {editor, chat, music};
    }

    // "frozen", pid 10, with one window "F": every request to it waits the time-out and fails.
    void addHungApp()
    {
        const AppHandle hung = addApp(10, QStringLiteral("frozen"));
        addWindow(hung, QStringLiteral("F"));
        sim.setHung(hung, true);
    }

    // The log's messages without their dates.
    QStringList logLines() const
    {
        return logMessages(log);
    }

    // A window of 0 stands for requests to any window. Times are clock readings, not offsets, so
    // tests that run several cases on one clock subtract their own start.
    QList<milliseconds> requestTimes(SimRequest::Kind kind, WindowId window = 0) const
    {
        QList<milliseconds> times;
        for (const SimRequest& request : sim.requests(kind)) {
            if (window == 0 || request.window == window)
                times.append(request.at);
        }
        return times;
    }

    // Applies `mode` and collects what it reports.
    void applyCollecting(const Mode& mode, WindowEngine::BeforeCallback before = {})
    {
        // The queue running at the moment of the report is stored next to the result, so a test
        // can check which thread a caller would be called on. In these tests a "switch result"
        // line appears in the log when a result callback is given; plain engine.apply calls leave
        // just the pass lines.
        engine.apply(mode, std::move(before), [this](const WindowService::ApplyResult& result) {
            results.append(result);
            resultQueues.append(queues.runningQueue());
        });
    }

    // Gives the times of the first `count` passes, counted from zero: with a retry delay of 0.7 s,
    // seven passes fall at 0, 0.7, 1.4 and so on up to 4.2 s.
    static QList<milliseconds> passTimes(int count)
    {
        QList<milliseconds> times;
        for (int attempt = 0; attempt < count; ++attempt)
            times.append(WindowEngine::retryDelay * attempt);
        return times;
    }

    // The order of these members matters. The simulation, queues and log take the clock, the log
    // and preferences take the folder, and the engine takes nearly everything above it. Being
    // last, the engine is destroyed first, while what it refers to still exists.
    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop sim{clock};
    ManualWorkQueues queues{clock};
    FakeCatalog catalog;
    DiagnosticLog log{folder.path(), clock};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    QStringList failures;
    // The numbers of a result are the applications arranged, those hidden, and those of the mode
    // that were not arranged: {2, 0, 1} goes with "arranged 2 of 3 apps, hidden 0 of 0".
    QList<WindowService::ApplyResult> results;
    QList<std::optional<WorkQueues::Queue>> resultQueues;
    WindowEngine engine{sim, sim, catalog, queues, log, preferences,
                        [this](const QString& text) { failures.append(text); }};
};

TEST_F(WindowEngineTest, PlacesMatchingWindowsInOnePassAndReportsWhatItReadBack)
{
    const AppHandle editor = addApp(10, QStringLiteral("editor"));
    const AppHandle browser = addApp(11, QStringLiteral("browser"));
    const WindowId notes = addWindow(editor, QStringLiteral("Notes"));
    const WindowId code = addWindow(editor, QStringLiteral("Code"));
    const WindowId web = addWindow(browser, QStringLiteral("Web"));

    // The editor's windows are saved in the opposite order to the one they were opened in.
    // Matching by position would swap Code and Notes, so the frames below show that the title
    // decides.
    const Mode mode = modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("Code"), 0, target(0)),
                              snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), 1, target(1)),
                              snapshot(QStringLiteral("browser"), QStringLiteral("Web"), 0, target(2))});

    applyCollecting(mode);
    EXPECT_TRUE(sim.requests(SimRequest::Kind::setFrame).isEmpty()) << "nothing moves before apply returns";
    // Runs the first pass but not the delayed check, so the windows have been sent off while the
    // result is still open.
    queues.runDue();
    EXPECT_TRUE(results.isEmpty()) << "the result waits for the check";

    queues.runAll();
    EXPECT_EQ(sim.windowFrame(code), target(0));
    EXPECT_EQ(sim.windowFrame(notes), target(1));
    EXPECT_EQ(sim.windowFrame(web), target(2));
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("place attempt 0: 2 apps, moved 3, missing 0"),
                                       QStringLiteral("switch result: arranged 2 of 2 apps, hidden 0 of 0")}));
    EXPECT_EQ(results, (QList<WindowService::ApplyResult>{{2, 0}}));
    EXPECT_EQ(resultQueues, (QList<std::optional<WorkQueues::Queue>>{WorkQueues::Queue::main}));
    // One request for the window list per application makes two; a second pass would have asked
    // both again.
    EXPECT_EQ(requestTimes(SimRequest::Kind::windows).size(), 2) << "one pass, no retry";
    EXPECT_TRUE(failures.isEmpty());
}

// Which saved window each of the application's windows ends up with.
struct ChoiceCase {
    const char* name;
    QList<std::optional<QString>> windowTitles;
    QList<std::pair<QString, qint64>> snapshots; // title, index; snapshot n targets target(n)
    QList<int> expected;                         // per window: the snapshot it took, -1 none
};

TEST_F(WindowEngineTest, ChoosesWindowsByTitleThenSavedPositionThenFirstFree)
{
    // The fallbacks show best in the last case. The snapshot titled "c" takes the third window in
    // spite of its index 0. The untitled one wants position 2, finds it taken and gets the first
    // free window, so the windows end up with snapshots 1, none and 0. Indexes -1 and 7 name no
    // window of three, so those snapshots take windows 0 and 1 in turn.
    const QList<ChoiceCase> cases = {
        {"same title twice: lower index takes the first",
         {QStringLiteral("Doc"), QStringLiteral("Doc")},
         {{QStringLiteral("Doc"), 1}, {QStringLiteral("Doc"), 0}},
         {1, 0}},
        {"untitled windows come back in their own places",
         {std::nullopt, std::nullopt, std::nullopt},
         {{QString(), 0}, {QString(), 1}, {QString(), 2}},
         {0, 1, 2}},
        {"untitled, saved in reverse order of the mode",
         {QString(), QString(), QString()},
         {{QString(), 2}, {QString(), 0}, {QString(), 1}},
         {1, 2, 0}},
        {"title that no longer matches falls back to the saved position",
         {QStringLiteral("a"), QStringLiteral("b")},
         {{QStringLiteral("gone"), 1}},
         {-1, 0}},
        {"negative and out-of-range indexes take the first free window",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         {{QString(), -1}, {QString(), 7}},
         {0, 1, -1}},
        {"saved position already taken by a title match: first free window",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
         {{QStringLiteral("c"), 0}, {QString(), 2}},
         {1, -1, 0}},
    };

    qint64 pid = 100;
    for (const ChoiceCase& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case gets an application of its own, because the windows of earlier cases stay on
        // the desktop and would otherwise be candidates too.
        const QString bundleID = QStringLiteral("app%1").arg(pid);
        const AppHandle app = addApp(pid++, bundleID);
        QList<WindowId> windows;
        for (const std::optional<QString>& title : test.windowTitles)
            windows.append(addWindow(app, title));
        QList<WindowSnapshot> snapshots;
        for (qsizetype n = 0; n < test.snapshots.size(); ++n)
            snapshots.append(snapshot(bundleID, test.snapshots.at(n).first, test.snapshots.at(n).second, target(int(n))));

        engine.apply(modeOf(snapshots));
        queues.runAll();

        for (qsizetype w = 0; w < windows.size(); ++w) {
            const int expected = test.expected.at(w);
            // A window that no snapshot took must still stand at the frame addWindow gave it.
            const QRectF wanted = expected < 0 ? QRectF(700, 500, 300, 200) : target(expected);
            EXPECT_EQ(sim.windowFrame(windows.at(w)), wanted) << "window " << w;
        }
    }
}

TEST_F(WindowEngineTest, ExtraSnapshotsCountAsMissingAndRetrySevenTimes)
{
    const AppHandle app = addApp(10, QStringLiteral("editor"));
    const WindowId only = addWindow(app, QStringLiteral("One"));
    // The mode asks for two windows of an application that has one. The second snapshot is never
    // satisfied, which keeps the passes going to the last attempt.
    engine.apply(modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("One"), 0, target(0)),
                         snapshot(QStringLiteral("editor"), QStringLiteral("Two"), 1, target(1))}));
    queues.runAll();

    // The later passes find the window where the first one put it: nothing more moves.
    QStringList expected{QStringLiteral("place attempt 0: 1 apps, moved 1, missing 1")};
    for (int attempt = 1; attempt <= WindowEngine::lastAttempt; ++attempt)
        expected.append(QStringLiteral("place attempt %1: 1 apps, moved 0, missing 1").arg(attempt));
    EXPECT_EQ(logLines(), expected);
    // The list of windows is asked for once per pass, so these requests mark when the passes ran.
    // Comparing with absolute times works because the clock starts at zero and nothing else in the
    // test moves it on.
    EXPECT_EQ(requestTimes(SimRequest::Kind::windows), passTimes(7)) << "a pass every 0.7 s";
    EXPECT_EQ(sim.windowFrame(only), target(0));
    EXPECT_TRUE(failures.isEmpty()) << "windows were placed, so nothing failed";
}

TEST_F(WindowEngineTest, LaunchesMissingAppsInTheBackgroundAndPlacesTheirLateWindows)
{
    catalog.installed = {QStringLiteral("mail")};
    WindowId late = 0;
    // The application turns up 1 s after the launch and its window after 1.5 s. Passes run at 0,
    // 0.7, 1.4 and 2.1 s, so attempt 2 sees the application without a window and attempt 3 is the
    // first to find the window and place it.
    catalog.onLaunch = [&](const QString& bundleID) {
        SimAppSpec spec;
        spec.pid = 50;
        spec.bundleID = bundleID;
        const AppHandle app = sim.addApp(spec, milliseconds(1000));
        SimWindowSpec window;
        window.title = QStringLiteral("Inbox");
        late = sim.addWindow(app, window, milliseconds(1500));
    };
    Mode mode = modeOf({snapshot(QStringLiteral("mail"), QStringLiteral("Inbox"), 0, target(0)),
                        snapshot(QStringLiteral("absent"), QString(), 0, target(1))});
    mode.launchMissingApps = true;

    applyCollecting(mode);
    // Checked before any queued work runs: apply itself does the launching. The catalog records
    // each launch request, so "absent" was never asked for.
    EXPECT_EQ(catalog.launched, QStringList{QStringLiteral("mail")}) << "an app that is not installed is skipped";
    EXPECT_TRUE(sim.requests(SimRequest::Kind::activate).isEmpty());

    queues.runAll();
    EXPECT_EQ(sim.windowFrame(late), target(0));
    const QStringList lines = logLines();
    // The entries up to index 6 are read below, so a shorter log has to end the test here instead
    // of reading past its end.
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines.at(0), QStringLiteral("place attempt 0: 0 apps, moved 0, missing 2"));
    EXPECT_EQ(lines.at(1), QStringLiteral("window \"Inbox\" of mail was not found"));
    EXPECT_EQ(lines.at(2), QStringLiteral("window \"\" of absent was not found"));
    EXPECT_EQ(lines.at(3), QStringLiteral("switch result: arranged 0 of 2 apps, hidden 0 of 0"));
    EXPECT_EQ(lines.at(5), QStringLiteral("place attempt 2: 1 apps, moved 0, missing 2"));
    EXPECT_EQ(lines.at(6), QStringLiteral("place attempt 3: 1 apps, moved 1, missing 1"));
    // Seven pass lines, two about windows not found and one switch result make ten. The result is
    // written after the first pass, ahead of attempt 1, and is not repeated when the window is
    // placed later.
    EXPECT_EQ(lines.size(), 10) << "the app that is not installed keeps the passes going";
    EXPECT_EQ(results, (QList<WindowService::ApplyResult>{{0, 0, 2}})) << "nothing stood anywhere after the first pass";
    EXPECT_TRUE(failures.isEmpty());
}

// The failure count: only when the last pass placed nothing while an app of the mode ran.
TEST_F(WindowEngineTest, ReportsFailureOnceAtTheLastAttemptOnlyWhenAnAppRan)
{
    struct Case {
        const char* name;
        std::function<void(WindowEngineTest&)> setUp;
        int failures;
    };
    // The first two cases have a running application but no window to place, one because the list
    // cannot be read and one because no window opens. In the third case nothing is installed or
    // running, so there was nothing that could have failed.
    const QList<Case> cases = {
        {"running app whose window list cannot be read",
         [](WindowEngineTest& t) {
             const AppHandle app = t.addApp(10, QStringLiteral("stuck"));
             t.addWindow(app, QStringLiteral("W"));
             t.sim.setWindowListUnreadable(app, true);
         },
         1},
        {"launched app that never opens a window",
         [](WindowEngineTest& t) {
             t.catalog.installed = {QStringLiteral("stuck")};
             t.catalog.onLaunch = [&t](const QString& id) { t.sim.addApp(SimAppSpec{60, id, QString(), true, false}); };
         },
         1},
        {"no app of the mode runs", [](WindowEngineTest&) {}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        failures.clear();
        test.setUp(*this);
        Mode mode = modeOf({snapshot(QStringLiteral("stuck"), QStringLiteral("W"), 0, target(0))});
        mode.launchMissingApps = true;
        // The clock runs on from case to case, so the time to the report is measured from here.
        const milliseconds start = clock.monotonic();
        engine.apply(mode);
        queues.runAll();
        EXPECT_EQ(failures.size(), test.failures);
        if (test.failures > 0) {
            EXPECT_EQ(failures.first(), QStringLiteral("switching modes"));
            // Six delays of 0.7 s: the failure is reported at 4.2 s, with the last pass itself,
            // and nothing is scheduled beyond it.
            EXPECT_EQ(clock.monotonic() - start, WindowEngine::retryDelay * WindowEngine::lastAttempt)
                << "reported after attempt 6, without waiting longer";
        }
        // The cases share the identity "stuck". An application or a launch hook left over would
        // make the next case find one running, and the last case depends on there being none.
        if (sim.hasApp(AppHandle{10, QStringLiteral("stuck")}))
            sim.removeApp(AppHandle{10, QStringLiteral("stuck")});
        if (sim.hasApp(AppHandle{60, QStringLiteral("stuck")}))
            sim.removeApp(AppHandle{60, QStringLiteral("stuck")});
        catalog.installed.clear();
        catalog.onLaunch = nullptr;
    }
}

TEST_F(WindowEngineTest, RestoresMinimizedWindowsAndUnhidesTheModesApps)
{
    // The two windows are out of sight for different reasons: one belongs to a hidden application,
    // the other is itself minimised. The application is shown again inside apply, the minimised
    // window by the queued work.
    const AppHandle hiddenApp = addApp(10, QStringLiteral("notes"));
    const WindowId hiddenWindow = addWindow(hiddenApp, QStringLiteral("N"));
    sim.setAppHidden(hiddenApp, true);
    const AppHandle other = addApp(11, QStringLiteral("viewer"));
    const WindowId minimized = addWindow(other, QStringLiteral("V"), true);

    engine.apply(modeOf({snapshot(QStringLiteral("notes"), QStringLiteral("N"), 0, target(0)),
                         snapshot(QStringLiteral("viewer"), QStringLiteral("V"), 0, target(1))}));
    EXPECT_FALSE(sim.appHidden(hiddenApp)) << "unhidden by the first pass before apply returned";

    queues.runAll();
    EXPECT_FALSE(sim.windowMinimized(minimized));
    EXPECT_EQ(sim.windowFrame(minimized), target(1));
    EXPECT_EQ(sim.windowFrame(hiddenWindow), target(0));
}

TEST_F(WindowEngineTest, HidesOtherAppsButNotOwnProcessOrThoseAlreadyHidden)
{
    const AppHandle member = addApp(10, QStringLiteral("editor"));
    addWindow(member, QStringLiteral("E"));
    const AppHandle front = addApp(11, QStringLiteral("chat"));
    addWindow(front, QStringLiteral("C"));
    sim.setFocus(front);
    const AppHandle alreadyHidden = addApp(12, QStringLiteral("music"), true);
    addWindow(alreadyHidden, QStringLiteral("M"));
    // This application carries the test's own process id, so the engine has to recognise it as
    // itself and leave it visible.
    const AppHandle own = addApp(QCoreApplication::applicationPid(), QStringLiteral("quorvant"));
    addWindow(own, QStringLiteral("Q"));

    Mode mode = modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("E"), 0, target(0))});
    mode.hideOtherApps = true;
    applyCollecting(mode);
    // There is no before-callback here, so hiding does not wait for a capture: it has happened by
    // the time apply returns and no queue has run yet.
    EXPECT_TRUE(sim.appHidden(front));
    EXPECT_FALSE(sim.appHidden(member));
    EXPECT_FALSE(sim.appHidden(own));
    QList<AppHandle> hidden;
    // Looking at the requests and not just at the final state shows that the music application,
    // hidden from the start, was not asked to hide again. It is not counted either: the result
    // below has one hidden application.
    for (const SimRequest& request : sim.requests(SimRequest::Kind::hide))
        hidden.append(request.app);
    EXPECT_EQ(hidden, QList<AppHandle>{front});
    queues.runAll();
    EXPECT_EQ(results, (QList<WindowService::ApplyResult>{{1, 1}}));
}

TEST_F(WindowEngineTest, HungAppCostsOneTimeOutPerPassAndDoesNotHoldUpOthers)
{
    addHungApp();
    const AppHandle fine = addApp(11, QStringLiteral("fine"));
    const WindowId window = addWindow(fine, QStringLiteral("W"));

    engine.apply(modeOf({snapshot(QStringLiteral("frozen"), QStringLiteral("F"), 0, target(0)),
                         snapshot(QStringLiteral("fine"), QStringLiteral("W"), 0, target(1))}));
    queues.runDue(); // the first pass only
    EXPECT_EQ(sim.windowFrame(window), target(1));
    // The clock moves on by exactly one time-out during the pass. After the first failed request,
    // the pass sends the hung application no other that would wait again.
    EXPECT_EQ(clock.monotonic(), sim.requestTimeout());

    queues.runAll();
    // The hung application still counts as one of the two running, and its snapshot as missing, so
    // there are seven passes. No failure follows, because the other application's window was
    // placed.
    EXPECT_EQ(logLines().value(0), QStringLiteral("place attempt 0: 2 apps, moved 1, missing 1"));
    EXPECT_EQ(logLines().size(), 7);
    EXPECT_TRUE(failures.isEmpty());
}

// The capture a switch takes for its undo reads every window of the mode's applications with
// all that placing them needs: the first pass reads each window once, so a hung application
// costs its time-out once before the others move, not once for the capture and again.
TEST_F(WindowEngineTest, WithACaptureTheFirstPassReadsEachWindowOnce)
{
    addHungApp();
    const AppHandle editor = addApp(11, QStringLiteral("editor"));
    const WindowId editorWindow = addWindow(editor, QStringLiteral("E"));
    const AppHandle chat = addApp(12, QStringLiteral("chat"));
    const WindowId chatWindow = addWindow(chat, QStringLiteral("C"));

    // The callback does nothing; passing one is what makes the engine take a capture. Chat is not
    // part of the mode, so its window is read for the capture alone.
    engine.apply(modeOf({snapshot(QStringLiteral("frozen"), QStringLiteral("F"), 0, target(0)),
                         snapshot(QStringLiteral("editor"), QStringLiteral("E"), 0, target(1))}),
                 [](const QList<WindowSnapshot>&) {});
    queues.runDue(); // the first pass only
    EXPECT_EQ(sim.windowFrame(editorWindow), target(1));
    EXPECT_EQ(clock.monotonic(), sim.requestTimeout());
    // Title and workspace serve both the capture and the choice of windows. A second request for
    // either would mean that the pass read the window again instead of using what the capture had
    // found.
    for (const WindowId window : {editorWindow, chatWindow}) {
        EXPECT_EQ(requestTimes(SimRequest::Kind::title, window).size(), 1) << window;
        EXPECT_EQ(requestTimes(SimRequest::Kind::workspace, window).size(), 1) << window;
    }
}

// The capture of the applications a switch does not place is not waited for before the moves:
// one that does not answer costs its time-out after the windows went out, and the capture that
// reaches the main thread still holds every window, in the order of the applications.
TEST_F(WindowEngineTest, AHungApplicationOutsideTheModeDoesNotHoldUpTheFirstMove)
{
    // The order of adding matters. Chat and the hung application come before the editor, so a
    // capture that went through the applications in order before moving anything would spend the
    // time-out first and the move would be late.
    const AppHandle chat = addApp(12, QStringLiteral("chat"));
    addWindow(chat, QStringLiteral("C"));
    addHungApp();
    const AppHandle editor = addApp(11, QStringLiteral("editor"));
    const WindowId window = addWindow(editor, QStringLiteral("E"));

    const milliseconds start = clock.monotonic();
    std::optional<QList<WindowSnapshot>> captured;
    engine.apply(modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("E"), 0, target(0))}),
                 [&captured](const QList<WindowSnapshot>& windows) { captured = windows; });
    queues.runDue(); // the first pass only

    // The move carries the time at which the switch began, so it went out before the time-out was
    // spent, although the same runDue call also waited for the hung application.
    EXPECT_EQ(requestTimes(SimRequest::Kind::setFrame, window), QList<milliseconds>{start});
    EXPECT_EQ(sim.windowFrame(window), target(0));
    EXPECT_EQ(clock.monotonic() - start, sim.requestTimeout()) << "the hung application is still read, once";
    queues.runAll();
    ASSERT_TRUE(captured);
    QStringList titles;
    for (const WindowSnapshot& snapshot : *captured)
        titles.append(snapshot.title);
    // Chat comes first because it was added first, even though the editor's window was read
    // earlier for its move. The hung application adds nothing to the capture.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("C"), QStringLiteral("E")}));
}

TEST_F(WindowEngineTest, VerificationCorrectsADriftingWindowAtMostTwice)
{
    struct Case {
        const char* name;
        int stubbornTimes;
        int expectedWrites;
        bool endsInPlace;
    };
    // The number of writes is the placement itself plus at most two corrections. A window that
    // drifts twice is in place after the third write; one that drifts every time gets three as
    // well and is then left 5 pixels off.
    const QList<Case> cases = {
        {"obeys at once", 0, 1, true},
        {"drifts once", 1, 2, true},
        {"drifts twice", 2, 3, true},
        {"always drifts", -1, 3, false},
    };
    qint64 pid = 10;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString bundleID = QStringLiteral("app%1").arg(pid);
        const AppHandle app = addApp(pid++, bundleID);
        const WindowId window = addWindow(app, QStringLiteral("W"));
        // With a count of 0 no drift is set at all, and -1 makes the window drift on every move.
        if (test.stubbornTimes != 0) {
            SimStubbornness drift;
            drift.drift = QPointF(5, 0);
            drift.times = test.stubbornTimes;
            sim.setStubborn(window, drift);
        }
        const milliseconds start = clock.monotonic();
        engine.apply(modeOf({snapshot(bundleID, QStringLiteral("W"), 0, target(0))}));
        queues.runAll();

        QList<milliseconds> writes = requestTimes(SimRequest::Kind::setFrame, window);
        ASSERT_EQ(writes.size(), test.expectedWrites);
        // Each correction belongs to a check one verify delay after the write before it, so the
        // writes fall at 0, 1 and 2 delays from the start of the case.
        for (int n = 0; n < writes.size(); ++n)
            EXPECT_EQ(writes.at(n) - start, WindowEngine::verifyDelay * n) << "write " << n;
        EXPECT_EQ(sim.windowFrame(window) == target(0), test.endsInPlace);
    }
}

TEST_F(WindowEngineTest, ANewerSwitchStopsTheRetriesAndChecksOfAnOlderOne)
{
    const AppHandle first = addApp(10, QStringLiteral("first"));
    const WindowId drifting = addWindow(first, QStringLiteral("A"));
    SimStubbornness drift;
    drift.drift = QPointF(20, 20);
    sim.setStubborn(drifting, drift);
    const AppHandle second = addApp(11, QStringLiteral("second"));
    const WindowId steady = addWindow(second, QStringLiteral("B"));

    // The mode gives the older switch two reasons to carry on: the drifting window calls for
    // corrections and "ghost" never turns up, which calls for more passes. Both have to end when
    // the next switch begins.
    engine.apply(modeOf({snapshot(QStringLiteral("first"), QStringLiteral("A"), 0, target(0)),
                         snapshot(QStringLiteral("ghost"), QString(), 0, target(1))}));
    queues.runDue();
    // An undo: no before-callback, same as any other switch.
    engine.apply(modeOf({snapshot(QStringLiteral("second"), QStringLiteral("B"), 0, target(2))}));
    queues.runAll();

    // The older pass's window drifted off its frame: it did not move where it was sent.
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("place attempt 0: 1 apps, moved 0, missing 1"),
                                       QStringLiteral("place attempt 0: 1 apps, moved 1, missing 0")}));
    EXPECT_EQ(requestTimes(SimRequest::Kind::setFrame, drifting).size(), 1) << "no correction after the newer switch";
    EXPECT_EQ(sim.windowFrame(steady), target(2));
}

TEST_F(WindowEngineTest, AReleasedWindowIsLeftAloneWhileTheRestOfTheSwitchGoesOn)
{
    const AppHandle editor = addApp(10, QStringLiteral("editor"));
    const WindowId notes = addWindow(editor, QStringLiteral("Notes"));
    const WindowId code = addWindow(editor, QStringLiteral("Code"));
    // "ghost" never runs, so the passes go on to the last attempt.
    engine.apply(modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), 0, target(0)),
                         snapshot(QStringLiteral("ghost"), QString(), 0, target(1))}));
    queues.runDue();
    ASSERT_EQ(sim.windowFrame(notes), target(0));

    // The user snaps it between the first pass and its check.
    const QRectF snapped(8, 33, 712, 859);
    // The release has to come before the pending check runs. The check would otherwise find the
    // window off its target and send it back.
    engine.release(editor, notes);
    // This moves the window in the simulation directly and is not recorded as a request, so the
    // count of one below stands for the engine's own first move.
    sim.setWindowFrame(notes, snapped);
    queues.runAll();

    EXPECT_EQ(sim.windowFrame(notes), snapped) << "neither the checks nor the later passes move it back";
    EXPECT_EQ(requestTimes(SimRequest::Kind::setFrame, notes).size(), 1);
    EXPECT_EQ(sim.windowFrame(code), QRectF(700, 500, 300, 200)) << "no other window takes its place";
    // Snapped before its check, the window is not read back as moved by the switch.
    QStringList expected;
    // Just "ghost" counts as missing. The released window is neither missing nor moved, and its
    // snapshot is not handed on to the Code window, which is still free.
    for (int attempt = 0; attempt <= WindowEngine::lastAttempt; ++attempt)
        expected.append(QStringLiteral("place attempt %1: 1 apps, moved 0, missing 1").arg(attempt));
    EXPECT_EQ(logLines(), expected) << "the retries for the missing app still run";
    EXPECT_TRUE(failures.isEmpty()) << "a window left where the user put it is no failure";

    // The next switch places it again.
    engine.apply(modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("Notes"), 0, target(2))}));
    queues.runAll();
    EXPECT_EQ(sim.windowFrame(notes), target(2));
}

TEST_F(WindowEngineTest, SupersededSwitchStillReportsItsCaptureButHidesAndMovesNothing)
{
    const AppHandle member = addApp(10, QStringLiteral("editor"));
    const WindowId window = addWindow(member, QStringLiteral("E"));
    const AppHandle other = addApp(11, QStringLiteral("chat"));
    addWindow(other, QStringLiteral("C"));

    // The switch is superseded before any queue runs. Because it was given a callback, its hiding
    // waits until the capture is handed over, and by then the newer switch has taken its place.
    Mode hiding = modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("E"), 0, target(0))});
    hiding.hideOtherApps = true;
    int calls = 0;
    engine.apply(hiding, [&](const QList<WindowSnapshot>&) { ++calls; });
    engine.apply(modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("E"), 0, target(1))}));
    queues.runAll();

    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(sim.appHidden(other));
    EXPECT_EQ(sim.windowFrame(window), target(1));
}

TEST_F(WindowEngineTest, BeforeCallbackGetsTheLayoutBeforeAnythingChanged)
{
    const AppHandle member = addApp(10, QStringLiteral("editor"));
    const WindowId window = addWindow(member, QStringLiteral("E"));
    const AppHandle other = addApp(11, QStringLiteral("chat"));
    addWindow(other, QStringLiteral("C"));

    Mode mode = modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("E"), 0, target(0))});
    mode.hideOtherApps = true;
    std::optional<QList<WindowSnapshot>> captured;
    // Starts as true, so the check that nothing was hidden yet also fails if the callback is never
    // called.
    bool otherHiddenAtCallback = true;
    std::optional<WorkQueues::Queue> callbackQueue;
    applyCollecting(mode, [&](const QList<WindowSnapshot>& windows) {
        captured = windows;
        otherHiddenAtCallback = sim.appHidden(other);
        callbackQueue = queues.runningQueue();
    });
    EXPECT_FALSE(captured) << "the capture runs on the engine queue, after apply returned";
    EXPECT_FALSE(sim.appHidden(other));

    queues.runAll();
    ASSERT_TRUE(captured);
    QStringList titles;
    for (const WindowSnapshot& snapshot : *captured) {
        titles.append(snapshot.title);
        // The windows may already be moving when the callback runs, so the frames must come from a
        // reading taken before the first move. Each window must still show the frame it started
        // with.
        EXPECT_EQ(snapshot.frame(), QRectF(700, 500, 300, 200));
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("E"), QStringLiteral("C")}));
    // Hiding follows the callback, so the caller can store the old layout before other
    // applications disappear.
    EXPECT_FALSE(otherHiddenAtCallback);
    EXPECT_EQ(callbackQueue, WorkQueues::Queue::main);
    EXPECT_TRUE(sim.appHidden(other));
    EXPECT_EQ(sim.windowFrame(window), target(0));
    EXPECT_EQ(results, (QList<WindowService::ApplyResult>{{1, 1}}));
}

// The first pass of a switch with a capture moves the windows before the capture reaches the
// main thread. Stopping the switch in between (an undo) hands back what it captured, so the
// windows can go back; stopping it before it moved hands back nothing, and nothing moves.
TEST_F(WindowEngineTest, StoppingASwitchHandsBackItsCaptureOnlyOnceItHasMovedWindows)
{
    // The main queue's tasks wait until the test lets them go.
    struct HeldMainQueue final : WorkQueues {
        explicit HeldMainQueue(ManualWorkQueues& queues)
            : inner(queues)
        {
        }
        void post(Queue queue, Task task, milliseconds delay) override
        {
            // Work for the engine's queue passes straight through with its delay, so passes and
            // checks run as usual. A main-queue task is kept without its delay and is due at once
            // when released.
            if (queue == Queue::main)
                held.push_back(std::move(task));
            else
                inner.post(queue, std::move(task), delay);
        }
        // Hands the tasks to the real queues without running them, so a test still has to call
        // runAll afterwards. The list is cleared because its entries have been moved from.
        void release()
        {
            for (Task& task : held)
                inner.post(Queue::main, std::move(task));
            held.clear();
        }
        ManualWorkQueues& inner;
        std::vector<Task> held;
    } held(queues);
    // A second engine on the same desktop, since the fixture's own posts straight to the queues
    // and could not be stopped between the move and the hand-over.
    WindowEngine stopping{sim, sim, catalog, held, log, preferences, {}};

    const AppHandle editor = addApp(10, QStringLiteral("editor"));
    const WindowId window = addWindow(editor, QStringLiteral("E"));
    const QRectF start(700, 500, 300, 200);
    const Mode mode = modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("E"), 0, target(0))});
    int calls = 0;
    const auto count = [&calls](const QList<WindowSnapshot>&) { ++calls; };
    EXPECT_FALSE(stopping.stop()) << "no switch at work";

    stopping.apply(mode, count);
    // Apply has been called but no queue has run, so there is no capture to return. The work
    // already posted runs below and must leave the window alone.
    EXPECT_FALSE(stopping.stop()) << "stopped before its first pass";
    held.release();
    queues.runAll();
    EXPECT_EQ(sim.windowFrame(window), start);

    stopping.apply(mode, count);
    queues.runDue(); // the first pass; its hand-over to the main thread is held
    ASSERT_EQ(sim.windowFrame(window), target(0));
    // The window is at its target while the callback is still held. The caller has no layout to go
    // back to at this point, except for the one stop returns.
    const std::optional<QList<WindowSnapshot>> moved = stopping.stop();
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->size(), 1);
    EXPECT_EQ(moved->first().frame(), start);
    EXPECT_FALSE(stopping.stop()) << "handed back once";

    // The returned windows are applied as an ordinary mode, which is how the undo works. The held
    // hand-over of the stopped switch is let go after that and must not disturb the newer one.
    stopping.apply(modeOf(*moved));
    held.release();
    queues.runAll();
    EXPECT_EQ(sim.windowFrame(window), start);
    EXPECT_EQ(calls, 2) << "each capture still reaches the main thread";
}

// A terminal that runs one process per window: the windows of all its processes are one
// application's, in the order they were opened.
TEST_F(WindowEngineTest, EveryProcessOfAnApplicationTakesPartInTheOrderItsWindowsOpened)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, qint64>> snapshots; // title, index; snapshot n targets target(n)
        QList<int> expected;                         // per window, in opening order
    };
    const QList<Case> cases{
        {"saved with positions across the processes", {{QString(), 0}, {QString(), 1}, {QString(), 2}}, {0, 1, 2}},
        {"saved before, every window at position 0: by title",
         {{QStringLiteral("three"), 0}, {QStringLiteral("one"), 0}, {QStringLiteral("two"), 0}},
         {1, 2, 0}},
    };
    qint64 pid = 10;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString bundleID = QStringLiteral("term%1").arg(pid);
        // Windows one and three belong to the first process, two to a second one, which an
        // earlier switch hid; a third process has no window.
        const AppHandle first = addApp(pid++, bundleID);
        const AppHandle second = addApp(pid++, bundleID);
        addApp(pid++, bundleID);
        // The opening order is one, two, three across two processes. Going through the processes
        // one after the other would give one, three, two, and the first case would then swap the
        // last two windows.
        const QList<WindowId> windows{addWindow(first, QStringLiteral("one")), addWindow(second, QStringLiteral("two")),
                                      addWindow(first, QStringLiteral("three"))};
        sim.hide(second);
        QList<WindowSnapshot> snapshots;
        for (qsizetype n = 0; n < test.snapshots.size(); ++n)
            snapshots.append(snapshot(bundleID, test.snapshots.at(n).first, test.snapshots.at(n).second, target(int(n))));

        // The log file and the results pile up within the fixture. Both are emptied here, so that
        // first() and the comparison below see this case alone.
        QFile::remove(log.filePath());
        results.clear();
        applyCollecting(modeOf(snapshots));
        queues.runAll();

        for (qsizetype w = 0; w < windows.size(); ++w)
            EXPECT_EQ(sim.windowFrame(windows.at(w)), target(test.expected.at(w))) << "window " << w;
        EXPECT_FALSE(sim.windowMinimized(windows.at(1)));
        EXPECT_EQ(logLines().first(), QStringLiteral("place attempt 0: 1 apps, moved 3, missing 0"));
        // Three processes with one identity count as a single application arranged, in the result
        // as in the pass line.
        EXPECT_EQ(results, (QList<WindowService::ApplyResult>{{1, 0}}));
    }
}

TEST_F(WindowEngineTest, HidingTakesEveryProcessOfAnApplicationAndCountsItOnce)
{
    const AppHandle member = addApp(10, QStringLiteral("editor"));
    addWindow(member, QStringLiteral("E"));
    QList<AppHandle> terminals;
    // Three processes, 20 to 22, share one identity. Each has to be hidden separately, while the
    // result and the log count them as one application.
    for (qint64 pid = 20; pid < 23; ++pid) {
        terminals.append(addApp(pid, QStringLiteral("xterm")));
        addWindow(terminals.last(), QStringLiteral("xterm"));
    }

    Mode mode = modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("E"), 0, target(0))});
    mode.hideOtherApps = true;
    applyCollecting(mode);
    queues.runAll();

    for (const AppHandle& terminal : terminals)
        EXPECT_TRUE(sim.appHidden(terminal)) << terminal.pid;
    EXPECT_EQ(results, (QList<WindowService::ApplyResult>{{1, 1}}));
    EXPECT_EQ(logLines().last(), QStringLiteral("switch result: arranged 1 of 1 apps, hidden 1 of 1"));
}

// The result counts what the window manager did: a tiling one keeps its tiled windows where
// they are and does not minimise them; a terminal rounds its size to character cells.
TEST_F(WindowEngineTest, TheResultCountsWhatStandsAtItsFrameAndWhatWasMinimised)
{
    struct Case {
        const char* name;
        SimStubbornness editor; // how the editor's window takes requests
        SimStubbornness chat;   // and the chat window, which the switch hides
        QSizeF editorStep;      // the editor window's size steps
        int editorWrites;       // moves the editor's window got
        WindowService::ApplyResult result;
        QStringList lines; // %1 standing for the editor's window
    };
    SimStubbornness obeys;
    obeys.times = 0;
    SimStubbornness tiled;
    tiled.ignoresMoves = true;
    tiled.ignoresMinimize = true;
    // The tiled window is asked to move three times, once by the pass and once by each of the two
    // checks. It is then reported with the frame it has and the one it was asked for. The
    // terminal's window is left after a single move: 595x390 is less than one cell of 7 by 15
    // short of 600x400, so it counts as arranged.
    const QList<Case> cases{
        {"stacking window manager",
         obeys,
         obeys,
         {},
         1,
         {1, 1},
         {"place attempt 0: 1 apps, moved 1, missing 0", "switch result: arranged 1 of 1 apps, hidden 1 of 1"}},
        {"tiling window manager",
         tiled,
         tiled,
         {},
         3,
         {0, 0, 1},
         {"place attempt 0: 1 apps, moved 0, missing 0", "window 0x%1 of editor stays at 700,500 300x200, asked for 40,60 600x400",
          "chat was not minimised",
          "switch result: arranged 0 of 1 apps, hidden 0 of 1"}},
        {"a terminal's cells round its size down",
         obeys,
         obeys,
         {7, 15},
         1,
         {1, 1},
         {"place attempt 0: 1 apps, moved 1, missing 0", "switch result: arranged 1 of 1 apps, hidden 1 of 1"}},
    };
    qint64 pid = 10;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const AppHandle editor = addApp(pid++, QStringLiteral("editor"));
        SimWindowSpec spec;
        spec.title = QStringLiteral("E");
        spec.frame = QRectF(700, 500, 300, 200);
        spec.sizeStep = test.editorStep;
        const WindowId window = sim.addWindow(editor, spec);
        sim.setStubborn(window, test.editor);
        const AppHandle chat = addApp(pid++, QStringLiteral("chat"));
        sim.setStubborn(addWindow(chat, QStringLiteral("C")), test.chat);

        Mode mode = modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("E"), 0, target(0))});
        mode.hideOtherApps = true;
        // The request record is cleared along with the log and the results, so each case is judged
        // by what its own switch did.
        QFile::remove(log.filePath());
        sim.clearRequests();
        results.clear();
        applyCollecting(mode);
        queues.runAll();

        EXPECT_EQ(results, QList<WindowService::ApplyResult>{test.result});
        EXPECT_EQ(requestTimes(SimRequest::Kind::setFrame, window).size(), test.editorWrites);
        QStringList lines;
        // The window's id is known only at run time and is logged in hexadecimal. Lines without a
        // %1 are left as they are, because QString::arg warns when there is no marker to replace.
        for (const QString& line : test.lines)
            lines.append(line.contains(QLatin1String("%1")) ? line.arg(window, 0, 16) : line);
        EXPECT_EQ(logLines(), lines);
        // A default-made QSizeF counts as empty, which marks the cases without cells. For the
        // terminal, 600 / 7 allows 85 columns, or 595 pixels, and 400 / 15 allows 26 rows, or 390
        // pixels; the corner is exactly where it was sent.
        if (!test.editorStep.isEmpty()) {
            const QRectF landed = sim.windowFrame(window).value_or(QRectF());
            EXPECT_EQ(landed, QRectF(target(0).topLeft(), QSizeF(595, 390)));
        }
        // The next case uses the same two identities under new process ids. Applications left
        // running would join it as further processes of the editor and the chat.
        sim.removeApp(editor);
        sim.removeApp(chat);
    }
}

// Workspace 1 in view: the mode's windows on workspaces 0 and 2 come over to it, the capture
// keeps where every one of them was, and applying the capture (as an undo does) sends each
// back to its own workspace and frame.
TEST_F(WindowEngineTest, ASwitchBringsItsWindowsToTheWorkspaceInViewAndTheCaptureSendsThemBack)
{
    const QRectF start(700, 500, 300, 200);
    const auto [editorWindow, chatWindow, musicWindow] = addEditorChatAndMusic(2, 1);

    // These snapshots name no workspace, so their windows go to the one in view. Music is outside
    // the mode and already in view, which makes it the one to be hidden.
    Mode mode = modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("E"), 0, target(0)),
                        snapshot(QStringLiteral("chat"), QStringLiteral("C"), 0, target(1))});
    mode.hideOtherApps = true;
    QList<WindowSnapshot> captured;
    applyCollecting(mode, [&](const QList<WindowSnapshot>& windows) { captured = windows; });
    queues.runAll();

    EXPECT_EQ(sim.windowWorkspace(editorWindow), 1);
    EXPECT_EQ(sim.windowWorkspace(chatWindow), 1);
    EXPECT_EQ(sim.windowFrame(editorWindow), target(0));
    EXPECT_EQ(sim.windowFrame(chatWindow), target(1));
    EXPECT_TRUE(sim.windowMinimized(musicWindow)) << "hidden on the workspace in view";
    EXPECT_EQ(results, (QList<WindowService::ApplyResult>{{2, 1, 0}}));
    // The capture names a workspace for each window, unlike a saved mode. It holds the mode's
    // windows although two of them were out of view, since the switch is about to move them.
    QList<std::pair<QString, std::optional<qint64>>> places;
    for (const WindowSnapshot& window : captured) {
        places.append({window.title, window.workspace});
        EXPECT_EQ(window.frame(), start);
        EXPECT_FALSE(window.minimized);
    }
    EXPECT_EQ(places, (QList<std::pair<QString, std::optional<qint64>>>{
                          {QStringLiteral("E"), 0}, {QStringLiteral("C"), 2}, {QStringLiteral("M"), 1}}));

    // The view is moved to a workspace none of the windows came from. If the undo went by the view
    // and not by the capture, the three windows would gather on 3.
    sim.setWorkspaceInView(3); // the user has gone on meanwhile
    applyCollecting(modeOf(captured));
    queues.runAll();
    EXPECT_EQ(sim.windowWorkspace(editorWindow), 0);
    EXPECT_EQ(sim.windowWorkspace(chatWindow), 2);
    EXPECT_EQ(sim.windowWorkspace(musicWindow), 1);
    for (WindowId window : {editorWindow, chatWindow, musicWindow})
        EXPECT_EQ(sim.windowFrame(window), start);
    EXPECT_FALSE(sim.windowMinimized(musicWindow));
    EXPECT_EQ(results.last(), (WindowService::ApplyResult{3, 0, 0}));
}

// A minimised window of the mode's, and one of its application's that the mode leaves alone,
// are captured as they were: the undo minimises the one the switch restored again.
TEST_F(WindowEngineTest, TheCaptureKeepsAModeWindowsMinimisedStateForTheUndo)
{
    const AppHandle editor = addApp(10, QStringLiteral("editor"));
    const WindowId shown = addWindow(editor, QStringLiteral("E"));
    const WindowId minimized = addWindow(editor, QStringLiteral("F"), true);

    QList<WindowSnapshot> captured;
    applyCollecting(modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("F"), 1, target(0))}),
                    [&](const QList<WindowSnapshot>& windows) { captured = windows; });
    queues.runAll();
    ASSERT_FALSE(sim.windowMinimized(minimized));
    // The mode names one window, but the capture takes in the application's other window as well.
    // The size is checked first because both entries are read by index below.
    ASSERT_EQ(captured.size(), 2);
    EXPECT_FALSE(captured[0].minimized);
    EXPECT_TRUE(captured[1].minimized);

    applyCollecting(modeOf(captured));
    queues.runAll();
    EXPECT_TRUE(sim.windowMinimized(minimized));
    EXPECT_FALSE(sim.windowMinimized(shown));
    // Being minimised does not excuse the window from its old frame: it has to be back there for
    // when the user opens it again.
    EXPECT_EQ(sim.windowFrame(minimized), QRectF(700, 500, 300, 200));
}

// What is on other workspaces is neither saved nor hidden: capture and hiding keep to the
// workspace in view (and windows shown on all of them).
TEST_F(WindowEngineTest, CaptureAndHidingKeepToTheWorkspaceInView)
{
    const AppHandle editor = addApp(10, QStringLiteral("editor"));
    addWindow(editor, QStringLiteral("E"));
    const AppHandle music = addApp(11, QStringLiteral("music"));
    const WindowId here = addWindow(music, QStringLiteral("Here"));
    const WindowId there = addWindow(music, QStringLiteral("There"));
    const WindowId everywhere = addWindow(music, QStringLiteral("Everywhere"));
    sim.setWindowWorkspace(there, 1);
    sim.setWindowWorkspace(everywhere, Desktop::everyWorkspace);
    const AppHandle viewer = addApp(12, QStringLiteral("viewer"));
    const WindowId elsewhere = addWindow(viewer, QStringLiteral("V"));
    sim.setWindowWorkspace(elsewhere, 1);

    // Uses the service directly, without an engine: this is the capture that saves a mode, as
    // opposed to the one a switch takes for its undo. The workspace in view is still 0, where the
    // windows without a workspace set here stand.
    const WindowService service(sim);
    QStringList titles;
    for (const WindowSnapshot& window : service.capture(service.visibleApps())) {
        titles.append(window.title);
        EXPECT_FALSE(window.workspace) << "a saved window goes to whichever workspace is in view";
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("E"), QStringLiteral("Here"), QStringLiteral("Everywhere")}));

    Mode mode = modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("E"), 0, target(0))});
    mode.hideOtherApps = true;
    applyCollecting(mode);
    queues.runAll();
    // The music application is hidden window by window: the two that can be seen are minimised,
    // and the one on workspace 1 keeps its state.
    EXPECT_TRUE(sim.windowMinimized(here));
    EXPECT_TRUE(sim.windowMinimized(everywhere));
    EXPECT_FALSE(sim.windowMinimized(there));
    EXPECT_FALSE(sim.windowMinimized(elsewhere));
    // The viewer had nothing in view to hide: it is neither counted nor said to have stayed.
    EXPECT_EQ(results, (QList<WindowService::ApplyResult>{{1, 1}}));
    EXPECT_EQ(logLines().last(), QStringLiteral("switch result: arranged 1 of 1 apps, hidden 1 of 1"));
    EXPECT_FALSE(logLines().contains(QStringLiteral("viewer was not minimised")));
}

// The line of a placement pass counts the windows that needed moving (off their frame, on
// another workspace, or minimised) and stand at their frames when read back: not one that was
// in place already, nor one the window manager keeps where it is. The same with the capture a
// switch takes and without it (an undo).
TEST_F(WindowEngineTest, ThePassLineCountsTheWindowsThatNeededMovingAndMoved)
{
    struct Window {
        const char* name;
        QRectF frame;
        qint64 workspace;
        bool minimized;
        bool keptInPlace;
    };
    const QRectF away(700, 500, 300, 200);
    // Window n is sent to target(n), so "inPlace", "otherWorkspace" and "minimised" already have
    // their final frames and the last two lack only the workspace or the restoring. Counting
    // "away", "otherWorkspace" and "minimised" gives the 3 expected below; "inPlace" needed
    // nothing and "kept" refuses to move.
    const QList<Window> windows{
        {"inPlace", target(0), 1, false, false},
        {"away", away, 1, false, false},
        {"otherWorkspace", target(2), 0, false, false},
        {"minimised", target(3), 1, true, false},
        {"kept", away, 1, false, true},
    };
    sim.setWorkspaceInView(1);
    SimStubbornness kept;
    kept.ignoresMoves = true;
    qint64 pid = 10;
    for (const bool withCapture : {true, false}) {
        SCOPED_TRACE(withCapture ? "with a capture" : "without one");
        QList<WindowSnapshot> snapshots;
        for (qsizetype n = 0; n < windows.size(); ++n) {
            const Window& window = windows.at(n);
            // The process id is part of the identity, so the second round does not match windows
            // left from the first, which are already in place.
            const QString bundleID = QStringLiteral("%1%2").arg(QLatin1String(window.name)).arg(pid);
            SimWindowSpec spec;
            spec.title = QStringLiteral("W");
            spec.frame = window.frame;
            spec.workspace = window.workspace;
            spec.minimized = window.minimized;
            const WindowId id = sim.addWindow(addApp(pid++, bundleID), spec);
            if (window.keptInPlace)
                sim.setStubborn(id, kept);
            snapshots.append(snapshot(bundleID, QStringLiteral("W"), 0, target(int(n))));
        }
        QFile::remove(log.filePath());
        if (withCapture)
            applyCollecting(modeOf(snapshots), [](const QList<WindowSnapshot>&) {});
        else
            applyCollecting(modeOf(snapshots));
        queues.runAll();
        // value(0) gives an empty string when nothing was logged, so the test fails with the whole
        // log printed instead of stopping on a bad index.
        EXPECT_EQ(logLines().value(0), QStringLiteral("place attempt 0: 5 apps, moved 3, missing 0"))
            << logLines().join(u'\n').toStdString();
    }
}

// Where the window manager names its workspaces, an undo finds each by its name: a tiling one
// drops a workspace once it is emptied and numbers the ones after it anew. A window whose
// workspace is gone stays in view as it is, and is told as not put back.
TEST_F(WindowEngineTest, AnUndoFindsEachWorkspaceByItsNameAndLeavesAWindowWhoseWorkspaceIsGone)
{
    sim.setWorkspaceNames({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    const QRectF start(700, 500, 300, 200);
    const auto [editorWindow, chatWindow, musicWindow] = addEditorChatAndMusic(2, 3);

    QList<WindowSnapshot> captured;
    applyCollecting(modeOf({snapshot(QStringLiteral("editor"), QStringLiteral("E"), 0, target(0)),
                            snapshot(QStringLiteral("chat"), QStringLiteral("C"), 0, target(1)),
                            snapshot(QStringLiteral("music"), QStringLiteral("M"), 0, target(2))}),
                    [&](const QList<WindowSnapshot>& windows) { captured = windows; });
    queues.runAll();
    // The undo proves something only if the windows have really left their workspaces, so the test
    // ends here if one has stayed behind.
    for (WindowId window : {editorWindow, chatWindow, musicWindow})
        ASSERT_EQ(sim.windowWorkspace(window), 1);
    QStringList names;
    // The word "none" makes a window without a workspace name stand out in the comparison.
    for (const WindowSnapshot& window : captured)
        names.append(window.workspaceName.value_or(QStringLiteral("none")));
    EXPECT_EQ(names, (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));

    // "3" is emptied and dropped: "4" is number 2 now.
    sim.setWorkspaceNames({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")});
    QFile::remove(log.filePath());
    applyCollecting(modeOf(captured));
    queues.runAll();
    EXPECT_EQ(sim.windowWorkspace(editorWindow), 0);
    EXPECT_EQ(sim.windowWorkspace(musicWindow), 2);
    EXPECT_EQ(sim.windowFrame(editorWindow), start);
    EXPECT_EQ(sim.windowFrame(musicWindow), start);
    EXPECT_EQ(sim.windowWorkspace(chatWindow), 1) << "stays in view";
    EXPECT_EQ(sim.windowFrame(chatWindow), target(1)) << "as it is";
    EXPECT_EQ(results.last(), (WindowService::ApplyResult{2, 0, 1}));
    // Nothing is missing, because chat's window was found; it is just not put back. That leaves
    // two windows moved and two of three applications arranged.
    EXPECT_EQ(logLines(), (QStringList{QStringLiteral("place attempt 0: 3 apps, moved 2, missing 0"),
                                       QStringLiteral("window 0x%1 of chat was not put back: its workspace \"3\" is gone")
                                           .arg(chatWindow, 0, 16),
                                       QStringLiteral("switch result: arranged 2 of 3 apps, hidden 0 of 0")}));
}

// A window the window manager keeps on its workspace is not arranged, whatever its frame.
TEST_F(WindowEngineTest, AWindowLeftOnAnotherWorkspaceIsNotCountedAsArranged)
{
    const AppHandle chat = addApp(11, QStringLiteral("chat"));
    const WindowId window = addWindow(chat, QStringLiteral("C"));
    sim.setWindowWorkspace(window, 2);
    // The window takes its new frame but refuses to change workspace, so a check of the frame
    // alone would call it arranged.
    SimStubbornness pinned;
    pinned.times = 0;
    pinned.ignoresWorkspaceMoves = true;
    sim.setStubborn(window, pinned);
    sim.setWorkspaceInView(1);

    applyCollecting(modeOf({snapshot(QStringLiteral("chat"), QStringLiteral("C"), 0, target(1))}));
    queues.runAll();
    EXPECT_EQ(sim.windowFrame(window), target(1));
    EXPECT_EQ(results, (QList<WindowService::ApplyResult>{{0, 0, 1}}));
    // A wrong workspace is corrected like a wrong frame: asked for once by the pass and again by
    // each of the two checks, then given up and logged.
    EXPECT_EQ(sim.requests(SimRequest::Kind::setWorkspace).size(), 3) << "asked at the pass and at both checks";
    EXPECT_TRUE(logLines().contains(QStringLiteral("window 0x%1 of chat stays on workspace 2, asked for 1").arg(window, 0, 16)))
        << logLines().join(u'\n').toStdString();
}

} // namespace
