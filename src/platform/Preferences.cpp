/*
 * Holds the preferences as one JSON object in memory, filled once by the constructor. Getters look
 * only at that object and check the stored type without converting, while each change updates the
 * object and then writes all of it through save(). Dates are wrapped in an object of their own so
 * that they can be told from texts.
 */
#include "platform/JsonText.h"
#include "platform/Preferences.h"

#include <QByteArrayView>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// Dates have no JSON type of their own: they are stored as {"date": "<ISO 8601, UTC>"}.
const QString dateKey = QStringLiteral("date");

// Strict on purpose of telling dates from other objects: exactly one member, named by dateKey,
// holding a text that parses. {"date": "soon"} therefore reads as missing.
std::optional<QDateTime> decodeDate(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    if (object.size() != 1 || !object.value(dateKey).isString())
        return std::nullopt;
    QDateTime date = QDateTime::fromString(object.value(dateKey).toString(), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

Preferences::Preferences(QString filePath, StoredFile::Reporter reporter, const Clock& clock)
    : m_file(std::move(filePath), maxFileSize, std::move(reporter))
{
    StoredFile::removeLeftovers(m_file.path());
    const std::optional<QByteArray> bytes = m_file.load();
    if (!bytes)
        return;
    // Invalid UTF-8 gives a null document, so it takes the same path as broken JSON. So does valid
    // JSON with an array at its top, since only an object can hold the keys.
    const QJsonDocument document =
        QByteArrayView(*bytes).isValidUtf8() ? QJsonDocument::fromJson(*bytes) : QJsonDocument();
    if (document.isObject())
        m_values = document.object();
    else
        m_file.undecodable(*bytes, clock.now());
}

bool Preferences::contains(const QString& key) const
{
    return m_values.contains(key);
}

QJsonValue Preferences::value(const QString& key) const
{
    return m_values.value(key);
}

std::optional<bool> Preferences::boolValue(const QString& key) const
{
    const QJsonValue v = m_values.value(key);
    // No conversion takes place: a stored text "true" or number 1 reads as missing, not as a
    // boolean.
    return v.isBool() ? std::optional(v.toBool()) : std::nullopt;
}

std::optional<double> Preferences::number(const QString& key) const
{
    const QJsonValue v = m_values.value(key);
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

std::optional<QString> Preferences::text(const QString& key) const
{
    const QJsonValue v = m_values.value(key);
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

std::optional<QDateTime> Preferences::date(const QString& key) const
{
    return decodeDate(m_values.value(key));
}

std::optional<QMap<QString, QString>> Preferences::textMap(const QString& key) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isObject())
        return std::nullopt;
    const QJsonObject object = v.toObject();
    QMap<QString, QString> texts;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // One member that is not a text makes the whole map missing, so a caller never gets a map
        // with entries silently left out.
        if (!it.value().isString())
            return std::nullopt;
        texts.insert(it.key(), it.value().toString());
    }
    return texts;
}

void Preferences::setBool(const QString& key, bool value)
{
    m_values.insert(key, value);
    save();
}

void Preferences::setNumber(const QString& key, double value)
{
    m_values.insert(key, value);
    save();
}

void Preferences::setText(const QString& key, const QString& value)
{
    m_values.insert(key, value);
    save();
}

void Preferences::setDate(const QString& key, const QDateTime& value)
{
    // Converted to UTC so that the text names the same instant whatever time zone it is read back
    // in; the format keeps milliseconds.
    m_values.insert(key, QJsonObject{{dateKey, value.toUTC().toString(Qt::ISODateWithMs)}});
    save();
}

void Preferences::setTextMap(const QString& key, const QMap<QString, QString>& value)
{
    QJsonObject object;
    for (auto it = value.constBegin(); it != value.constEnd(); ++it)
        object.insert(it.key(), it.value());
    m_values.insert(key, object);
    save();
}

void Preferences::remove(const QString& key)
{
    m_values.remove(key);
    save();
}

void Preferences::save()
{
    // The folder may not exist before the first save; mkpath() makes the missing parents too and
    // succeeds when they are already there.
    QDir().mkpath(QFileInfo(m_file.path()).absolutePath());
    m_file.save(JsonText::write(QJsonDocument(m_values), QJsonDocument::Indented));
}
