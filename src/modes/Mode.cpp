/*
 * Converts modes to and from JSON, and derives their application list and their hash. Writing
 * builds one JSON object per mode, and encodeList() joins the compact texts into an array.
 * decodeList() first reads the array piece by piece and, if that fails anywhere, parses the whole
 * document, which then decides the result and supplies the error. Failures travel upwards: a bad
 * window fails its mode, and a bad mode fails the list, so a caller gets either all modes or
 * nothing.
 */
#include "modes/Mode.h"

#include "modes/JsonFields.h"
#include "modes/JsonPieces.h"
#include "platform/JsonText.h"

#include <QByteArrayView>
#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

namespace {

// Only the plain 36-character form (8-4-4-4-12 hexadecimal digits, either case) is an
// identifier; QUuid::fromString would also take braces, which the file never holds.
std::optional<QUuid> uuidFromText(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The dashes of the 8-4-4-4-12 form stand at the indexes 8, 13, 18 and 23; a dash anywhere
        // else fails the test for a hexadecimal digit.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

QJsonArray windowsToJson(const QList<WindowSnapshot>& windows)
{
    QJsonArray json;
    for (const WindowSnapshot& window : windows)
        json.append(window.toJson());
    return json;
}

// Reads an array of records; the first bad element fails the whole array.
template <typename Record>
std::optional<QList<Record>> recordsFromJson(const QJsonArray& json, const QString& what, QString* error)
{
    // The element type only needs a static fromJson() that takes a value and an error pointer; it
    // serves windows, applications and whole modes.
    QList<Record> records;
    records.reserve(json.size());
    for (qsizetype i = 0; i < json.size(); ++i) {
        QString reason;
        std::optional<Record> record = Record::fromJson(json.at(i), &reason);
        // The reason is prefixed with the element's place, such as "windows[2]: ...", and a mode's
        // own reason gets "modes[1]: " in front in the same way. All three parts go into one arg()
        // call, so a percent sign inside a display signature or a reason is not taken for a
        // placeholder.
        if (!record) {
            if (error)
                *error = QStringLiteral("%1[%2]: %3").arg(what, QString::number(i), reason);
            return std::nullopt;
        }
        records.append(std::move(*record));
    }
    return records;
}

// The flag is hashed along with the value, so that an absent text and a present but empty one feed
// different input to the hash.
template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

size_t hashLayouts(const QMap<QString, QList<WindowSnapshot>>& layouts, size_t seed)
{
    // QMap iterates in key order, so equal maps are hashed in the same order.
    seed = qHash(layouts.size(), seed);
    // The seed runs through all entries, so each signature is hashed together with its own windows
    // and with what came before.
    for (auto it = layouts.cbegin(); it != layouts.cend(); ++it)
        seed = qHashMulti(seed, it.key(), it.value());
    return seed;
}

// The list read mode by mode. Nothing when any piece does not read as a mode this way; the
// whole document then gives the answer and the reason.
std::optional<QList<Mode>> decodeByMode(const QByteArray& bytes)
{
    // Invalid UTF-8 is not judged here: returning nothing hands the bytes to the whole-document
    // parse.
    if (!QByteArrayView(bytes).isValidUtf8())
        return std::nullopt;
    const std::optional<QList<QByteArrayView>> pieces = JsonPieces::split(bytes, '[');
    if (!pieces)
        return std::nullopt;
    QList<Mode> modes;
    modes.reserve(pieces->size());
    JsonPieces::Reader reader;
    // One mode at a time exists as JSON values here, next to the modes already read. No error
    // pointer is passed to fromJson(), because a failure leads to the second parse, which finds
    // the reason itself.
    for (const QByteArrayView piece : *pieces) {
        const std::optional<QJsonValue> json = reader.element(piece);
        if (!json)
            return std::nullopt;
        std::optional<Mode> mode = Mode::fromJson(*json);
        if (!mode)
            return std::nullopt;
        modes.append(std::move(*mode));
    }
    return modes;
}

} // namespace

int Mode::appCount() const
{
    // Applications are told apart by bundleID alone: windows of A, A and B count as 2, whatever
    // their appName says.
    QSet<QString> apps;
    for (const WindowSnapshot& window : windows)
        apps.insert(window.bundleID);
    return static_cast<int>(apps.size());
}

QList<AppRef> Mode::apps() const
{
    QList<AppRef> result;
    // The set only answers whether an application was seen; the list keeps the order, which a QSet
    // does not. Windows of A, B and A give A, B.
    QSet<QString> seen;
    for (const WindowSnapshot& window : windows) {
        if (seen.contains(window.bundleID))
            continue;
        seen.insert(window.bundleID);
        result.append(AppRef{window.bundleID, window.appName});
    }
    return result;
}

QString Mode::idText(const QUuid& id)
{
    // QUuid writes lower-case digits, hence the toUpper(). uuidFromText() takes either case, so
    // this form reads back as the same identifier.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject Mode::toJson() const
{
    QJsonObject json;
    json.insert(QLatin1StringView("id"), idText(id));
    json.insert(QLatin1StringView("name"), name);
    json.insert(QLatin1StringView("windows"), windowsToJson(windows));
    json.insert(QLatin1StringView("hideOtherApps"), hideOtherApps);
    json.insert(QLatin1StringView("launchMissingApps"), launchMissingApps);
    // From here on a key is written only when its value is set. An empty but present value is
    // still written, for example "openItems" as [], which keeps it apart from an absent one.
    if (layoutTemplate)
        json.insert(QLatin1StringView("template"), LayoutTemplates::name(*layoutTemplate));
    if (trigger)
        json.insert(QLatin1StringView("trigger"), trigger->toJson());
    if (openItems)
        json.insert(QLatin1StringView("openItems"), QJsonArray::fromStringList(*openItems));
    if (shortcutName)
        json.insert(QLatin1StringView("shortcutName"), *shortcutName);
    if (layouts) {
        QJsonObject byDisplays;
        for (auto it = layouts->cbegin(); it != layouts->cend(); ++it)
            byDisplays.insert(it.key(), windowsToJson(it.value()));
        json.insert(QLatin1StringView("layouts"), byDisplays);
    }
    if (quitApps) {
        QJsonArray apps;
        for (const AppRef& app : *quitApps)
            apps.append(app.toJson());
        json.insert(QLatin1StringView("quitApps"), apps);
    }
    if (wallpaper)
        json.insert(QLatin1StringView("wallpaper"), *wallpaper);
    if (symbol)
        json.insert(QLatin1StringView("symbol"), *symbol);
    return json;
}

std::optional<Mode> Mode::fromJson(const QJsonValue& json, QString* error)
{
    // Reading does not return at the first problem. Failures are recorded in `fields`, later steps
    // check ok() where they depend on earlier ones, and the test at the end decides whether the
    // mode is handed out.
    JsonFields fields(json);
    Mode mode;
    auto fail = [&](const QString& reason) { fields.fail(reason); };
    // Returns an empty list on failure so that callers can carry on; the recorded failure keeps
    // that list from ever reaching the caller of fromJson().
    auto readWindows = [&](const QJsonArray& array, const QString& what) {
        QString reason;
        std::optional<QList<WindowSnapshot>> read = recordsFromJson<WindowSnapshot>(array, what, &reason);
        if (!read)
            fail(reason);
        return read.value_or(QList<WindowSnapshot>());
    };

    const QString idString = fields.text(QLatin1StringView("id"));
    // When the text itself could not be read, that failure is already recorded and the identifier
    // is not checked on top of it.
    if (fields.ok()) {
        if (const std::optional<QUuid> id = uuidFromText(idString))
            mode.id = *id;
        else
            fail(QStringLiteral("\"id\" is not a valid identifier"));
    }
    mode.name = fields.text(QLatin1StringView("name"));
    const QJsonArray windows = fields.array(QLatin1StringView("windows"));
    if (fields.ok())
        mode.windows = readWindows(windows, QStringLiteral("windows"));
    mode.hideOtherApps = fields.boolean(QLatin1StringView("hideOtherApps"));
    mode.launchMissingApps = fields.boolean(QLatin1StringView("launchMissingApps"));

    if (const std::optional<QString> templateName = fields.optionalText(QLatin1StringView("template"))) {
        // An unknown name fails the mode instead of being dropped, and through the array rule it
        // fails the whole list too.
        mode.layoutTemplate = LayoutTemplates::named(*templateName);
        if (!mode.layoutTemplate)
            fail(QStringLiteral("unknown template \"%1\"").arg(*templateName));
    }
    if (const std::optional<QJsonValue> trigger = fields.optionalValue(QLatin1StringView("trigger"))) {
        QString reason;
        mode.trigger = ModeTrigger::fromJson(*trigger, &reason);
        if (!mode.trigger)
            fail(QStringLiteral("trigger: %1").arg(reason));
    }
    if (const std::optional<QJsonArray> items = fields.optionalArray(QLatin1StringView("openItems"))) {
        QStringList texts;
        for (const QJsonValue& item : *items) {
            // Checked explicitly because toString() turns a non-string into an empty text without
            // any sign of failure.
            if (!item.isString()) {
                fail(QStringLiteral("\"openItems\" holds something that is not a text"));
                break;
            }
            texts.append(item.toString());
        }
        mode.openItems = texts;
    }
    mode.shortcutName = fields.optionalText(QLatin1StringView("shortcutName"));
    if (const std::optional<QJsonObject> byDisplays = fields.optionalObject(QLatin1StringView("layouts"))) {
        QMap<QString, QList<WindowSnapshot>> layouts;
        // The ok() test ends the loop once a layout fails, and skips it altogether when an earlier
        // field already has.
        for (auto it = byDisplays->begin(); it != byDisplays->end() && fields.ok(); ++it) {
            const QString what = QStringLiteral("layouts[\"%1\"]").arg(it.key());
            if (!it.value().isArray()) {
                fail(QStringLiteral("%1 is not an array").arg(what));
                break;
            }
            QList<WindowSnapshot> layout = readWindows(it.value().toArray(), what);
            // Saving or updating a mode keeps its windows as the layout of the current display
            // set: that layout shares the windows' list again instead of holding a copy.
            if (layout == mode.windows)
                layout = mode.windows;
            layouts.insert(it.key(), layout);
        }
        mode.layouts = layouts;
    }
    if (const std::optional<QJsonArray> apps = fields.optionalArray(QLatin1StringView("quitApps"))) {
        QString reason;
        mode.quitApps = recordsFromJson<AppRef>(*apps, QStringLiteral("quitApps"), &reason);
        if (!mode.quitApps)
            fail(reason);
    }
    mode.wallpaper = fields.optionalText(QLatin1StringView("wallpaper"));
    mode.symbol = fields.optionalText(QLatin1StringView("symbol"));

    // The one way out for every failure above: the partly filled mode is discarded. On success
    // `error` is left untouched.
    if (!fields.ok()) {
        if (error)
            *error = fields.error();
        return std::nullopt;
    }
    return mode;
}

QJsonArray Mode::toJsonArray(const QList<Mode>& modes)
{
    QJsonArray json;
    for (const Mode& mode : modes)
        json.append(mode.toJson());
    return json;
}

std::optional<QList<Mode>> Mode::fromJsonArray(const QJsonValue& json, QString* error)
{
    if (!json.isArray()) {
        if (error)
            *error = QStringLiteral("the modes are not an array");
        return std::nullopt;
    }
    return recordsFromJson<Mode>(json.toArray(), QStringLiteral("modes"), error);
}

std::optional<QList<Mode>> Mode::decodeList(const QByteArray& bytes, QString* error)
{
    // A success here leaves `error` alone. A failure is not final: the bytes are parsed again from
    // the start, and that parse may still accept them.
    if (std::optional<QList<Mode>> modes = decodeByMode(bytes))
        return modes;
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const std::optional<QJsonDocument> document = JsonFields::document(bytes, error);
    if (!document)
        return std::nullopt;
    if (!document->isArray())
        return fail(QStringLiteral("not a JSON array"));
    return fromJsonArray(document->array(), error);
}

QByteArray Mode::encodeList(const QList<Mode>& modes)
{
    // Byte for byte the compact text of toJsonArray(modes), without ever holding the document
    // of the whole list.
    QList<QByteArray> texts;
    texts.reserve(modes.size());
    for (const Mode& mode : modes)
        texts.append(encode(mode));
    return joinEncoded(texts);
}

QByteArray Mode::encode(const Mode& mode)
{
    // Compact form matters to joinEncoded(), which adds nothing but brackets and commas around
    // these texts.
    return JsonText::write(QJsonDocument(mode.toJson()), QJsonDocument::Compact);
}

QByteArray Mode::joinEncoded(const QList<QByteArray>& texts, qsizetype length)
{
    QByteArray bytes;
    // `length` is only a hint for the allocation: 0 or a wrong value gives the same bytes, at most
    // with more reallocations. The exact size counts the texts, the commas between them and two
    // brackets, so texts of 10 and 20 bytes need 10 + 20 + 1 + 2 = 33.
    bytes.reserve(length);
    bytes.append('[');
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // The comma goes before every text but the first, so no comma trails the last one and an
        // empty list comes out as [].
        if (i > 0)
            bytes.append(',');
        bytes.append(texts.at(i));
    }
    bytes.append(']');
    return bytes;
}

size_t qHash(const Mode& mode, size_t seed) noexcept
{
    // Covers the same fields as the defaulted operator==. Equal modes must hash equal, so a field
    // that is ever left out of the comparison has to leave the hash as well.
    seed = qHashMulti(seed, mode.id, mode.name, mode.windows, mode.hideOtherApps, mode.launchMissingApps);
    seed = hashOptional(mode.layoutTemplate, seed);
    seed = hashOptional(mode.trigger, seed);
    seed = hashOptional(mode.openItems, seed);
    seed = hashOptional(mode.shortcutName, seed);
    // Mixes in the presence flag as hashOptional() does, so a present but empty map, hashed as
    // true and size 0, differs in input from an absent one.
    seed = mode.layouts ? hashLayouts(*mode.layouts, qHash(true, seed)) : qHash(false, seed);
    seed = hashOptional(mode.quitApps, seed);
    seed = hashOptional(mode.wallpaper, seed);
    return hashOptional(mode.symbol, seed);
}
