/*
 * Drives AutoSwitch with a fake clock and hand-run work queues, so delays are checked to the
 * millisecond without waiting. The first tests build it from a bare screen count and look at its
 * timing state alone: the quiet period, the pending screen check and its lifetime. The later ones
 * build it from callbacks into a fixture, where a switch just appends the mode's name to a list
 * and marks the mode as last applied. Such a test sets up modes and fixture fields, reports an
 * event or moves the clock, runs the queues or a schedule check, and compares that list.
 */
#include "shell/AutoSwitch.h"

#include "support/TestApplication.h"

#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/sim/SimAppLaunchWatcher.h"
#include "platform/sim/SimDesktop.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>

namespace {

using namespace std::chrono_literals;

// Members are built in declaration order and destroyed in reverse. The queues take the clock and
// the state takes both, so this order has to stay.
class AutoSwitchTest : public ::testing::Test {
protected:
    FakeClock clock;
    ManualWorkQueues queues{clock};
    AutoSwitch state{clock, queues, 2};
};

TEST_F(AutoSwitchTest, StartsWithTheScreensGivenNoScheduleAndLaunchesNotQuiet)
{
    EXPECT_EQ(state.screenCount(), 2);
    EXPECT_TRUE(state.lastScheduled().isEmpty());
    EXPECT_FALSE(state.screenCheckPending());
    // With no hold-off yet, the end of the period lies strictly in the past, so the very first
    // launch counts.
    EXPECT_LT(state.quietUntil(), clock.monotonic());
    EXPECT_FALSE(state.launchesQuiet());
}

TEST_F(AutoSwitchTest, TheLaterOfTwoHoldOffsDecides)
{
    state.holdOffLaunches();
    clock.advance(5s);
    state.holdOffLaunches();
    // A hold-off lasts eight seconds from its own call: the first ends at 8 s, the second, made at
    // 5 s, ends at 13 s. The later end replaces the earlier one; adding them up would give 16 s.
    EXPECT_EQ(state.quietUntil(), clock.monotonic() + 8s);

    // This reaches 12.999 s, well past the first hold-off's end at 8 s, so it is the second that
    // still keeps launches quiet.
    clock.advance(7999ms);
    EXPECT_TRUE(state.launchesQuiet());
    clock.advance(1ms);
    EXPECT_FALSE(state.launchesQuiet()) << "a launch at the very end of the period counts";
}

TEST_F(AutoSwitchTest, HoldOffIgnoresWallClockChanges)
{
    state.holdOffLaunches();
    // Moves the wall clock alone. The period is measured on the monotonic clock, so going back a
    // day does not prolong it, and ending up a day ahead, far beyond eight seconds, does not end
    // it.
    clock.setNow(clock.now().addDays(-1));
    EXPECT_TRUE(state.launchesQuiet());
    clock.setNow(clock.now().addDays(2));
    EXPECT_TRUE(state.launchesQuiet());
}

TEST_F(AutoSwitchTest, ScreenCheckRunsOnceAfterTheLastOfABurst)
{
    int runs = 0;
    state.scheduleScreenCheck(2s, [&] { ++runs; });
    queues.advance(1s);
    state.scheduleScreenCheck(2s, [&] { ++runs; });
    // The second request moved the due time from 2 s to 3 s, and this stops at 2.999 s. Had the
    // first check survived, it would have run at 2 s.
    queues.advance(1999ms);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(state.screenCheckPending());
    queues.advance(1ms);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(state.screenCheckPending());
    // Draining the queue shows that the replaced check left nothing behind that could still run.
    queues.runAll();
    EXPECT_EQ(runs, 1);
}

TEST_F(AutoSwitchTest, CancelledScreenCheckNeverRuns)
{
    int runs = 0;
    state.scheduleScreenCheck(2s, [&] { ++runs; });
    state.cancelScreenCheck();
    EXPECT_FALSE(state.screenCheckPending());
    queues.runAll();
    EXPECT_EQ(runs, 0);

    // A check may schedule the next one from inside itself.
    state.scheduleScreenCheck(1s, [&] {
        ++runs;
        // This is called while the outer check is still running. The state must have let go of the
        // outer check before calling it; clearing the pending check afterwards would discard this
        // new one. The queue also runs work added while it drains, which gives the second run.
        state.scheduleScreenCheck(1s, [&] { ++runs; });
    });
    queues.runAll();
    EXPECT_EQ(runs, 2);
}

TEST(AutoSwitchLifetime, ACheckStillQueuedWhenTheStateGoesAwayDoesNothing)
{
    FakeClock clock;
    ManualWorkQueues queues{clock};
    int runs = 0;
    // Held by pointer so that it can be destroyed while the queue lives on. The entry left in the
    // queue must then notice that its owner is gone, without touching it.
    auto state = std::make_unique<AutoSwitch>(clock, queues, 1);
    state->scheduleScreenCheck(2s, [&] { ++runs; });
    state.reset();
    queues.runAll();
    EXPECT_EQ(runs, 0);
}

// --- Automatic switching on the simulated desktop -----------------------------------------

std::string joined(const QStringList& names)
{
    // Failure messages are streamed into gtest, and QString has no output operator for standard
    // streams.
    return names.join(QStringLiteral(", ")).toStdString();
}

ModeTrigger triggerOf(ModeTrigger::Kind kind)
{
    ModeTrigger trigger;
    trigger.kind = kind;
    return trigger;
}

// No value means the trigger names no application, which is distinct from an empty name. The
// launch cases use both and expect neither to match.
ModeTrigger opening(const std::optional<QString>& bundleID)
{
    ModeTrigger trigger = triggerOf(ModeTrigger::Kind::appOpened);
    trigger.bundleID = bundleID;
    return trigger;
}

// Minutes count from local midnight: 600 is 10:00 and 1439 is 23:59. Without days the trigger
// holds on weekdays and weekends alike.
ModeTrigger at(qint64 minutes, std::optional<ModeTrigger::Days> days = std::nullopt)
{
    ModeTrigger trigger = triggerOf(ModeTrigger::Kind::schedule);
    trigger.minutes = minutes;
    trigger.days = days;
    return trigger;
}

const ModeTrigger connected = triggerOf(ModeTrigger::Kind::displayConnected);
const ModeTrigger disconnected = triggerOf(ModeTrigger::Kind::displayDisconnected);

// A mode of the list as the cases describe it: its trigger, and whether it has a template or
// windows saved for one display set.
struct ModeSpec {
    ModeSpec(QString name_, std::optional<ModeTrigger> trigger_ = std::nullopt, bool withTemplate_ = false,
             QString layoutFor_ = QString())
        : name(std::move(name_))
        , trigger(std::move(trigger_))
        , withTemplate(withTemplate_)
        , layoutFor(std::move(layoutFor_))
    {
    }

    QString name;
    std::optional<ModeTrigger> trigger;
    bool withTemplate = false;
    QString layoutFor; // a display-set signature; empty for none
};

// Layouts are looked up under the signature the fixture reports, so a mode saved for one display
// has no layout once the two-display signature is current.
const QString oneDisplay = QStringLiteral("1512x982");
const QString twoDisplays = QStringLiteral("1512x982+1920x1080");

class AutoSwitching : public ::testing::Test {
protected:
    AutoSwitching() { ensureApplication(); }

    // The list of modes; `active` names the mode switched to last (empty: none).
    void setModes(const QList<ModeSpec>& specs, const QString& active = QString())
    {
        QList<Mode> modes;
        for (const ModeSpec& spec : specs) {
            Mode mode;
            // Ids are fresh on each call, so an id remembered from an earlier list matches no mode
            // of the new one.
            mode.id = QUuid::createUuid();
            mode.name = spec.name;
            mode.trigger = spec.trigger;
            if (spec.withTemplate)
                mode.layoutTemplate = LayoutTemplate::split50;
            // The saved window list is empty, yet it counts as a layout: a refit depends on the
            // signature being present as a key.
            if (!spec.layoutFor.isEmpty())
                mode.layouts = QMap<QString, QList<WindowSnapshot>>{{spec.layoutFor, {}}};
            // Without an active name nothing is written here and an earlier last-applied mode
            // stays set. Loops over cases therefore clear it before calling this.
            if (spec.name == active)
                store.setLastApplied(mode.id);
            modes.append(mode);
        }
        store.setModes(modes);
    }

    // The callbacks read the fixture's fields when called, so a test can change the screens,
    // signature or permission after construction. Time zone and locale are plain values handed
    // over at construction; a test that needs others builds its own AutoSwitch from a changed
    // copy.
    AutoSwitch::Services services()
    {
        return AutoSwitch::Services{store,
                                    [this] {
                                        // The count tells an evaluation that was skipped from one
                                        // that ran and found nothing to do.
                                        ++trustChecks;
                                        return trusted;
                                    },
                                    [this](const Mode& mode) {
                                        applied.append(mode.name);
                                        // Makes the mode the active one, so a later trigger for it
                                        // does not switch again. Tests looking for repeated
                                        // evaluations have to clear this in between.
                                        store.setLastApplied(mode.id);
                                    },
                                    [this] { return screens; },
                                    [this] { return signature; },
                                    QTimeZone(QByteArrayLiteral("UTC")),
                                    QLocale(QLocale::English, QLocale::UnitedStates)};
    }

    QTemporaryDir folder;
    FakeClock clock;
    ManualWorkQueues queues{clock};
    SimDesktop sim{clock};
    WindowService windows{sim};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    ModeStore store{folder.filePath(QStringLiteral("modes.json")), preferences, clock, windows};

    bool trusted = true;
    int trustChecks = 0;
    int screens = 1;
    QString signature = oneDisplay;
    QStringList applied;

    // Has to stay the last member: its initialiser calls services(), which uses the members above,
    // and being destroyed first it is gone before the fields its callbacks reach.
    std::unique_ptr<AutoSwitch> autoSwitch = std::make_unique<AutoSwitch>(clock, queues, services());
};

TEST_F(AutoSwitching, ABurstOfDisplayChangesIsEvaluatedOnceTwoSecondsAfterTheLast)
{
    setModes({{QStringLiteral("Desk"), connected}});
    screens = 2;
    autoSwitch->screensChanged();
    queues.advance(1500ms);
    autoSwitch->screensChanged();
    // The changes come at 0 s and 1.5 s, so the evaluation is due at 3.5 s. This stops at 3.499 s,
    // after the 2 s at which the first change alone would have been evaluated.
    queues.advance(1999ms);
    EXPECT_TRUE(applied.isEmpty()) << joined(applied);
    // The permission is asked for when the change is evaluated, not when it is reported.
    EXPECT_EQ(trustChecks, 0);
    queues.advance(1ms);
    EXPECT_EQ(applied, QStringList{QStringLiteral("Desk")});
    queues.runAll();
    EXPECT_EQ(applied, QStringList{QStringLiteral("Desk")});
    EXPECT_EQ(autoSwitch->screenCount(), 2);
}

TEST_F(AutoSwitching, DisplayChangesSwitchOrRefit)
{
    struct Case {
        const char* what;
        int screensAfter; // from 1, or from 2 when it is 1
        QList<ModeSpec> modes;
        QString active;
        bool trusted;
        QStringList expected;
    };
    const QString desk = QStringLiteral("Desk");
    const QString work = QStringLiteral("Work");
    const QString laptop = QStringLiteral("Laptop");
    // A switch and a refit go through the same callback, so a name in the expected list can mean
    // either. In the second case Desk is both active and the first match: the search ends there
    // with a refit, and Desk 2 is not considered.
    const QList<Case> cases{
        {"connected: the first display mode, not the active one, and no refit", 2, {{work, std::nullopt, true}, {desk, connected}, {QStringLiteral("Desk 2"), connected}}, work, true, {desk}},
        {"connected while that mode is active: refit with its template", 2, {{desk, connected, true}, {QStringLiteral("Desk 2"), connected}}, desk, true, {desk}},
        {"connected while that mode is active: refit with its layout for the new set", 2, {{desk, connected, false, twoDisplays}}, desk, true, {desk}},
        {"connected while that mode is active, no layout for the new set: nothing", 2, {{desk, connected, false, oneDisplay}}, desk, true, {}},
        {"connected, no such trigger: the active mode refitted", 2, {{work, disconnected, false, twoDisplays}}, work, true, {work}},
        {"disconnected, no such trigger: the active mode refitted", 1, {{work, connected, true}}, work, true, {work}},
        {"disconnected, no such trigger and no active mode: nothing", 1, {{work, connected, true}}, QString(), true, {}},
        {"disconnected: the display mode", 1, {{desk, connected}, {laptop, disconnected}, {work, std::nullopt, true}}, work, true, {laptop}},
        {"without the permission: no switch and no refit", 2, {{desk, connected}, {work, std::nullopt, true}}, work, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        applied.clear();
        store.setLastApplied(std::nullopt);
        setModes(c.modes, c.active);
        trusted = c.trusted;
        const int before = c.screensAfter == 1 ? 2 : 1;
        // The direction of a change comes from comparing the new count with this one: 1 to 2 is
        // connected, 2 to 1 is disconnected. Setting it for each case keeps the previous case's
        // count from leaking in.
        autoSwitch->setScreenCount(before);
        screens = c.screensAfter;
        signature = c.screensAfter == 2 ? twoDisplays : oneDisplay;

        autoSwitch->screensChanged();
        queues.runAll();
        EXPECT_EQ(applied, c.expected) << joined(applied);
        // The new count is kept even when the permission is missing, so the next change is
        // compared with the real number of displays.
        EXPECT_EQ(autoSwitch->screenCount(), c.screensAfter);
    }
}

TEST_F(AutoSwitching, AChangeThatKeepsTheNumberOfDisplaysDoesNothing)
{
    // A switch to either mode or a refit of Desk through its template would show up in the list.
    // The signature changes below, but the count stays at 1, and the count decides.
    setModes({{QStringLiteral("Desk"), connected, true}, {QStringLiteral("Laptop"), disconnected, true}},
             QStringLiteral("Desk"));
    signature = QStringLiteral("1920x1080");
    autoSwitch->screensChanged();
    queues.runAll();
    EXPECT_TRUE(applied.isEmpty()) << joined(applied);
    EXPECT_EQ(autoSwitch->screenCount(), 1);
}

TEST_F(AutoSwitching, RefitNeedsTheActiveModeToStillExist)
{
    setModes({{QStringLiteral("Work"), std::nullopt, true}});
    store.setLastApplied(QUuid::createUuid()); // a mode deleted since
    autoSwitch->refitCurrentMode();
    EXPECT_TRUE(applied.isEmpty()) << joined(applied);
}

TEST_F(AutoSwitching, LaunchesSwitchToTheFirstModeNamingTheApplication)
{
    struct Case {
        const char* what;
        QString identity;
        QList<ModeSpec> modes;
        QString active;
        bool trusted;
        QStringList expected;
    };
    const QString editor = QStringLiteral("org.example.Editor");
    // When the first match is already active the search ends without a switch. Going on to the
    // second match would leave a mode that already fits the launch.
    const QList<Case> cases{
        {"named", editor, {{QStringLiteral("Other"), opening(QStringLiteral("browser"))}, {QStringLiteral("Write"), opening(editor)}}, QString(), true, {QStringLiteral("Write")}},
        {"two modes name it: the first", editor, {{QStringLiteral("Write"), opening(editor)}, {QStringLiteral("Write more"), opening(editor)}}, QString(), true, {QStringLiteral("Write")}},
        {"two modes name it and the first is active: nothing", editor, {{QStringLiteral("Write"), opening(editor)}, {QStringLiteral("Write more"), opening(editor)}}, QStringLiteral("Write"), true, {}},
        {"identities are compared case-sensitively", QStringLiteral("org.example.editor"), {{QStringLiteral("Write"), opening(editor)}}, QString(), true, {}},
        {"a trigger without an application never matches", editor, {{QStringLiteral("Any"), opening(std::nullopt)}}, QString(), true, {}},
        {"without the permission: nothing", editor, {{QStringLiteral("Write"), opening(editor)}}, QString(), false, {}},
        {"a launch without an identity: nothing", QString(), {{QStringLiteral("Any"), opening(QString())}}, QString(), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        applied.clear();
        store.setLastApplied(std::nullopt);
        setModes(c.modes, c.active);
        trusted = c.trusted;
        // In the last case the trigger's empty name equals the launch's empty identity, so
        // comparing them would match. A launch without an identity has to be turned away
        // regardless.
        autoSwitch->appOpened(c.identity);
        queues.runAll();
        EXPECT_EQ(applied, c.expected) << joined(applied);
    }
}

TEST_F(AutoSwitching, ALaunchIsEvaluatedOneSecondLater)
{
    setModes({{QStringLiteral("Write"), opening(QStringLiteral("editor"))}});
    autoSwitch->appOpened(QStringLiteral("editor"));
    queues.advance(999ms);
    EXPECT_TRUE(applied.isEmpty());
    queues.advance(1ms);
    EXPECT_EQ(applied, QStringList{QStringLiteral("Write")});
}

TEST_F(AutoSwitching, TheQuietPeriodCountsWhenTheLaunchIsReported)
{
    setModes({{QStringLiteral("Write"), opening(QStringLiteral("editor"))}});

    // Five seconds after a switch: ignored, although the evaluation would come after the period.
    autoSwitch->holdOffLaunches();
    // Moves time without running queued work, unlike advancing the queues.
    clock.advance(5s);
    // At 5 s the period, which ends at 8 s, is still on, so the launch is dropped as it is
    // reported.
    autoSwitch->appOpened(QStringLiteral("editor"));
    // Reaches 8 s, the first moment at which launches count again. If the period were tested at
    // evaluation instead, this launch would get through.
    clock.advance(3s);
    queues.runAll();
    EXPECT_TRUE(applied.isEmpty()) << joined(applied);

    // Reported before a switch holds launches off: still evaluated.
    autoSwitch->appOpened(QStringLiteral("editor"));
    // The evaluation, one second after the report, now falls inside a new eight-second period. It
    // goes ahead because the launch was accepted when reported.
    autoSwitch->holdOffLaunches();
    queues.runAll();
    EXPECT_EQ(applied, QStringList{QStringLiteral("Write")});
}

TEST_F(AutoSwitching, TheMinuteKeyHasNoLeadingZeros)
{
    // 8 * 60 + 5 gives 485. The seconds are dropped, so checks anywhere within 08:05 share one
    // key.
    EXPECT_EQ(autoSwitch->minuteKey(QDateTime(QDate(2026, 3, 3), QTime(8, 5, 59), Qt::UTC)), QStringLiteral("2026-3-3-485"));
    EXPECT_EQ(autoSwitch->minuteKey(QDateTime(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC)), QStringLiteral("2026-12-31-0"));
    // A null date-time gives a key of zeros instead of failing.
    EXPECT_EQ(autoSwitch->minuteKey(QDateTime()), QStringLiteral("0-0-0-0"));
}

TEST_F(AutoSwitching, ScheduleFollowsTheDaysOfTheRegion)
{
    struct Case {
        const char* what;
        QDate date;
        QLocale region;
        QStringList expected;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale israel(QLocale::Hebrew, QLocale::Israel);
    const QString weekdays = QStringLiteral("Weekdays");
    const QString weekends = QStringLiteral("Weekends");
    const QList<Case> cases{
        {"Saturday", QDate(2026, 3, 7), us, {weekends}},
        {"Sunday", QDate(2026, 3, 8), us, {weekends}},
        {"Monday", QDate(2026, 3, 9), us, {weekdays}},
        {"Friday", QDate(2026, 3, 6), us, {weekdays}},
        {"Friday where the weekend is Friday and Saturday", QDate(2026, 3, 6), israel, {weekends}},
        {"Sunday where the weekend is Friday and Saturday", QDate(2026, 3, 8), israel, {weekdays}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        applied.clear();
        store.setLastApplied(std::nullopt);
        AutoSwitch::Services regional = services();
        regional.locale = c.region;
        // A new instance per case also starts without a last evaluated minute. That matters
        // because the dates run backwards: Friday the 6th comes after Monday the 9th.
        AutoSwitch local(clock, queues, regional);
        // The first of two modes at the same minute is passed over when its days do not match.
        setModes({{QStringLiteral("Morning"), at(600)},
                  {weekdays, at(1439, ModeTrigger::Days::weekdays)},
                  {weekends, at(1439, ModeTrigger::Days::weekends)},
                  {QStringLiteral("Late"), at(1439)}});
        // 23 * 60 + 59 gives 1439. On a Saturday the search passes Morning (wrong minute) and
        // Weekdays (wrong days) and takes Weekends; Late is due as well but comes after the match.
        clock.setNow(QDateTime(c.date, QTime(23, 59, 10), Qt::UTC));
        local.checkSchedule();
        EXPECT_EQ(applied, c.expected) << joined(applied);
    }
}

TEST_F(AutoSwitching, EachMinuteIsEvaluatedOnce)
{
    setModes({{QStringLiteral("Ten"), at(600)}});
    clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 10), Qt::UTC));
    autoSwitch->checkSchedule();
    // Otherwise Ten would still be active, and that alone could keep the second check silent and
    // hide a repeated evaluation.
    store.setLastApplied(std::nullopt);
    clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 40), Qt::UTC));
    autoSwitch->checkSchedule();
    EXPECT_EQ(applied, QStringList{QStringLiteral("Ten")});
    // Two checks but one question: a minute already evaluated is recognised before the permission
    // is asked for.
    EXPECT_EQ(trustChecks, 1);
    EXPECT_EQ(autoSwitch->lastScheduled(), QStringLiteral("2026-3-2-600"));

    clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 1, 10), Qt::UTC));
    autoSwitch->checkSchedule();
    // No mode is due at 10:01, yet the permission is asked for and the minute recorded. Neither
    // depends on finding a mode.
    EXPECT_EQ(trustChecks, 2);
    EXPECT_EQ(autoSwitch->lastScheduled(), QStringLiteral("2026-3-2-601"));
}

TEST_F(AutoSwitching, WithoutThePermissionNothingSwitchesAndTheMinutesStillPass)
{
    setModes({{QStringLiteral("Ten"), at(600)}});
    trusted = false;
    clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 10), Qt::UTC));
    autoSwitch->checkSchedule();
    EXPECT_TRUE(applied.isEmpty());
    // The minute is used up although the permission was refused, which is why its return at
    // 10:00:40 changes nothing.
    EXPECT_EQ(autoSwitch->lastScheduled(), QStringLiteral("2026-3-2-600"));

    // The permission comes back within the minute: the minute is not evaluated again.
    trusted = true;
    clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 40), Qt::UTC));
    autoSwitch->checkSchedule();
    EXPECT_TRUE(applied.isEmpty()) << joined(applied);
}

// The schedule timer every 30 seconds through a change of the clocks in Berlin, from `from`
// (UTC) for `minutes` minutes; the active mode is forgotten after each switch, so that a
// minute evaluated twice would show.
class ScheduleAcrossClockChanges : public AutoSwitching {
protected:
    // The callers start at second 10, so each minute is checked twice, at seconds 10 and 40.
    void run(const QDateTime& from, int minutes)
    {
        AutoSwitch::Services berlin = services();
        berlin.timeZone = QTimeZone(QByteArrayLiteral("Europe/Berlin"));
        // A failed assertion leaves this function but not the calling test. The applied list then
        // stays empty, so the caller's comparison fails too.
        ASSERT_TRUE(berlin.timeZone->isValid());
        AutoSwitch local(clock, queues, berlin);
        clock.setNow(from);
        for (int tick = 0; tick < minutes * 2; ++tick) {
            local.checkSchedule();
            store.setLastApplied(std::nullopt);
            clock.advance(30s);
        }
    }
};

TEST_F(ScheduleAcrossClockChanges, ARepeatedLocalMinuteIsEvaluatedOnce)
{
    // 25 October 2026: 03:00 summer time becomes 02:00, and 02:00 to 02:59 come twice.
    setModes({{QStringLiteral("Half past two"), at(150)}, {QStringLiteral("Five past three"), at(185)}});
    // Covers local time from 01:50:10 summer time to 03:09:40 winter time. 02:30 comes at 00:30
    // and again at 01:30 UTC. Other minutes up to 02:59 lie between the two, so comparing with the
    // last key alone would let the second one through.
    run(QDateTime(QDate(2026, 10, 24), QTime(23, 50, 10), Qt::UTC), 140);
    EXPECT_EQ(applied, (QStringList{QStringLiteral("Half past two"), QStringLiteral("Five past three")}))
        << joined(applied);
}

TEST_F(ScheduleAcrossClockChanges, SkippedLocalMinutesAreNotCaughtUp)
{
    // 29 March 2026: 02:00 winter time becomes 03:00; 02:30 never happens.
    setModes({{QStringLiteral("Half past two"), at(150)}, {QStringLiteral("Three"), at(180)}, {QStringLiteral("Ten past one"), at(70)}});
    // Local time starts at 00:50:10. 01:10 is 00:10 UTC and 03:00 is 01:00 UTC; minute 119 is
    // followed directly by minute 180, so 150 is never seen. The result follows the clock, not the
    // order of the list.
    run(QDateTime(QDate(2026, 3, 28), QTime(23, 50, 10), Qt::UTC), 80);
    EXPECT_EQ(applied, (QStringList{QStringLiteral("Ten past one"), QStringLiteral("Three")})) << joined(applied);
}

TEST_F(AutoSwitching, StartHandsReportedLaunchesToTheMainQueue)
{
    setModes({{QStringLiteral("Write"), opening(QStringLiteral("editor"))}});
    SimAppLaunchWatcher launches;
    autoSwitch->start(launches);
    launches.reportLaunch(QStringLiteral("editor"));
    EXPECT_TRUE(applied.isEmpty());
    // The report itself queues one item. The evaluation with its one-second delay is queued when
    // that item runs, and draining the queue carries on through it.
    EXPECT_EQ(queues.pending(), 1);
    queues.runAll();
    EXPECT_EQ(applied, QStringList{QStringLiteral("Write")});
}

TEST_F(AutoSwitching, WorkLeftOnTheQueueDoesNothingOnceAutomaticSwitchingIsGone)
{
    setModes({{QStringLiteral("Write"), opening(QStringLiteral("editor"))}, {QStringLiteral("Desk"), connected}});
    SimAppLaunchWatcher launches;
    autoSwitch->start(launches);
    launches.reportLaunch(QStringLiteral("editor"));
    // Called directly, this queues a delayed evaluation beside the hand-over of the reported
    // launch. With the screen check below, three kinds of work are waiting, and each would apply a
    // mode if the object lived on.
    autoSwitch->appOpened(QStringLiteral("editor"));
    screens = 2;
    autoSwitch->screensChanged();
    // Destruction has to disarm all the queued work and also detach from the watcher, which is
    // still alive and would otherwise call into a destroyed object on the next report.
    autoSwitch.reset();
    launches.reportLaunch(QStringLiteral("editor")); // no longer connected
    queues.runAll();
    EXPECT_TRUE(applied.isEmpty()) << joined(applied);
}

} // namespace
