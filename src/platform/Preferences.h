#pragma once

#include "platform/Clock.h"
#include "platform/StoredFile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>

// The typed preference store: one JSON file whose values keep their type across restarts
// (booleans, numbers, texts and dates). A value read as another type than the one stored
// reads as missing. Every write rewrites the file atomically. A file that cannot be decoded is
// copied aside before the first write replaces it, and left alone for the run when it cannot
// be copied or cannot be read at all (see StoredFile). Main thread only.
class Preferences {
public:
    // A larger preference file is not read; real ones hold a few hundred bytes.
    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;

    // Reads `filePath` now, once what saves cut short left beside it is removed
    // (StoredFile::removeLeftovers); a missing or unreadable file gives an empty store.
    // `reporter` hears what happens to the file; a copy aside is named after `clock`'s time.
    explicit Preferences(QString filePath, StoredFile::Reporter reporter = {}, const Clock& clock = Clock::system());

    const QString& filePath() const { return m_file.path(); }

    bool contains(const QString& key) const;
    // The stored object as it is, for the readers that accept more than one type;
    // Undefined when missing. Dates read as objects here.
    QJsonValue value(const QString& key) const;

    std::optional<bool> boolValue(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QString> text(const QString& key) const;
    std::optional<QDateTime> date(const QString& key) const;
    // Texts by name, stored as an object whose members are all texts.
    std::optional<QMap<QString, QString>> textMap(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setNumber(const QString& key, double value);
    void setText(const QString& key, const QString& value);
    void setDate(const QString& key, const QDateTime& value);
    void setTextMap(const QString& key, const QMap<QString, QString>& value);
    void remove(const QString& key);

private:
    void save();

    StoredFile m_file;
    QJsonObject m_values;
};
