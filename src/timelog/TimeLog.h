#pragma once

#include "modes/Mode.h"
#include "platform/StoredFile.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <optional>

class Clock;
class IdleTime;
class QTimer;

// How long each mode has been the active one while the user was at the machine, per local
// day, for the 60 latest days with entries. Once a minute tick() credits the time since the
// previous tick to the active mode under the current day and rewrites the usage file whole.
//
// A usage file that cannot be decoded is copied aside before anything replaces it; when that
// copy cannot be made, or the file cannot be read at all, the file is left alone for the rest
// of the run and the log is kept in memory only (see StoredFile).
//
// Main thread only.
class TimeLog final : public QObject {
    Q_OBJECT

public:
    // Mode identifier text -> seconds. A map: a hash costs about 2 KiB however few modes a day
    // holds, and a file can hold any number of days until the first tick prunes them.
    using DaySeconds = QMap<QString, double>;
    // Day key -> the day's seconds.
    using Days = QHash<QString, DaySeconds>;

    static constexpr double idleLimit = 300;
    static constexpr int keepDays = 60;
    // A tick credits the time since the previous one only when it is shorter than this: a
    // longer gap means the machine slept or the main thread stalled.
    static constexpr double maximumInterval = 150;
    // A larger usage file is not read; 60 days of entries stay far below.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;

    // `filePath` is the usage file; its folder is created when missing (also without
    // persisting). `activeMode` names the mode switched to last. Days are those of `zone`.
    // With `persist` the file is read now (once what saves cut short left beside it is removed,
    // StoredFile::removeLeftovers) and every credited tick rewrites it; without, the file is
    // never touched. `reporter` hears what happens to the file.
    TimeLog(QString filePath, Clock& clock, IdleTime& idleTime,
            std::function<std::optional<QUuid>()> activeMode, QTimeZone zone = QTimeZone::systemTimeZone(),
            bool persist = true, StoredFile::Reporter reporter = {}, QObject* parent = nullptr);
    ~TimeLog() override;

    // The program's log (the application object's).
    static TimeLog& shared();

    // Ticks every minute from now on, each tick a task of its own on this object's thread.
    void startTicking();

    // Seconds credited to the mode under today's key; 0 when there is none.
    double today(const QUuid& id) const;
    // Seconds credited to the mode over today and the six days before it.
    double week(const QUuid& id) const;

    // "yyyy-MM-dd" of the moment in `zone` (local time by default); sorts as text by date.
    static QString key(const QDateTime& moment, const QTimeZone& zone = QTimeZone::systemTimeZone());
    // "yyyy-MM-dd" of a calendar day.
    static QString key(const QDate& day);
    // The duration text: "–" under a minute, else "%dm" or "%dh %dm" (localized).
    static QString text(double seconds);
    // The whole minutes that text() shows; 0 where it shows "–" (under a minute, or a value
    // no real duration has). What is drawn beside the text measures this, so a bar never
    // shows time that its text does not.
    static qint64 shownMinutes(double seconds);

    // Replaces the log with sample hours for the first three modes (today and yesterday),
    // without saving.
    void loadSample(const QList<Mode>& modes);

    // The once-a-minute step: checks the weekly report, then credits the interval since the
    // previous tick to the active mode unless the interval is out of range, no mode is
    // active or the user is idle.
    void tick();

    const Days& days() const { return m_days; }
    const QString& filePath() const { return m_file.path(); }
    bool persist() const { return m_persist; }
    // The zone whose days the log counts in.
    const QTimeZone& zone() const { return m_zone; }

    // Called with the moment of every tick, before anything is credited.
    void setWeeklyReportCheck(std::function<void(const QDateTime&)> check);

Q_SIGNALS:
    void daysChanged();

private:
    void load();
    void save();
    void prune();
    QString dayKey(const QDateTime& moment) const;

    StoredFile m_file;
    Clock& m_clock;
    IdleTime& m_idleTime;
    std::function<std::optional<QUuid>()> m_activeMode;
    QTimeZone m_zone;
    bool m_persist;
    std::function<void(const QDateTime&)> m_weeklyReportCheck;

    Days m_days;
    QDateTime m_lastTick;
};
