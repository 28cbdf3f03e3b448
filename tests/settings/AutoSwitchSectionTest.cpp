/*
 * Checks the settings section that edits a mode's automatic trigger: a kind picker, an app picker,
 * and a time and days picker for schedules. In the fixture cases a mode is put in through
 * `editor.show`, a picker is operated, and the resulting trigger is read from `editor.mode` while
 * `editor.writes` counts the edits the section made. Showing a mode must not count as an edit, so
 * several tests require the counter to stay at zero across redraws. The last test replaces the
 * harness with a `ModeStore` and its JSON file, where an edit comes back to the section through
 * `modesChanged`.
 */
#include "settings/AutoSwitchSection.h"

#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"
#include "settings/SectionHarness.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <string>

namespace {

using Kind = ModeTrigger::Kind;
using Days = ModeTrigger::Days;

WindowSnapshot window(const QString& bundleID, const QString& appName)
{
    WindowSnapshot snapshot;
    snapshot.bundleID = bundleID;
    snapshot.appName = appName;
    snapshot.width = 800;
    snapshot.height = 600;
    return snapshot;
}

// Windows of A, B and A again.
QList<WindowSnapshot> threeWindows()
{
    // Two of the three windows share a bundle identifier under different names, so a picker that
    // lists apps must merge them and settle on one name. Editor comes first, which makes it the
    // default for a fresh app trigger.
    return {window(QStringLiteral("org.example.Editor"), QStringLiteral("Editor")),
            window(QStringLiteral("org.example.Mail"), QStringLiteral("Mail")),
            window(QStringLiteral("org.example.Editor"), QStringLiteral("Editor (second)"))};
}

// Arguments left out stay `nullopt` instead of becoming zero or an empty string. The tests rely on
// that difference: a schedule without minutes is shown as 09:00, while one with 0 minutes means
// midnight.
ModeTrigger trigger(Kind kind, std::optional<QString> bundleID = std::nullopt, std::optional<qint64> minutes = std::nullopt,
                    std::optional<Days> days = std::nullopt)
{
    ModeTrigger result;
    result.kind = kind;
    result.bundleID = std::move(bundleID);
    result.minutes = minutes;
    result.days = days;
    return result;
}

ModeTrigger weekendMornings()
{
    // Minutes count from midnight, so this is 450, shown as 07:30. Both time and days differ from
    // the 09:00 weekday default, so a trigger that was rebuilt by mistake cannot pass for this
    // one.
    return trigger(Kind::schedule, std::nullopt, 7 * 60 + 30, Days::weekends);
}

// Gives failure messages the trigger as compact JSON. It takes an optional so that a mode without
// a trigger can be printed too.
std::string describe(const std::optional<ModeTrigger>& trigger)
{
    if (!trigger)
        return "no trigger";
    return QJsonDocument(trigger->toJson()).toJson(QJsonDocument::Compact).toStdString();
}

class AutoSwitchSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt widgets need an application object, so this has to come before the section is built.
        ensureApplication();
        // The 41 seconds are deliberate input: where the section falls back to the current time,
        // the tests expect 14:23 exactly, which shows that the seconds are dropped.
        clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(14, 23, 41), Qt::LocalTime));
        editor.section = std::make_unique<AutoSwitchSection>(clock, AppIconStack::IconSource{}, editor.change());
    }

    AutoSwitchSection& section() { return *editor.section; }

    // The kind picker's index of a kind.
    static int indexOf(Kind kind) { return int(ModeTrigger::allKinds().indexOf(kind)) + 1; }

    // Declared before `editor`, so it is destroyed after it and outlives the section that was
    // given this clock.
    FakeClock clock;
    SectionHarness<AutoSwitchSection> editor;
};

// Each case: the mode's trigger and windows, the kind picked, and what is stored then.
struct KindCase {
    const char* name;
    std::optional<ModeTrigger> before;
    bool withWindows;
    int picked; // 0: "Only when I choose it"
    // Compared as a whole with the stored trigger, so `nullopt` here means the mode must end up
    // without one.
    std::optional<ModeTrigger> after;
    // 1 for a pick that changes the kind, 0 for picking the kind already stored.
    int writes;
};

TEST_F(AutoSwitchSectionTest, PickingAKindStartsAFreshTriggerAndPickingTheSameOneKeepsIt)
{
    const QString first = QStringLiteral("org.example.Editor");
    const QString mail = QStringLiteral("org.example.Mail");
    // The inputs are chosen so that a wrong rebuild shows. Re-picking the app trigger starts from
    // Mail although Editor is the first window, so a fresh trigger would store Editor; re-picking
    // the schedule starts from 450 minutes on weekends, where a fresh one would hold 540 on
    // weekdays.
    const QList<KindCase> cases = {
        {"app trigger names the first app", std::nullopt, true, indexOf(Kind::appOpened), trigger(Kind::appOpened, first), 1},
        {"app trigger without windows holds the kind alone", std::nullopt, false, indexOf(Kind::appOpened),
         trigger(Kind::appOpened), 1},
        {"schedule starts at 09:00 on weekdays", std::nullopt, true, indexOf(Kind::schedule),
         trigger(Kind::schedule, std::nullopt, 540, Days::weekdays), 1},
        {"display trigger after a schedule drops time and days", weekendMornings(), true,
         indexOf(Kind::displayConnected), trigger(Kind::displayConnected), 1},
        {"disconnected", std::nullopt, true, indexOf(Kind::displayDisconnected), trigger(Kind::displayDisconnected), 1},
        {"schedule after a display trigger is 09:00 on weekdays again", trigger(Kind::displayConnected), true,
         indexOf(Kind::schedule), trigger(Kind::schedule, std::nullopt, 540, Days::weekdays), 1},
        {"app trigger after a schedule names the first app", weekendMornings(), true, indexOf(Kind::appOpened),
         trigger(Kind::appOpened, first), 1},
        {"only when I choose it removes the trigger", weekendMornings(), true, 0, std::nullopt, 1},
        {"re-picking the schedule keeps time and days", weekendMornings(), true, indexOf(Kind::schedule),
         weekendMornings(), 0},
        {"re-picking the app trigger keeps its app", trigger(Kind::appOpened, mail), true, indexOf(Kind::appOpened),
         trigger(Kind::appOpened, mail), 0},
        {"re-picking no trigger writes nothing", std::nullopt, true, 0, std::nullopt, 0},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mode mode;
        mode.name = QStringLiteral("Work");
        mode.trigger = c.before;
        if (c.withWindows)
            mode.windows = threeWindows();
        editor.show(mode);
        // Reset after the mode is shown, so that the count covers the pick alone.
        editor.writes = 0;

        choose(section().kindPicker(), c.picked);

        EXPECT_EQ(editor.mode.trigger, c.after) << describe(editor.mode.trigger);
        EXPECT_EQ(editor.writes, c.writes);
        // The edit may touch the trigger only; windows and name must come through unchanged.
        EXPECT_EQ(editor.mode.windows, mode.windows);
        EXPECT_EQ(editor.mode.name, mode.name);
        EXPECT_EQ(section().kindPicker()->currentIndex(), c.picked);
        // Without a trigger both this and the next expectation are false, so neither the app row
        // nor the schedule rows may show.
        EXPECT_EQ(section().showsAppRow(), c.after && c.after->kind == Kind::appOpened);
        EXPECT_EQ(section().showsScheduleRows(), c.after && c.after->kind == Kind::schedule);
    }
}

TEST_F(AutoSwitchSectionTest, TheAppPickerListsEachAppOnceAndStoresTheChosenOne)
{
    Mode mode;
    mode.windows = threeWindows();
    mode.trigger = trigger(Kind::appOpened, QStringLiteral("org.example.Editor"));
    editor.show(mode);

    // Three windows give two rows: the second Editor window is merged into the first, whose name
    // is the one listed.
    EXPECT_EQ(itemTexts(section().appPicker()), (QStringList{QStringLiteral("Editor"), QStringLiteral("Mail")}));
    EXPECT_EQ(section().appPicker()->currentIndex(), 0);

    choose(section().appPicker(), 1);
    EXPECT_EQ(editor.writes, 1);
    EXPECT_EQ(editor.mode.trigger, trigger(Kind::appOpened, QStringLiteral("org.example.Mail")));
    EXPECT_EQ(section().appPicker()->currentIndex(), 1);

    // An application whose windows left the mode has no row; its identifier stays stored.
    Mode gone = editor.mode;
    // `gone` is a copy that still has its windows, so the picker has rows but none of them
    // matches. It must then select nothing instead of falling back to row 0, which would display
    // an app that is not stored.
    gone.trigger = trigger(Kind::appOpened, QStringLiteral("org.example.Gone"));
    editor.show(gone);
    EXPECT_EQ(section().appPicker()->currentIndex(), -1);
    EXPECT_EQ(editor.mode.trigger->bundleID, QStringLiteral("org.example.Gone"));

    // Without windows the picker is shown without rows.
    Mode empty;
    empty.trigger = trigger(Kind::appOpened);
    editor.show(empty);
    EXPECT_TRUE(section().showsAppRow());
    EXPECT_EQ(section().appPicker()->count(), 0);
}

TEST_F(AutoSwitchSectionTest, MinutesAndTimesConvertWithTheFallbacks)
{
    const QTime now(14, 23, 41);
    // Valid minutes run from 0 to 1439 and split into hours and minutes, as 1050 = 17 × 60 + 30
    // gives 17:30. A missing value gives 09:00, whereas 1440, -1 and 100000 lie outside the day
    // and give `now` without its seconds.
    const QList<std::pair<std::optional<qint64>, QTime>> shown = {
        {std::nullopt, QTime(9, 0)},
        {0, QTime(0, 0)},
        {450, QTime(7, 30)},
        {1050, QTime(17, 30)},
        {1439, QTime(23, 59)},
        {1440, QTime(14, 23)},
        {-1, QTime(14, 23)},
        {100000, QTime(14, 23)},
    };
    for (const auto& [minutes, time] : shown) {
        // -999 stands for a missing value in the failure text, because -1 is itself one of the
        // cases.
        EXPECT_EQ(AutoSwitchSection::shownTime(minutes, now), time) << (minutes ? *minutes : -999);
    }
    // Seconds are cut off, not rounded: 23:59:59 gives 1439, where rounding up would give 1440 and
    // leave the valid range.
    const QList<std::pair<QTime, qint64>> chosen = {
        {QTime(0, 0), 0}, {QTime(17, 30), 1050}, {QTime(23, 59, 59), 1439}, {QTime(9, 5, 30), 545}};
    for (const auto& [time, minutes] : chosen) {
        EXPECT_EQ(AutoSwitchSection::minutesOf(time), minutes) << time.toString().toStdString();
    }
}

TEST_F(AutoSwitchSectionTest, TheTimePickerShowsTheStoredTimeOrItsFallbackAndStoresAChosenOne)
{
    Mode mode;
    mode.trigger = weekendMornings();
    editor.show(mode);
    EXPECT_EQ(section().timePicker()->time(), QTime(7, 30));

    // Stored without minutes: 09:00 is shown, nothing is stored.
    mode.trigger = trigger(Kind::schedule);
    editor.show(mode);
    EXPECT_EQ(section().timePicker()->time(), QTime(9, 0));

    // A time outside the day (from an imported file) shows the current time, not the last one.
    mode.trigger = trigger(Kind::schedule, std::nullopt, 1500, Days::weekends);
    editor.show(mode);
    EXPECT_EQ(section().timePicker()->time(), QTime(14, 23));
    // Covers all three redraws above. The fallback times are for display only, so 1500 stays
    // stored while 14:23 is shown.
    EXPECT_EQ(editor.writes, 0);
    EXPECT_EQ(editor.mode.trigger->minutes, 1500);

    // `setTime` emits the same change signal as a user's edit, so here the section must store the
    // value, though it must not when it fills the picker itself.
    section().timePicker()->setTime(QTime(17, 30));
    EXPECT_EQ(editor.writes, 1);
    EXPECT_EQ(editor.mode.trigger, trigger(Kind::schedule, std::nullopt, 1050, Days::weekends));
    section().timePicker()->setTime(QTime(0, 0));
    // Midnight is stored as 0, which must not be confused with having no minutes.
    EXPECT_EQ(editor.mode.trigger->minutes, 0);
}

TEST_F(AutoSwitchSectionTest, TheDaysPickerShowsEveryDayForNoDaysAndStoresEachChoiceExplicitly)
{
    Mode mode;
    mode.trigger = trigger(Kind::schedule, std::nullopt, 600);
    editor.show(mode);
    EXPECT_EQ(itemTexts(section().daysPicker()), (QStringList{QStringLiteral("Every day"), QStringLiteral("Monday to Friday"),
                                                              QStringLiteral("Saturday and Sunday")}));
    EXPECT_EQ(section().daysPicker()->currentIndex(), 0);

    const QList<Days> all = ModeTrigger::allDays();
    // Index 0 comes first because "Every day" is already displayed for the missing value. Picking
    // it must still write, turning the absent days into an explicit choice, hence three writes in
    // total.
    for (int index : {0, 2, 1}) {
        choose(section().daysPicker(), index);
        EXPECT_EQ(editor.mode.trigger->days, all.at(index));
        EXPECT_EQ(editor.mode.trigger->minutes, 600);
    }
    EXPECT_EQ(editor.writes, 3);
}

// The trap of pickers wired to their index: a redraw after an edit elsewhere would rebuild
// the trigger and lose the application, the time and the days.
TEST_F(AutoSwitchSectionTest, ARedrawAfterAnEditElsewhereKeepsEveryPartOfTheTrigger)
{
    // The 1500-minute schedule is the sharpest case: the picker shows 14:23, so a redraw that
    // wrote back what it shows would replace 1500 with 863.
    const QList<ModeTrigger> triggers = {weekendMornings(), trigger(Kind::appOpened, QStringLiteral("org.example.Mail")),
                                         trigger(Kind::schedule, std::nullopt, 1500, Days::everyDay)};
    for (const ModeTrigger& stored : triggers) {
        SCOPED_TRACE(describe(stored));
        Mode mode;
        mode.name = QStringLiteral("Work");
        mode.windows = threeWindows();
        mode.trigger = stored;
        editor.show(mode);
        editor.writes = 0;

        Mode renamed = editor.mode;
        renamed.name = QStringLiteral("Deep work");
        renamed.symbol = QStringLiteral("🎧");
        editor.show(renamed);
        // Moves the fallback time from 14:23 to 14:26, so the next redraw changes the time
        // picker's value and would emit a signal that must not turn into a write.
        clock.advance(std::chrono::minutes(3));
        editor.show(renamed);

        EXPECT_EQ(editor.writes, 0);
        EXPECT_EQ(editor.mode.trigger, stored);
    }
}

// The section over the mode list and its file, as the editor wires it: each edit changes the
// stored mode, and every change of the list, from any section, redraws the section.
TEST(AutoSwitchSectionOnTheStore, RenamingTheModeAndChangingItsSymbolLeaveTheScheduleInTheFile)
{
    ensureApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FakeClock clock;
    SimDesktop desktop(clock);
    WindowService windows(desktop);
    Preferences preferences(folder.filePath(QStringLiteral("preferences.json")));
    const QString file = folder.filePath(QStringLiteral("modes.json"));
    ModeStore store(file, preferences, clock, windows);
    Mode work;
    work.id = QUuid::createUuid();
    work.name = QStringLiteral("Work");
    work.windows = threeWindows();
    store.setModes({work});

    // Looks the mode up by its identifier in a fresh copy of the list, then hands the whole list
    // back. Each edit therefore builds on what the store holds now, not on an earlier copy of the
    // mode.
    const auto edit = [&store, id = work.id](const std::function<void(Mode&)>& change) {
        QList<Mode> modes = store.modes();
        for (Mode& mode : modes) {
            if (mode.id == id)
                change(mode);
        }
        store.setModes(modes);
    };
    AutoSwitchSection section(clock, {}, edit);
    // Passing the section as context ends the connection when the section is destroyed, so the
    // lambda cannot run on a dead reference.
    QObject::connect(&store, &ModeStore::modesChanged, &section, [&] { section.refresh(store.modes().constFirst()); });
    // The mode was put in the store before the connection existed, so the first fill has to be
    // made by hand.
    section.refresh(store.modes().constFirst());

    // Row 0 of the kind picker means no trigger, hence the + 1. The days picker below has no such
    // row and uses the plain index.
    choose(section.kindPicker(), int(ModeTrigger::allKinds().indexOf(Kind::schedule)) + 1);
    section.timePicker()->setTime(QTime(7, 30));
    choose(section.daysPicker(), int(ModeTrigger::allDays().indexOf(Days::weekends)));
    // Three separate edits build this trigger: 540 on weekdays, then 450, then weekends. Each one
    // passes through the store and a redraw, so a lost part would already show here.
    ASSERT_EQ(store.modes().constFirst().trigger, weekendMornings());

    // What the Basics section writes.
    edit([](Mode& mode) { mode.name = QStringLiteral("Weekend"); });
    edit([](Mode& mode) { mode.symbol = QStringLiteral("🌅"); });

    // Saving must be complete before the file is opened, or the read could miss the latest edits.
    store.finishSaving();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(saved.readAll()).array().at(0).toObject();
    EXPECT_EQ(stored.value(QStringLiteral("name")).toString(), QStringLiteral("Weekend"));
    EXPECT_EQ(stored.value(QStringLiteral("trigger")).toObject(), weekendMornings().toJson());
    EXPECT_EQ(section.timePicker()->time(), QTime(7, 30));
    EXPECT_EQ(section.daysPicker()->currentIndex(), 2);
}

} // namespace
