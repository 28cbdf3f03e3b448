/*
 * Exercises window capture, frame access and the listing of applications against a simulated
 * desktop, so no real window system takes part. The tests typically add applications and windows
 * to the simulator, hide or spoil some, then pass the result of visibleApps to capture and compare
 * titles and indexes. An index is a window's position among the standard windows of its
 * application, so a window left out of the capture shows up as a gap in the numbers. Time outs are
 * measured on the fake clock, while the test of parallel reading needs a real thread and a real
 * deadline.
 */
#include "modes/WindowService.h"

#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <future>
#include <thread>

using std::chrono::milliseconds;

namespace {

class WindowServiceTest : public ::testing::Test {
protected:
    // The process ID and the bundle ID together make up the returned handle. A name left empty
    // makes the service show the bundle ID instead.
    AppHandle addApp(qint64 pid, const QString& bundleID, const QString& name = QString())
    {
        SimAppSpec spec;
        spec.pid = pid;
        spec.bundleID = bundleID;
        spec.name = name;
        return sim.addApp(spec);
    }

    // A title of nullopt is a window that has no title at all, which differs from one whose title
    // cannot be read. The default frame is well above the size limit for capture, so tests about
    // other rules are not disturbed by it.
    WindowId addWindow(const AppHandle& app, const std::optional<QString>& title,
                       const QRectF& frame = QRectF(100, 100, 400, 300),
                       SimWindowType type = SimWindowType::normal)
    {
        SimWindowSpec spec;
        spec.title = title;
        spec.frame = frame;
        spec.type = type;
        return sim.addWindow(app, spec);
    }

    // Keeps the order of the snapshots, so comparing the result checks the capture order as well
    // as the contents.
    static QStringList titles(const QList<WindowSnapshot>& snapshots)
    {
        QStringList result;
        for (const WindowSnapshot& snapshot : snapshots)
            result.append(snapshot.title);
        return result;
    }

    static QList<qint64> indexes(const QList<WindowSnapshot>& snapshots)
    {
        QList<qint64> result;
        for (const WindowSnapshot& snapshot : snapshots)
            result.append(snapshot.index);
        return result;
    }

    // Members are constructed in the order of declaration and destroyed in reverse. The simulator
    // takes the clock and the service takes the simulator, so this order must stay.
    FakeClock clock;
    SimDesktop sim{clock};
    WindowService service{sim};
};

TEST_F(WindowServiceTest, CapturesOnlyWindowsLargerThanFiftyPointsBothWays)
{
    const AppHandle app = addApp(101, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
    addWindow(app, QStringLiteral("square 51"), QRectF(10, 20, 51, 51));
    addWindow(app, QStringLiteral("narrow"), QRectF(10, 20, 50, 400));
    addWindow(app, QStringLiteral("flat"), QRectF(10, 20, 400, 50));
    // Half a point over in height does not help, because the width is exactly 50 and both sides
    // must be larger than 50.
    addWindow(app, QStringLiteral("fractionally small"), QRectF(10, 20, 50.0, 50.5));
    addWindow(app, QStringLiteral("big"), QRectF(30, 40, 640, 480));

    const QList<WindowSnapshot> captured = service.capture(service.visibleApps());

    EXPECT_EQ(titles(captured), (QStringList{QStringLiteral("square 51"), QStringLiteral("big")}));
    // The five windows take positions 0 to 4 before the size filter applies. Dropping 1, 2 and 3
    // leaves 0 and 4, not 0 and 1.
    EXPECT_EQ(indexes(captured), (QList<qint64>{0, 4}));
    // Stops the test here on a wrong count, since at(1) below needs two elements.
    ASSERT_EQ(captured.size(), 2);
    const WindowSnapshot expected{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"),
                                  QStringLiteral("big"), 4, 30, 40, 640, 480};
    EXPECT_EQ(captured.at(1), expected);
}

TEST_F(WindowServiceTest, FailedReadsAreSkippedOrDefaultedWindowByWindow)
{
    const AppHandle app = addApp(102, QStringLiteral("org.example.Viewer"));
    const WindowId kindUnknown = addWindow(app, QStringLiteral("kind unknown"));
    const WindowId titleUnreadable = addWindow(app, QStringLiteral("secret"));
    addWindow(app, std::nullopt);
    const WindowId stateUnknown = addWindow(app, QStringLiteral("state unknown"));
    const WindowId frameUnreadable = addWindow(app, QStringLiteral("frame unreadable"));
    addWindow(app, QStringLiteral("last"));
    sim.setReadFails(kindUnknown, SimAttribute::type);
    sim.setReadFails(titleUnreadable, SimAttribute::title);
    // The window really is minimized, so its presence in the capture can only come from the
    // default used when the state cannot be read.
    sim.setWindowMinimized(stateUnknown, true);
    sim.setReadFails(stateUnknown, SimAttribute::minimized);
    sim.setReadFails(frameUnreadable, SimAttribute::frame);

    // A window whose kind cannot be read is no standard window, so it takes no index.
    EXPECT_EQ(service.windows(app).size(), 5);
    EXPECT_FALSE(service.frame(frameUnreadable).has_value());

    const QList<WindowSnapshot> captured = service.capture(service.visibleApps());
    // An unreadable or missing title gives the empty title; an unreadable minimized state
    // counts as not minimized; an unreadable frame leaves the window out.
    EXPECT_EQ(titles(captured),
              (QStringList{QString(), QString(), QStringLiteral("state unknown"), QStringLiteral("last")}));
    // Of the six windows the first takes no number and the other five take 0 to 4. The one with
    // the unreadable frame held 3, hence the gap before 4.
    EXPECT_EQ(indexes(captured), (QList<qint64>{0, 1, 2, 4}));
}

TEST_F(WindowServiceTest, VisibleAppsKeepsRegularShownApplicationsWithAnIdentity)
{
    // Gives the application a window, so that its absence from the capture is due to the
    // application itself and not to having nothing to show.
    auto add = [this](const SimAppSpec& spec) {
        const AppHandle handle = sim.addApp(spec);
        addWindow(handle, QStringLiteral("window"));
        return handle;
    };
    // In these rows the fourth value is false only for the background application, and the fifth
    // is true only for the hidden one. Each row to be left out breaks a single rule.
    add({201, QStringLiteral("org.example.First"), QStringLiteral("First"), true, false});
    add({202, QStringLiteral("org.example.Hidden"), QStringLiteral("Hidden"), true, true});
    add({203, QString(), QStringLiteral("No identity"), true, false});
    add({204, QStringLiteral("org.example.Background"), QStringLiteral("Background"), false, false});
    // Carries the process ID of the running test, which stands for the service's own process and
    // is left out although it is regular and shown.
    add({QCoreApplication::applicationPid(), QStringLiteral("quorvant"), QStringLiteral("Quorvant"), true, false});
    // A process ID of 0 does not exclude an application as long as it has an identity. Its empty
    // name is replaced by that identity.
    add({0, QStringLiteral("xterm"), QString(), true, false});
    SimAppSpec late{205, QStringLiteral("org.example.Late"), QStringLiteral("Late"), true, false};
    // Due to appear after five seconds on the fake clock, which this test never advances, so it
    // must not be listed yet.
    sim.addApp(late, milliseconds{5000});

    const QList<WindowService::VisibleApp> expected{
        {QStringLiteral("org.example.First"), QStringLiteral("First"), {AppHandle{201, QStringLiteral("org.example.First")}}},
        {QStringLiteral("xterm"), QStringLiteral("xterm"), {AppHandle{0, QStringLiteral("xterm")}}},
    };
    EXPECT_EQ(service.visibleApps(), expected);

    // None of the left-out applications is captured either.
    const QList<WindowSnapshot> captured = service.capture(service.visibleApps());
    ASSERT_EQ(captured.size(), 2);
    EXPECT_EQ(captured.at(0).bundleID, QStringLiteral("org.example.First"));
    EXPECT_EQ(captured.at(1).bundleID, QStringLiteral("xterm"));
}

// A terminal that runs one process per window is one application: its windows are captured
// together, numbered in the order they opened across the processes.
TEST_F(WindowServiceTest, TheProcessesOfOneIdentityAreOneApplication)
{
    const AppHandle first = addApp(401, QStringLiteral("xterm"), QStringLiteral("XTerm"));
    const AppHandle hidden = addApp(402, QStringLiteral("xterm"));
    const AppHandle third = addApp(403, QStringLiteral("xterm"));
    const AppHandle other = addApp(404, QStringLiteral("org.example.Other"));
    addWindow(third, QStringLiteral("oldest"));
    addWindow(other, QStringLiteral("other"));
    addWindow(hidden, QStringLiteral("hidden"));
    addWindow(first, QStringLiteral("newer"));
    addWindow(third, QStringLiteral("newest"));
    // Only one of three processes is hidden, so the application as a whole still counts as shown.
    sim.hide(hidden);

    const QList<WindowService::VisibleApp> apps = service.visibleApps();
    // The hidden process stays in the list of handles, because its windows are needed for the
    // numbering. The shared name is that of the only process that was given one.
    const QList<WindowService::VisibleApp> expected{
        {QStringLiteral("xterm"), QStringLiteral("XTerm"), {first, hidden, third}},
        {QStringLiteral("org.example.Other"), QStringLiteral("org.example.Other"), {other}},
    };
    EXPECT_EQ(apps, expected);

    const QList<WindowSnapshot> captured = service.capture(apps);
    // Snapshots are grouped by application, so "other" comes last although it opened second.
    EXPECT_EQ(titles(captured), (QStringList{QStringLiteral("oldest"), QStringLiteral("newer"), QStringLiteral("newest"),
                                             QStringLiteral("other")}));
    // The hidden process's minimised window is not captured but keeps its position.
    EXPECT_EQ(indexes(captured), (QList<qint64>{0, 2, 3, 0}));
    EXPECT_EQ(captured.at(0).appName, QStringLiteral("XTerm"));
}

TEST_F(WindowServiceTest, ApplicationWithOnlySheetsAndPanelsContributesNothing)
{
    const AppHandle panels = addApp(301, QStringLiteral("org.example.Panels"));
    addWindow(panels, QStringLiteral("sheet"), QRectF(100, 100, 400, 300), SimWindowType::sheet);
    addWindow(panels, QStringLiteral("panel"), QRectF(100, 100, 400, 300), SimWindowType::floating);
    addWindow(panels, QStringLiteral("dialog"), QRectF(100, 100, 400, 300), SimWindowType::dialog);
    // The helper has no parameter for this flag, so the specification is filled in by hand.
    SimWindowSpec transient;
    transient.title = QStringLiteral("transient");
    transient.transient = true;
    sim.addWindow(panels, transient);

    EXPECT_TRUE(service.windows(panels).isEmpty());
    EXPECT_TRUE(service.capture(service.visibleApps()).isEmpty());
}

// A broken application sits between two healthy ones, in one case not answering at all and in the
// other failing only to list its windows. Both must cost just its own windows.
TEST_F(WindowServiceTest, ApplicationThatCannotBeReadLeavesTheOthersIntact)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*spoil)(SimDesktop&, const AppHandle&);
    };
    const Case cases[] = {
        {"hung", [](SimDesktop& desktop, const AppHandle& app) { desktop.setHung(app, true); }},
        {"window list unreadable",
         [](SimDesktop& desktop, const AppHandle& app) { desktop.setWindowListUnreadable(app, true); }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case gets its own clock, desktop and service instead of the fixture's, so the
        // damage done by one case cannot reach the next.
        FakeClock caseClock;
        SimDesktop desktop(caseClock);
        WindowService caseService(desktop);
        const AppHandle before = desktop.addApp({401, QStringLiteral("org.example.Before"), {}, true, false});
        const AppHandle broken = desktop.addApp({402, QStringLiteral("org.example.Broken"), {}, true, false});
        const AppHandle after = desktop.addApp({403, QStringLiteral("org.example.After"), {}, true, false});
        // Deducing std::pair turns the literals into const char*, so all four pairs share one type
        // despite their different lengths, as the braced list requires.
        for (const auto& [handle, title] : {std::pair{before, "before 1"}, std::pair{broken, "broken"},
                                            std::pair{after, "after 1"}, std::pair{after, "after 2"}}) {
            SimWindowSpec spec;
            spec.title = QString::fromLatin1(title);
            desktop.addWindow(handle, spec);
        }
        // Applied after the windows exist, so the broken application does have one that could
        // wrongly turn up.
        testCase.spoil(desktop, broken);

        const QList<WindowSnapshot> captured = caseService.capture(caseService.visibleApps());
        EXPECT_EQ(titles(captured), (QStringList{QStringLiteral("before 1"), QStringLiteral("after 1"),
                                                 QStringLiteral("after 2")}));
        EXPECT_TRUE(caseService.windows(broken).isEmpty());
    }
}

TEST_F(WindowServiceTest, HungApplicationDelaysCaptureByAboutOneTimeOut)
{
    const AppHandle quick = addApp(501, QStringLiteral("org.example.Quick"));
    const AppHandle hung = addApp(502, QStringLiteral("org.example.Hung"));
    addWindow(quick, QStringLiteral("one"));
    addWindow(quick, QStringLiteral("two"));
    addWindow(hung, QStringLiteral("never seen"));
    sim.setHung(hung, true);

    const milliseconds started = clock.monotonic();
    const QList<WindowSnapshot> captured = service.capture(service.visibleApps());
    const milliseconds waited = clock.monotonic() - started;

    EXPECT_EQ(titles(captured), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    // Measured on the fake clock: the hung application's first request times out and no
    // further request is made to it.
    EXPECT_GE(waited, sim.requestTimeout());
    // A second request that also timed out would bring the wait to twice the time out and fail
    // here.
    EXPECT_LT(waited, 2 * sim.requestTimeout());
}

TEST_F(WindowServiceTest, CaptureReadsTheOtherApplicationsWhileOneIsStillAnswering)
{
    const AppHandle slow = addApp(601, QStringLiteral("org.example.Slow"));
    const AppHandle fast = addApp(602, QStringLiteral("org.example.Fast"));
    addWindow(slow, QStringLiteral("slow window"));
    addWindow(fast, QStringLiteral("fast one"));
    const WindowId fastLast = addWindow(fast, QStringLiteral("fast two"));
    // Requests are held before the listing below, which runs on the test's own thread. The listing
    // must therefore finish without an answer from the slow application, or the release would
    // never be reached.
    sim.holdRequests(slow);

    const QList<WindowService::VisibleApp> apps = service.visibleApps();
    // The async policy forces a separate thread. A deferred call would not start until get, after
    // the polling loop. The reference to apps stays valid because apps is declared first and so
    // outlives the future, whose destructor waits for the call.
    auto result = std::async(std::launch::async, [&] { return service.capture(apps); });

    // The fast application is read to its last window while the slow one has not answered.
    auto fastFinished = [&] {
        for (const SimRequest& request : sim.requests(SimRequest::Kind::title)) {
            if (request.window == fastLast)
                return true;
        }
        return false;
    };
    // Real time, because the capture makes progress on a real thread. The limit turns a capture
    // that reads one application after another into a failure instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fastFinished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds{5});
    // Must be recorded before the release, since afterwards the fast application would be read
    // even by a strictly sequential capture.
    const bool readWhileHeld = fastFinished();
    sim.releaseRequests(slow);

    EXPECT_TRUE(readWhileHeld);
    // The result follows the order of the applications passed in, not the order in which they
    // answered, so the slow window still comes first.
    EXPECT_EQ(titles(result.get()), (QStringList{QStringLiteral("slow window"), QStringLiteral("fast one"),
                                                 QStringLiteral("fast two")}));
}

TEST_F(WindowServiceTest, WithoutTrustNothingIsCapturedOrMoved)
{
    const AppHandle app = addApp(701, QStringLiteral("org.example.Editor"));
    const WindowId window = addWindow(app, QStringLiteral("doc"));
    sim.setTrusted(false);

    EXPECT_TRUE(service.capture(service.visibleApps()).isEmpty());
    EXPECT_TRUE(service.windows(app).isEmpty());
    EXPECT_FALSE(service.frame(window).has_value());
    service.setFrame(window, QRectF(0, 0, 800, 600));
    // Asks the simulator directly, because the service gives no frame without trust. The value is
    // the helper's default frame, so the write had no effect.
    EXPECT_EQ(sim.windowFrame(window), QRectF(100, 100, 400, 300));
}

TEST_F(WindowServiceTest, SetFrameIsOneRequestWithTheWholeFrame)
{
    const AppHandle app = addApp(801, QStringLiteral("org.example.Editor"));
    const WindowId window = addWindow(app, QStringLiteral("doc"));
    // Drops whatever adding the application and window may have logged, so the count below covers
    // setFrame alone.
    sim.clearRequests();

    service.setFrame(window, QRectF(12, 34, 560, 780));

    const QList<SimRequest> writes = sim.requests(SimRequest::Kind::setFrame);
    // Position and size have to travel in a single write. Two separate writes would make this
    // count 2.
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes.first().window, window);
    EXPECT_EQ(writes.first().app, app);
    EXPECT_EQ(writes.first().frame, QRectF(12, 34, 560, 780));
    EXPECT_EQ(service.frame(window), QRectF(12, 34, 560, 780));
}

} // namespace
