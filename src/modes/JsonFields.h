#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Reads the fields of one JSON object strictly. The first problem is kept and every later
// read returns an empty value, so a decoder reads all its keys and checks `ok()` once.
// Optional keys that are missing or null read as absent; present ones must have the right type.
class JsonFields {
public:
    // `json` must be an object; anything else is the first problem.
    explicit JsonFields(const QJsonValue& json);

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // Records `reason` unless a problem is already recorded.
    void fail(const QString& reason);

    QString text(QLatin1StringView key);
    bool boolean(QLatin1StringView key);
    double number(QLatin1StringView key);
    qint64 integer(QLatin1StringView key);
    QJsonArray array(QLatin1StringView key);

    std::optional<QString> optionalText(QLatin1StringView key);
    std::optional<qint64> optionalInteger(QLatin1StringView key);
    std::optional<QJsonArray> optionalArray(QLatin1StringView key);
    std::optional<QJsonObject> optionalObject(QLatin1StringView key);
    // The raw value of an optional key: absent when missing or null.
    std::optional<QJsonValue> optionalValue(QLatin1StringView key);

    // A JSON number that is a whole number within qint64; nothing otherwise.
    static std::optional<qint64> integerValue(const QJsonValue& value);
    // The JSON document in `bytes`, refused (with the reason in `error`) unless the whole input
    // is valid UTF-8: the JSON reader alone lets broken sequences inside texts through.
    static std::optional<QJsonDocument> document(const QByteArray& bytes, QString* error);

private:
    std::optional<QJsonValue> required(QLatin1StringView key);
    void wrongType(QLatin1StringView key, const char* expected);

    QJsonObject m_object;
    QString m_error;
};
