#include "timelog/TimeLog.h"

#include "core/Localized.h"
#include "modes/JsonPieces.h"
#include "modes/ModeStore.h"
#include "platform/Clock.h"
#include "platform/DataPaths.h"
#include "platform/IdleTime.h"
#include "platform/JsonText.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The seconds of one day; nothing unless every value is a finite number. `modeIds` keeps each
// identifier's text once: the same modes come back day after day.
std::optional<TimeLog::DaySeconds> daySeconds(const QJsonObject& modes, QSet<QString>& modeIds)
{
    TimeLog::DaySeconds seconds;
    for (auto mode = modes.begin(); mode != modes.end(); ++mode) {
        if (!mode.value().isDouble() || !std::isfinite(mode.value().toDouble()))
            return std::nullopt;
        seconds.insert(*modeIds.insert(mode.key()), mode.value().toDouble());
    }
    return seconds;
}

// The log read day by day, so that the document of the whole file never exists. Nothing when
// any day does not read this way; the whole document then decides (which of two days with
// the same key counts, whether the file is broken).
std::optional<TimeLog::Days> decodeByDay(const QByteArray& bytes)
{
    const std::optional<QList<QByteArrayView>> pieces = JsonPieces::split(bytes, '{');
    if (!pieces)
        return std::nullopt;
    TimeLog::Days days;
    days.reserve(pieces->size());
    QSet<QString> modeIds;
    JsonPieces::Reader reader;
    for (const QByteArrayView piece : *pieces) {
        const std::optional<std::pair<QString, QJsonValue>> day = reader.member(piece);
        if (!day || !day->second.isObject())
            return std::nullopt;
        std::optional<TimeLog::DaySeconds> seconds = daySeconds(day->second.toObject(), modeIds);
        if (!seconds)
            return std::nullopt;
        // A later day with the same key replaces the earlier one, as in the whole document.
        days.insert(day->first, std::move(*seconds));
    }
    return days;
}

// The file's content: an object of day keys, each an object of mode identifiers with their
// seconds. Anything else (another shape, a value that is not a finite number) is not a log.
std::optional<TimeLog::Days> decode(const QByteArray& bytes)
{
    if (std::optional<TimeLog::Days> days = decodeByDay(bytes))
        return days;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    TimeLog::Days days;
    QSet<QString> modeIds;
    const QJsonObject top = document.object();
    days.reserve(top.size());
    for (auto day = top.begin(); day != top.end(); ++day) {
        if (!day.value().isObject())
            return std::nullopt;
        std::optional<TimeLog::DaySeconds> seconds = daySeconds(day.value().toObject(), modeIds);
        if (!seconds)
            return std::nullopt;
        days.insert(day.key(), std::move(*seconds));
    }
    return days;
}

// Nothing when a value cannot be written as a JSON number (a sum that overflowed).
std::optional<QByteArray> encode(const TimeLog::Days& days)
{
    QJsonObject top;
    for (auto day = days.begin(); day != days.end(); ++day) {
        QJsonObject modes;
        for (auto mode = day.value().begin(); mode != day.value().end(); ++mode) {
            if (!std::isfinite(mode.value()))
                return std::nullopt;
            modes.insert(mode.key(), mode.value());
        }
        top.insert(day.key(), modes);
    }
    return JsonText::write(QJsonDocument(top), QJsonDocument::Compact);
}

double secondsOn(const TimeLog::Days& days, const QString& dayKey, const QString& modeId)
{
    const auto day = days.constFind(dayKey);
    if (day == days.constEnd())
        return 0;
    return day->value(modeId, 0.0);
}

} // namespace

TimeLog::TimeLog(QString filePath, Clock& clock, IdleTime& idleTime,
                 std::function<std::optional<QUuid>()> activeMode, QTimeZone zone, bool persist,
                 StoredFile::Reporter reporter, QObject* parent)
    : QObject(parent)
    , m_file(std::move(filePath), maxFileSize, std::move(reporter))
    , m_clock(clock)
    , m_idleTime(idleTime)
    , m_activeMode(std::move(activeMode))
    , m_zone(std::move(zone))
    , m_persist(persist)
    , m_lastTick(clock.now())
{
    if (m_persist) {
        QDir().mkpath(QFileInfo(m_file.path()).absolutePath()); // a failure shows at the first write
        StoredFile::removeLeftovers(m_file.path());
        load();
    }
}

TimeLog::~TimeLog() = default;

void TimeLog::startTicking()
{
    auto* timer = new QTimer(this);
    timer->setInterval(60 * 1000);
    // The tick runs as a task of its own on the main thread rather than inside the timer's
    // callback.
    connect(timer, &QTimer::timeout, this,
            [this] { QMetaObject::invokeMethod(
                         this, [this] { tick(); }, Qt::QueuedConnection); });
    timer->start();
}

QString TimeLog::key(const QDateTime& moment, const QTimeZone& zone)
{
    return key(moment.toTimeZone(zone).date());
}

QString TimeLog::key(const QDate& day)
{
    if (!day.isValid())
        return QStringLiteral("0000-00-00");
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

QString TimeLog::dayKey(const QDateTime& moment) const
{
    return key(moment, m_zone);
}

qint64 TimeLog::shownMinutes(double seconds)
{
    const double minutes = std::trunc(seconds / 60);
    // Only a hand-edited file can hold a value beyond any real duration (or not a number at
    // all); such a value shows as no time rather than as a wrapped-around figure.
    if (!(minutes >= 1) || minutes >= 9.2e18)
        return 0;
    return static_cast<qint64>(minutes);
}

QString TimeLog::text(double seconds)
{
    const qint64 m = shownMinutes(seconds);
    if (m == 0)
        return QStringLiteral("\u2013");
    if (m < 60)
        return localized(QStringLiteral("%dm"), m);
    return localized(QStringLiteral("%dh %dm"), m / 60, m % 60);
}

double TimeLog::today(const QUuid& id) const
{
    return secondsOn(m_days, dayKey(m_clock.now()), Mode::idText(id));
}

double TimeLog::week(const QUuid& id) const
{
    const QDateTime now = m_clock.now().toTimeZone(m_zone);
    const QString modeId = Mode::idText(id);
    double total = 0;
    for (int back = 0; back < 7; ++back) {
        QDateTime day = now.addDays(-back);
        if (!day.isValid())
            day = now;
        total += secondsOn(m_days, dayKey(day), modeId);
    }
    return total;
}

void TimeLog::loadSample(const QList<Mode>& modes)
{
    static constexpr double hours[3][2] = {{3.3, 14.5}, {1.2, 6.0}, {0.75, 4.2}};
    const QDateTime now = m_clock.now().toTimeZone(m_zone);
    QDateTime yesterday = now.addDays(-1);
    if (!yesterday.isValid())
        yesterday = now;
    DaySeconds todays;
    DaySeconds yesterdays;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, modes.size()); ++i) {
        const QString modeId = Mode::idText(modes[i].id);
        todays.insert(modeId, hours[i][0] * 3600);
        yesterdays.insert(modeId, (hours[i][1] - hours[i][0]) * 3600);
    }
    m_days.clear();
    m_days.insert(dayKey(now), todays);
    m_days.insert(dayKey(yesterday), yesterdays);
    Q_EMIT daysChanged();
}

void TimeLog::setWeeklyReportCheck(std::function<void(const QDateTime&)> check)
{
    m_weeklyReportCheck = std::move(check);
}

void TimeLog::tick()
{
    const QDateTime now = m_clock.now();
    const double elapsed = static_cast<double>(m_lastTick.msecsTo(now)) / 1000.0;
    m_lastTick = now;

    if (m_weeklyReportCheck)
        m_weeklyReportCheck(now);

    // Longer gaps are sleep, a stalled main thread or a clock set back: nothing to credit.
    if (!(elapsed > 0 && elapsed < maximumInterval))
        return;
    const std::optional<QUuid> active = m_activeMode ? m_activeMode() : std::nullopt;
    if (!active)
        return;
    // An idle user drops the whole interval, not just its idle part.
    const std::optional<double> idle = m_idleTime.idleSeconds();
    if (idle && *idle >= idleLimit)
        return;

    // The whole interval goes to the day of now, also when it began the day before.
    m_days[dayKey(now)][Mode::idText(*active)] += elapsed;
    prune();
    Q_EMIT daysChanged();
    save();
}

void TimeLog::prune()
{
    if (m_days.size() <= keepDays)
        return;
    QStringList keys = m_days.keys();
    std::sort(keys.begin(), keys.end());
    for (qsizetype i = 0; i < keys.size() - keepDays; ++i)
        m_days.remove(keys[i]);
}

void TimeLog::load()
{
    const std::optional<QByteArray> bytes = m_file.load();
    if (!bytes)
        return;
    if (std::optional<Days> decoded = decode(*bytes)) {
        m_days = std::move(*decoded);
        return;
    }
    m_file.undecodable(*bytes, m_clock.now());
}

void TimeLog::save()
{
    if (!m_persist)
        return;
    if (const std::optional<QByteArray> bytes = encode(m_days))
        m_file.save(*bytes);
}
