#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The typed preference store: one JSON file whose values keep their type across restarts
// (booleans, numbers, texts and dates). A value read as another type than the one stored
// reads as missing. Every write rewrites the file atomically. Main thread only.
class Preferences {
public:
    // Reads `filePath` now; a missing or unreadable file gives an empty store.
    explicit Preferences(QString filePath);

    const QString& filePath() const { return m_filePath; }

    bool contains(const QString& key) const;
    // The stored object as it is, for the readers that accept more than one type;
    // Undefined when missing. Dates read as objects here.
    QJsonValue value(const QString& key) const;

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QString> text(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setNumber(const QString& key, double value);
    void setText(const QString& key, const QString& value);
    void setDate(const QString& key, const QDateTime& value);
    void remove(const QString& key);

private:
    void save() const;

    QString m_filePath;
    QJsonObject m_values;
};
