/*
 * Checks the simulated desktop that stands in for a window manager: stubborn windows, hung
 * applications, hiding and focus, late arrivals and the record of requests. Each test builds its
 * scene with addApp and addWindow, acts through the same SimDesktop and reads the outcome back.
 * Time is the FakeClock's, so delays and time-outs happen only when a test advances it or a
 * request uses some up.
 */
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"

#include <gtest/gtest.h>

using std::chrono::milliseconds;

namespace {

class SimDesktopTest : public ::testing::Test {
protected:
    AppHandle addApp(qint64 pid, const QString& bundleID)
    {
        SimAppSpec spec;
        spec.pid = pid;
        spec.bundleID = bundleID;
        return sim.addApp(spec);
    }

    WindowId addWindow(const AppHandle& app, const QString& title, bool minimized = false)
    {
        SimWindowSpec spec;
        spec.title = title;
        spec.minimized = minimized;
        return sim.addWindow(app, spec);
    }

    // The clock is declared before the desktop, which is built on it and destroyed before it.
    FakeClock clock;
    SimDesktop sim{clock};
};

// Each row sets the same target twice, with 300 ms in between, so it shows the immediate effect,
// any delayed one, and whether the stubbornness has worn off by the second try.
TEST_F(SimDesktopTest, StubbornWindowsLandWhereTheirStubbornnessSays)
{
    const QRectF start(100, 100, 400, 300);
    const QRectF target(500, 200, 600, 450);
    struct Case {
        const char* name;
        SimStubbornness stubbornness;
        QRectF afterFirst;  // read at once after the first setFrame
        QRectF later;       // read 300 ms later
        QRectF afterSecond; // read at once after a second setFrame
    };
    SimStubbornness ignores;
    ignores.ignoresMoves = true;
    SimStubbornness drifts;
    drifts.drift = QPointF(3, -4);
    drifts.sizeDrift = QSizeF(0, 10);
    SimStubbornness movesBack;
    movesBack.movesBackAfter = milliseconds{200};
    // The stubbornness acts once: the first move is undone after 200 ms, before the reading at 300
    // ms, and the second one stays.
    movesBack.times = 1;
    SimStubbornness ignoresOnce;
    ignoresOnce.ignoresMoves = true;
    ignoresOnce.times = 1;
    // The target with both drifts added: x 500 + 3, y 200 - 4, width 600 + 0, height 450 + 10.
    const QRectF drifted(503, 196, 600, 460);
    const Case cases[] = {
        {"obedient", SimStubbornness{}, target, target, target},
        {"ignores moves", ignores, start, start, start},
        {"drifts", drifts, drifted, drifted, drifted},
        {"moves back once", movesBack, target, start, target},
        {"ignores the first move", ignoresOnce, start, start, target},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The process id is the same in each row, so the identifier taken from the row's name is
        // what tells the handles apart.
        const AppHandle app = addApp(100, QString::fromLatin1(testCase.name));
        SimWindowSpec spec;
        spec.frame = start;
        const WindowId window = sim.addWindow(app, spec);
        sim.setStubborn(window, testCase.stubbornness);

        sim.setFrame(window, target);
        EXPECT_EQ(sim.frame(window), testCase.afterFirst);
        clock.advance(milliseconds{300});
        EXPECT_EQ(sim.frame(window), testCase.later);
        // windowFrame gives the desktop's own view without asking the application, and both must
        // agree once the window has settled.
        EXPECT_EQ(sim.windowFrame(window), testCase.later);
        sim.setFrame(window, target);
        EXPECT_EQ(sim.frame(window), testCase.afterSecond);
    }
}

// A request to a hung application fails only after using up a whole time-out on the fake clock, so
// the clock shows what each one cost.
TEST_F(SimDesktopTest, HungApplicationFailsEveryRequestAfterOneTimeOut)
{
    const AppHandle hung = addApp(200, QStringLiteral("org.example.Hung"));
    const WindowId window = addWindow(hung, QStringLiteral("frozen"));
    sim.setHung(hung, true);

    const milliseconds start = clock.monotonic();
    EXPECT_FALSE(sim.windows(hung).has_value());
    EXPECT_EQ(clock.monotonic() - start, sim.requestTimeout());
    EXPECT_FALSE(sim.title(window).has_value());
    EXPECT_FALSE(sim.frame(window).has_value());
    sim.setFrame(window, QRectF(0, 0, 800, 600));
    // Four requests have been made by now: windows, title, frame and setFrame. Setting a frame
    // returns nothing, so the time spent is the only sign here that it waited too.
    EXPECT_EQ(clock.monotonic() - start, 4 * sim.requestTimeout());
    // The window still has the frame it was created with. windowFrame can tell because it needs no
    // answer from the application.
    EXPECT_EQ(sim.windowFrame(window), QRectF(100, 100, 400, 300));

    // The window manager still lists and hides it, but it never answers a polite quit.
    ASSERT_EQ(sim.runningApps().size(), 1);
    sim.hide(hung);
    EXPECT_TRUE(sim.windowMinimized(window));
    sim.terminate(hung);
    EXPECT_FALSE(sim.isTerminated(hung));

    sim.setHung(hung, false);
    // Once the application answers again its window is still there: the terminate sent while it
    // hung is not carried out late.
    EXPECT_EQ(sim.windows(hung), QList<WindowId>{window});
}

TEST_F(SimDesktopTest, HideUnhideActivateAndTerminateActLikeTheWindowManager)
{
    const AppHandle editor = addApp(300, QStringLiteral("org.example.Editor"));
    const WindowId back = addWindow(editor, QStringLiteral("back"));
    const WindowId front = addWindow(editor, QStringLiteral("front"));
    const WindowId userMinimized = addWindow(editor, QStringLiteral("user minimized"), true);
    const AppHandle other = addApp(301, QStringLiteral("org.example.Other"));
    addWindow(other, QStringLiteral("other"));
    sim.setFocus(editor);
    // The window added last is in front, passing over the minimized one, which was added later
    // still.
    EXPECT_EQ(sim.focusedWindow(editor), front);

    sim.hide(editor);
    EXPECT_TRUE(sim.runningApps().at(0).hidden);
    EXPECT_TRUE(sim.windowMinimized(back));
    EXPECT_TRUE(sim.windowMinimized(front));
    // Focus does not move on to the other application, although that one has a visible window.
    EXPECT_FALSE(sim.focusedApp().has_value());

    sim.unhide(editor);
    EXPECT_FALSE(sim.runningApps().at(0).hidden);
    EXPECT_FALSE(sim.windowMinimized(back));
    EXPECT_FALSE(sim.windowMinimized(front));
    // Unhiding restores only what hiding minimized; a window the user had minimized stays so.
    EXPECT_TRUE(sim.windowMinimized(userMinimized));

    sim.raise(back);
    EXPECT_EQ(sim.mainWindow(editor), back);
    sim.hide(editor);
    // Activating a hidden application also unhides it, and the order made by raise survives, so
    // "back" gets the focus.
    sim.activate(editor);
    EXPECT_FALSE(sim.appHidden(editor));
    EXPECT_EQ(sim.frontmostApp(), editor);
    EXPECT_EQ(sim.focusedWindow(editor), back);
    // Only the frontmost application has a focused window.
    EXPECT_FALSE(sim.focusedWindow(other).has_value());

    sim.setRefusesToQuit(other, true);
    sim.terminate(other);
    EXPECT_FALSE(sim.isTerminated(other));
    sim.terminate(editor);
    EXPECT_TRUE(sim.isTerminated(editor));
    EXPECT_FALSE(sim.frontmostApp().has_value());
    EXPECT_EQ(sim.runningApps().size(), 1);
}

TEST_F(SimDesktopTest, LateApplicationsAndWindowsAppearWhenTheirTimeComes)
{
    const AppHandle early = addApp(400, QStringLiteral("org.example.Early"));
    const WindowId first = addWindow(early, QStringLiteral("first"));
    // The id is handed out at once, but until 700 ms have passed the window is not listed and
    // requests for its frame fail.
    const WindowId late = sim.addWindow(early, SimWindowSpec{}, milliseconds{700});
    SimAppSpec launching;
    launching.pid = 401;
    launching.bundleID = QStringLiteral("org.example.Launching");
    const AppHandle launched = sim.addApp(launching, milliseconds{1500});

    EXPECT_EQ(sim.windows(early), QList<WindowId>{first});
    EXPECT_FALSE(sim.frame(late).has_value());
    EXPECT_EQ(sim.runningApps().size(), 1);

    clock.advance(milliseconds{700});
    EXPECT_EQ(sim.windows(early), (QList<WindowId>{first, late}));
    EXPECT_EQ(sim.runningApps().size(), 1);

    // 700 + 800 reaches the 1500 ms after which the second application appears.
    clock.advance(milliseconds{800});
    ASSERT_EQ(sim.runningApps().size(), 2);
    EXPECT_EQ(sim.runningApps().at(1).handle, launched);
}

TEST_F(SimDesktopTest, RequestsAreRecordedInOrderWithTheirTime)
{
    const AppHandle app = addApp(500, QStringLiteral("org.example.Editor"));
    const WindowId window = addWindow(app, QStringLiteral("doc"));

    sim.windows(app);
    clock.advance(milliseconds{250});
    sim.setFrame(window, QRectF(1, 2, 300, 400));
    sim.setMinimized(window, true);
    sim.hide(app);

    const QList<SimRequest> requests = sim.requests();
    // Building the scene is not recorded, only the four requests made after it.
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests.at(0).kind, SimRequest::Kind::windows);
    EXPECT_EQ(requests.at(0).app, app);
    EXPECT_EQ(requests.at(1).kind, SimRequest::Kind::setFrame);
    EXPECT_EQ(requests.at(1).app, app);
    EXPECT_EQ(requests.at(1).frame, QRectF(1, 2, 300, 400));
    // The times are compared with each other, so the test does not depend on where the fake clock
    // starts.
    EXPECT_EQ(requests.at(1).at - requests.at(0).at, milliseconds{250});
    EXPECT_EQ(requests.at(2).kind, SimRequest::Kind::setMinimized);
    EXPECT_TRUE(requests.at(2).flag);
    EXPECT_EQ(requests.at(3).kind, SimRequest::Kind::hide);

    sim.clearRequests();
    EXPECT_TRUE(sim.requests().isEmpty());
}

} // namespace
