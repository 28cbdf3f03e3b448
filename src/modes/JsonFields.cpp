/*
 * Decodes one JSON object through typed reads that share a single error text. The constructor
 * takes the object or records the first problem. The typed reads fetch their value through
 * required() or optionalValue(), which give nothing once an error stands, and then check its type.
 * Values read this way count only if ok() still holds at the end. The two static helpers work
 * without that state: document() parses the bytes a decoder starts from, and integerValue()
 * decides what passes as a whole number.
 */
#include "modes/JsonFields.h"

JsonFields::JsonFields(const QJsonValue& json)
{
    // For anything else m_object stays empty, and the recorded error stops the reads before they
    // look into it.
    if (json.isObject())
        m_object = json.toObject();
    else
        fail(QStringLiteral("not an object"));
}

void JsonFields::fail(const QString& reason)
{
    // The reason must not be empty, since an empty m_error is what ok() takes for success.
    if (m_error.isEmpty())
        m_error = reason;
}

void JsonFields::wrongType(QLatin1StringView key, const char* expected)
{
    // Reads like "name" is not a text, so `expected` brings its own article. Both parts go in
    // through one arg() call, which leaves a "%2" inside the key alone.
    fail(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1StringView(expected)));
}

std::optional<QJsonValue> JsonFields::required(QLatin1StringView key)
{
    if (!ok())
        return std::nullopt;
    const QJsonValue value = m_object.value(key);
    // A null counts as present here and then fails the type check of the typed read, so it is
    // reported as a wrong type and not as missing.
    if (value.isUndefined()) {
        fail(QStringLiteral("missing \"%1\"").arg(key));
        return std::nullopt;
    }
    return value;
}

std::optional<QJsonValue> JsonFields::optionalValue(QLatin1StringView key)
{
    if (!ok())
        return std::nullopt;
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QString JsonFields::text(QLatin1StringView key)
{
    const std::optional<QJsonValue> value = required(key);
    if (!value)
        return {};
    if (!value->isString()) {
        wrongType(key, "a text");
        return {};
    }
    return value->toString();
}

// False may be the real value or the mark of a failed read, and so may the 0, empty text or empty
// array of the sibling reads; ok() tells which.
bool JsonFields::boolean(QLatin1StringView key)
{
    const std::optional<QJsonValue> value = required(key);
    if (!value)
        return false;
    if (!value->isBool()) {
        wrongType(key, "true or false");
        return false;
    }
    return value->toBool();
}

double JsonFields::number(QLatin1StringView key)
{
    const std::optional<QJsonValue> value = required(key);
    if (!value)
        return 0;
    if (!value->isDouble()) {
        wrongType(key, "a number");
        return 0;
    }
    return value->toDouble();
}

qint64 JsonFields::integer(QLatin1StringView key)
{
    const std::optional<QJsonValue> value = required(key);
    if (!value)
        return 0;
    const std::optional<qint64> result = integerValue(*value);
    if (!result) {
        wrongType(key, "an integer");
        return 0;
    }
    return *result;
}

QJsonArray JsonFields::array(QLatin1StringView key)
{
    const std::optional<QJsonValue> value = required(key);
    if (!value)
        return {};
    if (!value->isArray()) {
        wrongType(key, "an array");
        return {};
    }
    return value->toArray();
}

std::optional<QString> JsonFields::optionalText(QLatin1StringView key)
{
    const std::optional<QJsonValue> value = optionalValue(key);
    if (!value)
        return std::nullopt;
    if (!value->isString()) {
        wrongType(key, "a text");
        return std::nullopt;
    }
    return value->toString();
}

// Nothing comes back for an absent key, a wrong type or an earlier failure alike; the first of
// these leaves ok() true.
std::optional<qint64> JsonFields::optionalInteger(QLatin1StringView key)
{
    const std::optional<QJsonValue> value = optionalValue(key);
    if (!value)
        return std::nullopt;
    const std::optional<qint64> result = integerValue(*value);
    if (!result)
        wrongType(key, "an integer");
    return result;
}

std::optional<QJsonArray> JsonFields::optionalArray(QLatin1StringView key)
{
    const std::optional<QJsonValue> value = optionalValue(key);
    if (!value)
        return std::nullopt;
    if (!value->isArray()) {
        wrongType(key, "an array");
        return std::nullopt;
    }
    return value->toArray();
}

std::optional<QJsonObject> JsonFields::optionalObject(QLatin1StringView key)
{
    const std::optional<QJsonValue> value = optionalValue(key);
    if (!value)
        return std::nullopt;
    if (!value->isObject()) {
        wrongType(key, "an object");
        return std::nullopt;
    }
    return value->toObject();
}

std::optional<qint64> JsonFields::integerValue(const QJsonValue& value)
{
    // isDouble() holds for any JSON number, including those kept as integers.
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() falls back to its default for a fraction or a value outside qint64;
    // asking with two different defaults tells that apart from a real value.
    const qint64 first = value.toInteger(0);
    // For 2.5 the calls give 0 and 1, which differ, so it is refused; 7 gives 7 twice. With one
    // call, 2.5 would look like a real 0.
    const qint64 second = value.toInteger(1);
    if (first != second)
        return std::nullopt;
    return first;
}

std::optional<QJsonDocument> JsonFields::document(const QByteArray& bytes, QString* error)
{
    // Hides the member of the same name: a static function has no object to record the problem in,
    // so the reason goes to the caller's pointer, which may be null.
    auto fail = [error](const QString& reason) -> std::optional<QJsonDocument> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    // Comes before parsing, so input that is broken both ways is reported as bad UTF-8.
    if (!QByteArrayView(bytes).isValidUtf8())
        return fail(QStringLiteral("not valid UTF-8"));
    QJsonParseError parseError;
    QJsonDocument parsed = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("not valid JSON: %1 at offset %2")
                        .arg(parseError.errorString(), QString::number(parseError.offset)));
    return parsed;
}
