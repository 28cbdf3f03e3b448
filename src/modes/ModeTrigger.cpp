/*
 * Turns the enum cases of a mode's trigger into stored names and displayed titles, and a whole
 * trigger into JSON, back again, and into a hash. Two constant tables drive this: the enum value
 * is the index when going from case to text, while a stored name is found by searching the rows.
 * Writing and reading JSON use the same names, so a written trigger reads back with the same
 * cases. Nothing here keeps state between calls.
 */
#include "modes/ModeTrigger.h"

#include "core/Localized.h"
#include "modes/JsonFields.h"

#include <QHashFunctions>

#include <array>

namespace {

struct KindInfo {
    ModeTrigger::Kind kind;
    const char* name;
    const char* title;
};

struct DaysInfo {
    ModeTrigger::Days days;
    const char* name;
    const char* title;
};

// Rows must stand in the enum's declaration order, because info() indexes by the enum's value:
// Kind::schedule is 3 and so takes the fourth row. The same order is what allKinds() returns.
// Changing a stored name makes files that hold the old one fail in fromJson().
constexpr std::array<KindInfo, 4> kinds{{
    {ModeTrigger::Kind::displayConnected, "displayConnected", "When a display is connected"},
    {ModeTrigger::Kind::displayDisconnected, "displayDisconnected", "When a display is disconnected"},
    {ModeTrigger::Kind::appOpened, "appOpened", "When an app opens"},
    {ModeTrigger::Kind::schedule, "schedule", "At a set time"},
}};

constexpr std::array<DaysInfo, 3> dayCases{{
    {ModeTrigger::Days::everyDay, "everyDay", "Every day"},
    {ModeTrigger::Days::weekdays, "weekdays", "Monday to Friday"},
    {ModeTrigger::Days::weekends, "weekends", "Saturday and Sunday"},
}};

const KindInfo& info(ModeTrigger::Kind kind)
{
    return kinds.at(static_cast<size_t>(kind));
}

const DaysInfo& info(ModeTrigger::Days days)
{
    return dayCases.at(static_cast<size_t>(days));
}

// Hashes presence along with the value, so that absent minutes and minutes of 0 go in as different
// input.
template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

} // namespace

QList<ModeTrigger::Kind> ModeTrigger::allKinds()
{
    QList<Kind> result;
    for (const KindInfo& entry : kinds)
        result.append(entry.kind);
    return result;
}

QList<ModeTrigger::Days> ModeTrigger::allDays()
{
    QList<Days> result;
    for (const DaysInfo& entry : dayCases)
        result.append(entry.days);
    return result;
}

QString ModeTrigger::name(Kind kind)
{
    return QString::fromLatin1(info(kind).name);
}

QString ModeTrigger::name(Days days)
{
    return QString::fromLatin1(info(days).name);
}

std::optional<ModeTrigger::Kind> ModeTrigger::kindNamed(const QString& name)
{
    for (const KindInfo& entry : kinds) {
        if (name == QLatin1StringView(entry.name))
            return entry.kind;
    }
    return std::nullopt;
}

std::optional<ModeTrigger::Days> ModeTrigger::daysNamed(const QString& name)
{
    for (const DaysInfo& entry : dayCases) {
        if (name == QLatin1StringView(entry.name))
            return entry.days;
    }
    return std::nullopt;
}

QString ModeTrigger::title(Kind kind)
{
    return localized(QString::fromUtf8(info(kind).title));
}

QString ModeTrigger::title(Days days)
{
    return localized(QString::fromUtf8(info(days).title));
}

// Absent optionals are left out instead of being written as null or a default, so fromJson() finds
// them absent again.
QJsonObject ModeTrigger::toJson() const
{
    QJsonObject json;
    json.insert(QLatin1StringView("kind"), name(kind));
    if (bundleID)
        json.insert(QLatin1StringView("bundleID"), *bundleID);
    if (minutes)
        json.insert(QLatin1StringView("minutes"), *minutes);
    if (days)
        json.insert(QLatin1StringView("days"), name(*days));
    return json;
}

std::optional<ModeTrigger> ModeTrigger::fromJson(const QJsonValue& json, QString* error)
{
    JsonFields fields(json);
    ModeTrigger trigger;
    const QString kindName = fields.text(QLatin1StringView("kind"));
    // Looked up only once the text was read, so a missing kind is not reported as an unknown one.
    if (fields.ok()) {
        if (const std::optional<Kind> kind = kindNamed(kindName))
            trigger.kind = *kind;
        else
            fields.fail(QStringLiteral("unknown trigger kind \"%1\"").arg(kindName));
    }
    trigger.bundleID = fields.optionalText(QLatin1StringView("bundleID"));
    trigger.minutes = fields.optionalInteger(QLatin1StringView("minutes"));
    if (const std::optional<QString> daysName = fields.optionalText(QLatin1StringView("days"))) {
        trigger.days = daysNamed(*daysName);
        if (!trigger.days)
            fields.fail(QStringLiteral("unknown trigger days \"%1\"").arg(*daysName));
    }
    // One check covers failures from every field above; a partly filled trigger is never returned.
    if (!fields.ok()) {
        if (error)
            *error = fields.error();
        return std::nullopt;
    }
    return trigger;
}

size_t qHash(const ModeTrigger& trigger, size_t seed) noexcept
{
    seed = qHash(static_cast<int>(trigger.kind), seed);
    seed = hashOptional(trigger.bundleID, seed);
    seed = hashOptional(trigger.minutes, seed);
    // Absent days and everyDay hash differently, in line with operator==, which holds them
    // unequal.
    const std::optional<int> days =
        trigger.days ? std::optional<int>(static_cast<int>(*trigger.days)) : std::nullopt;
    return hashOptional(days, seed);
}
