#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// When a mode switches on by itself.
struct ModeTrigger {
    enum class Kind {
        displayConnected,
        displayDisconnected,
        appOpened,
        schedule
    };
    enum class Days {
        everyDay,
        weekdays,
        weekends
    };

    Kind kind = Kind::displayConnected;
    std::optional<QString> bundleID; // the application whose opening switches (appOpened)
    std::optional<qint64> minutes;   // minutes after local midnight (schedule)
    std::optional<Days> days;        // absent means every day

    bool operator==(const ModeTrigger&) const = default;

    QJsonObject toJson() const;
    static std::optional<ModeTrigger> fromJson(const QJsonValue& json, QString* error = nullptr);

    // Cases in picker order, their stored names and their displayed (localized) titles.
    static QList<Kind> allKinds();
    static QList<Days> allDays();
    static QString name(Kind kind);
    static QString name(Days days);
    static std::optional<Kind> kindNamed(const QString& name);
    static std::optional<Days> daysNamed(const QString& name);
    static QString title(Kind kind);
    static QString title(Days days);
};

size_t qHash(const ModeTrigger& trigger, size_t seed = 0) noexcept;
