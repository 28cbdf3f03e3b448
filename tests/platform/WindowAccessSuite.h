/*
 * Typed tests that start small applications through a driver, then compare what WindowService
 * reports with what was asked for or what the driver sees from outside. The fixture holds one
 * driver, one service built on that driver's desktop, and the handles of the applications started,
 * which TearDown stops. Tests describe applications with the free helpers, start them, and narrow
 * captures to their own handles. After a frame is written or an application is hidden or unhidden,
 * settle() has to come before the result is read.
 */
#pragma once

// Window access and capture as every desktop must show them: the in-memory one and the real
// X11 one. A test program instantiates the suite once with its driver type:
//
//     INSTANTIATE_TYPED_TEST_SUITE_P(Sim, WindowAccessSuite, ::testing::Types<SimDesktopDriver>);
//
// Include this header from one file per test program only (it registers the suite). The
// tests name their applications uniquely and look only at those, so other windows on a real
// desktop do not disturb them; every wait goes through the driver's settle(), and frames
// that went through a window manager are compared within 2 px.

#include "support/DesktopDriver.h"

#include "modes/WindowService.h"

#include <gtest/gtest.h>

#include <QRectF>
#include <QSet>

#include <cmath>

namespace window_access_suite {

// Inline because it is defined in a header. It sits in a named namespace that each test opens
// inside its own body, so short names like this one do not spill into the including file.
inline TestWindowSpec window(const QString& title, const QRect& geometry,
                             TestWindowSpec::Type type = TestWindowSpec::Type::normal,
                             bool minimized = false)
{
    TestWindowSpec spec;
    spec.title = title;
    spec.geometry = geometry;
    spec.type = type;
    spec.minimized = minimized;
    return spec;
}

// Passing false for withPid describes an application whose handle is expected to carry pid 0.
inline TestAppSpec app(const QString& wmClass, const QList<TestWindowSpec>& windows, bool withPid = true)
{
    TestAppSpec spec;
    spec.wmClass = wmClass;
    spec.windows = windows;
    spec.withPid = withPid;
    return spec;
}

// Returns an AssertionResult instead of a bool so that a failed EXPECT_TRUE prints both frames.
// The four values are checked one by one and the limit itself still passes: with a tolerance of 2,
// an expected x of 240 accepts 238 to 242.
inline ::testing::AssertionResult within(const std::optional<QRectF>& actual, const QRectF& expected,
                                         double tolerance)
{
    // Must come before the comparison, which dereferences the optional.
    if (!actual)
        return ::testing::AssertionFailure() << "the frame could not be read";
    const bool close = std::abs(actual->x() - expected.x()) <= tolerance
                    && std::abs(actual->y() - expected.y()) <= tolerance
                    && std::abs(actual->width() - expected.width()) <= tolerance
                    && std::abs(actual->height() - expected.height()) <= tolerance;
    if (close)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << "frame (" << actual->x() << ", " << actual->y() << ", " << actual->width() << " x "
        << actual->height() << ") is more than " << tolerance << " px from (" << expected.x() << ", "
        << expected.y() << ", " << expected.width() << " x " << expected.height() << ")";
}

} // namespace window_access_suite

template <typename Driver>
class WindowAccessSuite : public ::testing::Test {
protected:
    // GoogleTest also calls this after a failed ASSERT, so applications are stopped even when a
    // test ends early. The final settle() lets the desktop catch up before the next test starts
    // its own windows.
    void TearDown() override
    {
        for (const AppHandle& handle : m_started)
            driver.stopApp(handle);
        driver.settle();
    }

    AppHandle start(const TestAppSpec& spec)
    {
        // The handle is remembered at once; an application started directly on the driver would
        // not be stopped by TearDown.
        const AppHandle handle = driver.startApp(spec);
        m_started.append(handle);
        return handle;
    }

    // The capture of every visible application, narrowed to the given test applications.
    QList<WindowSnapshot> captureOf(const QList<AppHandle>& apps)
    {
        // Snapshots are matched by bundleID and keep the order capture() gave them. Two
        // applications sharing a bundleID could not be told apart here, so tests that count or
        // order snapshots need distinct names.
        QSet<QString> identities;
        for (const AppHandle& handle : apps)
            identities.insert(handle.bundleID);
        QList<WindowSnapshot> result;
        for (const WindowSnapshot& snapshot : service.capture(service.visibleApps())) {
            if (identities.contains(snapshot.bundleID))
                result.append(snapshot);
        }
        return result;
    }

    // Gives the position in the service's list of visible applications, or -1 when the handle is
    // not there. One entry can hold several processes, so the handle is looked up inside each
    // entry.
    qsizetype visibleIndex(const AppHandle& handle)
    {
        const QList<WindowService::VisibleApp> apps = service.visibleApps();
        for (qsizetype i = 0; i < apps.size(); ++i) {
            if (apps.at(i).processes.contains(handle))
                return i;
        }
        return -1;
    }

    // Must stay declared before service: members are built in this order, and service takes its
    // desktop from driver. Destruction runs the other way, so the service goes first.
    Driver driver;
    WindowService service{driver.desktop()};

private:
    QList<AppHandle> m_started;
};

TYPED_TEST_SUITE_P(WindowAccessSuite);

TYPED_TEST_P(WindowAccessSuite, CaptureListsApplicationsAndWindowsWithTheirOuterFrames)
{
    using namespace window_access_suite;
    // The base class depends on the type parameter, so its members have to be reached through
    // this-> in these tests.
    const AppHandle first = this->start(app(QStringLiteral("quorvant-capture-first"),
                                            {window(QStringLiteral("First one"), {100, 100, 400, 300}),
                                             window(QStringLiteral("First two"), {560, 120, 360, 280})}));
    const AppHandle second = this->start(app(QStringLiteral("quorvant-capture-second"),
                                             {window(QStringLiteral("Second"), {200, 300, 420, 260})}));
    this->driver.settle();

    // Applications come in the platform's order, the older one first.
    const qsizetype firstAt = this->visibleIndex(first);
    const qsizetype secondAt = this->visibleIndex(second);
    // Both positions are checked before they are compared, since a missing first application would
    // give -1 and pass as the smaller one.
    ASSERT_GE(firstAt, 0);
    ASSERT_GE(secondAt, 0);
    EXPECT_LT(firstAt, secondAt);

    const QList<WindowSnapshot> captured = this->captureOf({first, second});
    struct Expected {
        AppHandle app;
        // The window's position in the spec, which the driver needs to find it. The index field
        // below is what the snapshot should report; the two are the same here because no window is
        // minimized or of another type.
        int window;
        QString title;
        qint64 index;
    };
    const QList<Expected> expected{
        {first, 0, QStringLiteral("First one"), 0},
        {first, 1, QStringLiteral("First two"), 1},
        {second, 0, QStringLiteral("Second"), 0},
    };
    // Stops the test on a mismatch, because the loop reads captured at every expected position.
    ASSERT_EQ(captured.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected.at(i).title.toStdString());
        const WindowSnapshot& snapshot = captured.at(i);
        EXPECT_EQ(snapshot.bundleID, expected.at(i).app.bundleID);
        EXPECT_FALSE(snapshot.appName.isEmpty());
        EXPECT_EQ(snapshot.title, expected.at(i).title);
        EXPECT_EQ(snapshot.index, expected.at(i).index);
        // Capture and an outside look at the same window agree on its outer frame.
        EXPECT_EQ(snapshot.frame(),
                  QRectF(this->driver.externalFrame(expected.at(i).app, expected.at(i).window)));
    }
}

TYPED_TEST_P(WindowAccessSuite, WrittenFrameLandsWithinTwoPixels)
{
    using namespace window_access_suite;
    const AppHandle mover = this->start(app(QStringLiteral("quorvant-move"),
                                            {window(QStringLiteral("Mover"), {100, 100, 400, 300})}));
    const QList<WindowId> windows = this->service.windows(mover);
    // An assertion that ends the test, because windows.first() below needs an element.
    ASSERT_EQ(windows.size(), 1);

    // Larger and elsewhere, then smaller and back towards the corner.
    for (const QRectF& target : {QRectF(240, 180, 520, 360), QRectF(60, 90, 300, 220)}) {
        this->service.setFrame(windows.first(), target);
        this->driver.settle();
        // The frame is read back through the service and then from outside, so a service that
        // merely repeated the written value would still fail the second check. The two targets lie
        // far apart, 240 against 60 in x, so a second write that did nothing cannot pass within 2
        // px.
        EXPECT_TRUE(within(this->service.frame(windows.first()), target, 2));
        EXPECT_TRUE(within(QRectF(this->driver.externalFrame(mover, 0)), target, 2));
    }
}

TYPED_TEST_P(WindowAccessSuite, MinimizedWindowIsSkippedAndTheNextKeepsItsIndex)
{
    using namespace window_access_suite;
    // The minimized window comes first on purpose: skipping it must not renumber the one behind
    // it, which would make its index 0.
    const AppHandle tucked = this->start(app(QStringLiteral("quorvant-minimized"),
                                             {window(QStringLiteral("Tucked away"), {100, 100, 400, 300},
                                                     TestWindowSpec::Type::normal, true),
                                              window(QStringLiteral("In view"), {300, 200, 400, 300})}));
    this->driver.settle();

    // windows() still counts the minimized window; it is the capture that drops it.
    EXPECT_EQ(this->service.windows(tucked).size(), 2);
    const QList<WindowSnapshot> captured = this->captureOf({tucked});
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured.first().title, QStringLiteral("In view"));
    EXPECT_EQ(captured.first().index, 1);
}

TYPED_TEST_P(WindowAccessSuite, WindowWithoutPidStillBelongsToItsApplication)
{
    using namespace window_access_suite;
    const AppHandle anonymous = this->start(app(QStringLiteral("quorvant-no-pid"),
                                                {window(QStringLiteral("Nameless process"), {150, 150, 400, 300})},
                                                false));
    this->driver.settle();

    // With pid 0 there is no process number to go by, yet the application must still be listed as
    // visible, own its window and be captured under its bundleID.
    EXPECT_EQ(anonymous.pid, 0);
    EXPECT_GE(this->visibleIndex(anonymous), 0);
    EXPECT_EQ(this->service.windows(anonymous).size(), 1);
    const QList<WindowSnapshot> captured = this->captureOf({anonymous});
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured.first().bundleID, anonymous.bundleID);
    EXPECT_EQ(captured.first().title, QStringLiteral("Nameless process"));
}

TYPED_TEST_P(WindowAccessSuite, DialogsAndUtilityWindowsAreNotCaptured)
{
    using namespace window_access_suite;
    // The dialog stands before the document, so an index that counted dialogs would come out as 1
    // and not 0.
    const AppHandle mixed = this->start(app(QStringLiteral("quorvant-kinds"),
                                            {window(QStringLiteral("Preferences"), {120, 120, 300, 200},
                                                    TestWindowSpec::Type::dialog),
                                             window(QStringLiteral("Document"), {200, 100, 500, 400}),
                                             window(QStringLiteral("Palette"), {720, 100, 200, 300},
                                                    TestWindowSpec::Type::utility)}));
    // An application without a single normal window: it has to give an empty window list and add
    // nothing to the capture.
    const AppHandle panelsOnly = this->start(app(QStringLiteral("quorvant-panels-only"),
                                                 {window(QStringLiteral("Tools"), {100, 500, 200, 200},
                                                         TestWindowSpec::Type::utility),
                                                  window(QStringLiteral("Question"), {400, 500, 300, 150},
                                                         TestWindowSpec::Type::dialog)}));
    this->driver.settle();

    EXPECT_EQ(this->service.windows(mixed).size(), 1);
    EXPECT_TRUE(this->service.windows(panelsOnly).isEmpty());
    const QList<WindowSnapshot> captured = this->captureOf({mixed, panelsOnly});
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured.first().title, QStringLiteral("Document"));
    // The index counts standard windows only.
    EXPECT_EQ(captured.first().index, 0);
}

TYPED_TEST_P(WindowAccessSuite, HiddenApplicationIsLeftOutUntilUnhidden)
{
    using namespace window_access_suite;
    // One window is minimized from the start, so that undoing the hide can be told apart from
    // raising every window.
    const AppHandle shy = this->start(app(QStringLiteral("quorvant-hide"),
                                          {window(QStringLiteral("Shown"), {100, 100, 400, 300}),
                                           window(QStringLiteral("Already down"), {300, 200, 400, 300},
                                                  TestWindowSpec::Type::normal, true)}));
    this->driver.settle();
    // Sets the starting point: one window captured before hiding, so the empty list later is due
    // to the hide.
    ASSERT_EQ(this->captureOf({shy}).size(), 1);

    this->driver.desktop().hide(shy);
    this->driver.settle();
    // The application itself must leave the visible list, not just its windows the capture.
    EXPECT_LT(this->visibleIndex(shy), 0);
    EXPECT_TRUE(this->captureOf({shy}).isEmpty());

    // Unhiding brings back what hiding took, and leaves the window the user minimized alone.
    this->driver.desktop().unhide(shy);
    this->driver.settle();
    EXPECT_GE(this->visibleIndex(shy), 0);
    const QList<WindowSnapshot> captured = this->captureOf({shy});
    // A count of 2 would mean that unhiding had also raised the window that was minimized before.
    ASSERT_EQ(captured.size(), 1);
    EXPECT_EQ(captured.first().title, QStringLiteral("Shown"));
}

TYPED_TEST_P(WindowAccessSuite, CapturingAnUnchangedDesktopTwiceGivesTheSameList)
{
    using namespace window_access_suite;
    // Includes a window with an empty title, which must be captured like the others, and a
    // minimized one, which must not.
    const AppHandle first = this->start(app(QStringLiteral("quorvant-twice-first"),
                                            {window(QStringLiteral("A"), {100, 100, 400, 300}),
                                             window(QString(), {300, 150, 300, 300}),
                                             window(QStringLiteral("C"), {500, 200, 300, 250},
                                                    TestWindowSpec::Type::normal, true)}));
    const AppHandle second = this->start(app(QStringLiteral("quorvant-twice-second"),
                                             {window(QStringLiteral("D"), {150, 400, 500, 250})}));
    this->driver.settle();

    const QList<WindowSnapshot> once = this->captureOf({first, second});
    const QList<WindowSnapshot> again = this->captureOf({first, second});
    // Four windows less the minimized one makes three. Without this count, two empty captures
    // would also compare as equal.
    EXPECT_EQ(once.size(), 3);
    EXPECT_EQ(once, again);
}

// A test added above must be named here as well; GoogleTest checks the list against the defined
// tests at start-up and aborts if one is left out.
REGISTER_TYPED_TEST_SUITE_P(WindowAccessSuite,
                            CaptureListsApplicationsAndWindowsWithTheirOuterFrames,
                            WrittenFrameLandsWithinTwoPixels,
                            MinimizedWindowIsSkippedAndTheNextKeepsItsIndex,
                            WindowWithoutPidStillBelongsToItsApplication,
                            DialogsAndUtilityWindowsAreNotCaptured,
                            HiddenApplicationIsLeftOutUntilUnhidden,
                            CapturingAnUnchangedDesktopTwiceGivesTheSameList);
