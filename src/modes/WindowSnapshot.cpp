/*
 * Turns a saved window into JSON and back, and hashes it. Both directions use the same eight keys,
 * so a field added to one must be added to the other. The workspace, its name and the minimized
 * state stay out of both, so a snapshot carrying them comes back from JSON with their defaults.
 */
#include "modes/WindowSnapshot.h"

#include "modes/JsonFields.h"

#include <QHashFunctions>

#include <cmath>

namespace {

// JSON has no NaN or infinity (the writer would put null there, which no reader of the
// mode list accepts, so one bad frame would make every mode unreadable). Such a value is
// written as 0 instead.
double writableNumber(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

void WindowSnapshot::setFrame(const QRectF& frame)
{
    x = frame.x();
    y = frame.y();
    width = frame.width();
    height = frame.height();
}

QJsonObject WindowSnapshot::toJson() const
{
    QJsonObject json;
    json.insert(QLatin1StringView("bundleID"), bundleID);
    json.insert(QLatin1StringView("appName"), appName);
    json.insert(QLatin1StringView("title"), title);
    json.insert(QLatin1StringView("index"), index);
    json.insert(QLatin1StringView("x"), writableNumber(x));
    json.insert(QLatin1StringView("y"), writableNumber(y));
    json.insert(QLatin1StringView("width"), writableNumber(width));
    json.insert(QLatin1StringView("height"), writableNumber(height));
    return json;
}

std::optional<WindowSnapshot> WindowSnapshot::fromJson(const QJsonValue& json, QString* error)
{
    JsonFields fields(json);
    WindowSnapshot window;
    window.bundleID = fields.text(QLatin1StringView("bundleID"));
    window.appName = fields.text(QLatin1StringView("appName"));
    window.title = fields.text(QLatin1StringView("title"));
    window.index = fields.integer(QLatin1StringView("index"));
    window.x = fields.number(QLatin1StringView("x"));
    window.y = fields.number(QLatin1StringView("y"));
    window.width = fields.number(QLatin1StringView("width"));
    window.height = fields.number(QLatin1StringView("height"));
    // The reads above run unconditionally and the outcome is checked once here, so a partly filled
    // window is never returned.
    if (!fields.ok()) {
        if (error)
            *error = fields.error();
        return std::nullopt;
    }
    return window;
}

size_t qHash(const WindowSnapshot& window, size_t seed) noexcept
{
    // Leaves out workspace, workspaceName and minimized, which operator== does compare: equal
    // snapshots still hash alike, and two that differ only there share a hash.
    return qHashMulti(seed, window.bundleID, window.appName, window.title, window.index, window.x, window.y,
                      window.width, window.height);
}
