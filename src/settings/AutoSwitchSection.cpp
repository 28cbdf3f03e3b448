/*
 * Turns a mode's optional trigger into picker rows, and the user's picks back into edits of that
 * trigger. Data comes in through refresh, which blocks the pickers' signals, sets them from the
 * trigger and shows just the rows its kind uses. Picks go out through write, as small functions
 * that set one field of the trigger; chooseKind instead replaces or drops the trigger as a whole.
 * Picker rows are matched by position with allKinds, allDays and m_apps, so each picker must be
 * filled in the order of its list.
 */
#include "settings/AutoSwitchSection.h"

#include "core/Localized.h"
#include "platform/Clock.h"
#include "settings/FormGroup.h"
#include "ui/Widgets.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace {

// A stored time counts as inside the day from 0 to 1439; 1440 is already outside, not midnight.
constexpr qint64 minutesPerDay = 24 * 60;

// The desktop's own short way of writing a time, to the minute: "HH:mm", "h:mm AP", "HH.mm".
QString hoursAndMinutesFormat()
{
    // The pattern takes the seconds together with the separator before them, and a time zone with
    // the blanks before it: "h:mm:ss AP" becomes "h:mm AP". A format left without minutes could
    // not show what is stored, so "HH:mm" stands in for it.
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[^A-Za-z]*s+|\\s*t+"));
    format.remove(seconds);
    return format.contains(QLatin1Char('m')) ? format.trimmed() : QStringLiteral("HH:mm");
}

QComboBox* picker()
{
    auto* combo = new QComboBox;
    Widgets::ignoreWheelUnlessFocused(combo);
    // As wide as the choice it shows, which its arrow would cut were it narrower; the row's
    // title takes the rest.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(0);
    QObject::connect(combo, &QComboBox::currentTextChanged, combo, [combo] { Widgets::fitShownChoice(combo); });
    // The model sends this signal itself, so it still arrives when fillApps adds rows while
    // refresh has the combo box's own signals blocked.
    QObject::connect(combo->model(), &QAbstractItemModel::rowsInserted, combo,
                     [combo] { Widgets::fitShownChoice(combo); });
    return combo;
}

} // namespace

// All rows are built once here, and refresh later only shows or hides them. The pickers for kind
// and days get their fixed choices now; the application picker stays empty until a mode is shown.
AutoSwitchSection::AutoSwitchSection(Clock& clock, AppIconStack::IconSource icons, SectionChange change,
                                     QWidget* parent)
    : ModeSection(std::move(change), parent)
    , m_clock(clock)
    , m_icons(std::move(icons))
    , m_kind(picker())
    , m_app(picker())
    , m_time(new QTimeEdit)
    , m_days(picker())
{
    // Row 0 stands for having no trigger, which shifts the kinds by one: the first of allKinds is
    // row 1. chooseKind and refresh both count on this shift.
    m_kind->addItem(localized(QStringLiteral("Only when I choose it")));
    for (const ModeTrigger::Kind kind : ModeTrigger::allKinds())
        m_kind->addItem(ModeTrigger::title(kind));
    group()->addRow(labelledRow(localized(QStringLiteral("Switch to this mode")), m_kind));

    m_appRow = group()->addRow(labelledRow(localized(QStringLiteral("App")), m_app));

    m_time->setDisplayFormat(hoursAndMinutesFormat());
    Widgets::ignoreWheelUnlessFocused(m_time);
    m_timeRow = group()->addRow(labelledRow(localized(QStringLiteral("Time of day")), m_time));

    for (const ModeTrigger::Days days : ModeTrigger::allDays())
        m_days->addItem(ModeTrigger::title(days));
    m_daysRow = group()->addRow(labelledRow(localized(QStringLiteral("Days")), m_days));

    // activated, not currentIndexChanged: a refresh that sets the index is not a choice.
    connect(m_kind, &QComboBox::activated, this, &AutoSwitchSection::chooseKind);
    // The row number is looked up in m_apps, which fillApps keeps in step with the rows. The
    // identifier is copied into the edit, which leaves a mode without a trigger as it is.
    connect(m_app, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= m_apps.size())
            return;
        const QString id = m_apps.at(index).bundleID;
        write([id](Mode& mode) {
            if (mode.trigger)
                mode.trigger->bundleID = id;
        });
    });
    // A refresh sets the time with the signals blocked, so this is the user's change.
    connect(m_time, &QTimeEdit::timeChanged, this, [this](const QTime& time) {
        const qint64 minutes = minutesOf(time);
        write([minutes](Mode& mode) {
            if (mode.trigger)
                mode.trigger->minutes = minutes;
        });
    });
    connect(m_days, &QComboBox::activated, this, [this](int index) {
        const QList<ModeTrigger::Days> all = ModeTrigger::allDays();
        if (index < 0 || index >= all.size())
            return;
        const ModeTrigger::Days days = all.at(index);
        write([days](Mode& mode) {
            if (mode.trigger)
                mode.trigger->days = days; // also "Every day", stored as chosen
        });
    });
}

// With no applications an appOpened trigger keeps its identifier unset. Time and days are filled
// in for a schedule only, so nothing from the previous kind is carried over.
ModeTrigger AutoSwitchSection::freshTrigger(ModeTrigger::Kind kind, const QList<AppRef>& apps)
{
    ModeTrigger trigger;
    trigger.kind = kind;
    if (kind == ModeTrigger::Kind::appOpened && !apps.isEmpty())
        trigger.bundleID = apps.constFirst().bundleID;
    if (kind == ModeTrigger::Kind::schedule) {
        trigger.minutes = defaultMinutes;
        trigger.days = ModeTrigger::Days::weekdays;
    }
    return trigger;
}

// For example, 540 gives 09:00 and 1439 gives 23:59, while -1 or 1440 gives the current time with
// its seconds dropped. The range check comes before the division because hours past 23 would make
// an invalid QTime.
QTime AutoSwitchSection::shownTime(const std::optional<qint64>& minutes, const QTime& now)
{
    const qint64 m = minutes.value_or(defaultMinutes);
    if (m < 0 || m >= minutesPerDay)
        return QTime(now.hour(), now.minute());
    return QTime(int(m / 60), int(m % 60));
}

// The reverse of shownTime for times inside the day: 14:30 becomes 14 * 60 + 30 = 870. An invalid
// time counts as 09:00.
qint64 AutoSwitchSection::minutesOf(const QTime& time)
{
    if (!time.isValid())
        return defaultMinutes;
    return qint64(time.hour()) * 60 + time.minute();
}

// Takes a row of the kind picker, where 0 means no trigger. Picking row 0 for a mode that has none
// writes nothing, so the mode is not edited needlessly.
void AutoSwitchSection::chooseKind(int index)
{
    const std::optional<ModeTrigger>& current = shownMode().trigger;
    if (index <= 0) {
        if (!current)
            return;
        write([](Mode& mode) { mode.trigger.reset(); });
        return;
    }
    const QList<ModeTrigger::Kind> kinds = ModeTrigger::allKinds();
    if (index > kinds.size())
        return;
    const ModeTrigger::Kind kind = kinds.at(index - 1);
    // Picking the kind in force again keeps its application, time and days.
    if (current && current->kind == kind)
        return;
    // The applications are read from the mode being edited when the edit runs, not from the one
    // shown when the choice was made.
    write([kind](Mode& mode) { mode.trigger = freshTrigger(kind, mode.apps()); });
}

// An unchanged list keeps its rows and saves looking up the icons again. Refilling loses the
// selection, so refresh has to set the current row after this call, not before.
void AutoSwitchSection::fillApps(const QList<AppRef>& apps)
{
    if (apps == m_apps)
        return;
    m_apps = apps;
    m_app->clear();
    for (const AppRef& app : apps)
        m_app->addItem(m_icons ? m_icons(app.bundleID) : QIcon(), app.name);
}

void AutoSwitchSection::refresh(const Mode& mode)
{
    setShownMode(mode);
    // The time field reports changes made by code as well as by the user; unblocked, showing a
    // mode would write its trigger back. The blockers last until refresh returns.
    const QSignalBlocker kindBlocker(m_kind);
    const QSignalBlocker appBlocker(m_app);
    const QSignalBlocker timeBlocker(m_time);
    const QSignalBlocker daysBlocker(m_days);

    const std::optional<ModeTrigger>& trigger = mode.trigger;
    // indexOf gives -1 for a kind that is not in the list, which the added 1 turns into row 0.
    m_kind->setCurrentIndex(trigger ? int(ModeTrigger::allKinds().indexOf(trigger->kind)) + 1 : 0);

    const bool opens = trigger && trigger->kind == ModeTrigger::Kind::appOpened;
    m_appRow->setVisible(opens);
    fillApps(mode.apps());
    const QString bundleID = trigger ? trigger->bundleID.value_or(QString()) : QString();
    // An identifier no row stands for (its windows were removed) shows no choice.
    int appIndex = -1;
    for (qsizetype i = 0; i < m_apps.size(); ++i) {
        if (m_apps.at(i).bundleID == bundleID) {
            appIndex = int(i);
            break;
        }
    }
    m_app->setCurrentIndex(appIndex);

    const bool scheduled = trigger && trigger->kind == ModeTrigger::Kind::schedule;
    m_timeRow->setVisible(scheduled);
    m_daysRow->setVisible(scheduled);
    // Set explicitly every time: QTimeEdit keeps its old time when given an invalid one.
    const QTime shown = shownTime(trigger ? trigger->minutes : std::nullopt, m_clock.now().toLocalTime().time());
    if (m_time->time() != shown)
        m_time->setTime(shown);
    // A trigger without stored days shows as every day, the same row as one that stores that
    // choice outright.
    const ModeTrigger::Days days = trigger ? trigger->days.value_or(ModeTrigger::Days::everyDay) : ModeTrigger::Days::everyDay;
    m_days->setCurrentIndex(int(ModeTrigger::allDays().indexOf(days)));
    group()->update();
}
