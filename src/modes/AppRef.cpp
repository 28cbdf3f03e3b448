/*
 * Carries an application reference to JSON and back under the same two keys, and hashes the two
 * fields that equality compares, so equal references hash alike.
 */
#include "modes/AppRef.h"

#include "modes/JsonFields.h"

#include <QHashFunctions>

QJsonObject AppRef::toJson() const
{
    QJsonObject json;
    json.insert(QLatin1StringView("bundleID"), bundleID);
    json.insert(QLatin1StringView("name"), name);
    return json;
}

std::optional<AppRef> AppRef::fromJson(const QJsonValue& json, QString* error)
{
    JsonFields fields(json);
    AppRef app;
    app.bundleID = fields.text(QLatin1StringView("bundleID"));
    app.name = fields.text(QLatin1StringView("name"));
    // Empty texts pass; a non-object, or a field that is missing or not a text, is refused.
    if (!fields.ok()) {
        if (error)
            *error = fields.error();
        return std::nullopt;
    }
    return app;
}

size_t qHash(const AppRef& app, size_t seed) noexcept
{
    return qHashMulti(seed, app.bundleID, app.name);
}
