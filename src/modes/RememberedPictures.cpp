/*
 * Converts the remembered pictures to preference entries and back. Each place becomes one entry of
 * a map, its value a compact JSON text built by toText() and parsed again by fromText(). read()
 * fills the empty place from the older separate keys only when the map has no such entry, and
 * write() deletes those keys, so one read followed by one write moves old data into the map. The
 * program's own picture travels apart from the places, under its own key.
 */
#include "modes/RememberedPictures.h"

#include "core/PreferenceKeys.h"
#include "platform/Preferences.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString pictureMember = QStringLiteral("picture");
const QString settingMember = QStringLiteral("setting");

QJsonObject toJson(const OwnPicture& own)
{
    // The member's name carries the form, so an own picture is an object with one member. No
    // picture at all is written as {"picture":""}, which stays distinct from an absent value.
    return QJsonObject{{own.form == OwnPicture::Form::picture ? pictureMember : settingMember, own.text}};
}

std::optional<OwnPicture> ownFromJson(const QJsonValue& value)
{
    // A value that is no object becomes an empty one here and so ends as nothing. If both members
    // are present, the picture wins.
    const QJsonObject object = value.toObject();
    if (object.value(pictureMember).isString())
        return OwnPicture{OwnPicture::Form::picture, object.value(pictureMember).toString()};
    if (object.value(settingMember).isString())
        return OwnPicture{OwnPicture::Form::setting, object.value(settingMember).toString()};
    return std::nullopt;
}

QString toText(const OwnPictures& own)
{
    QJsonObject monitors;
    for (auto it = own.monitors.cbegin(); it != own.monitors.cend(); ++it)
        monitors.insert(it.key(), toJson(it.value()));
    // The main picture is always written, because fromText() refuses a text without it. A lone
    // picture /a.png gives {"main":{"picture":"/a.png"}}.
    QJsonObject object{{QStringLiteral("main"), toJson(own.main)}};
    if (!monitors.isEmpty())
        object.insert(QStringLiteral("monitors"), monitors);
    if (own.dark)
        object.insert(QStringLiteral("dark"), *own.dark);
    // QJsonObject keeps its keys sorted, so equal pictures give equal text; the comparison in
    // write() relies on that.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<OwnPictures> fromText(const QString& text)
{
    // Malformed text parses to a null document and an empty object, so it fails at the missing
    // main picture below.
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    const std::optional<OwnPicture> main = ownFromJson(object.value(QLatin1String("main")));
    if (!main)
        return std::nullopt;
    OwnPictures own{*main, {}, {}};
    const QJsonObject monitors = object.value(QLatin1String("monitors")).toObject();
    for (auto it = monitors.constBegin(); it != monitors.constEnd(); ++it) {
        // An unreadable monitor entry is dropped alone; the rest of the place stays usable.
        if (const std::optional<OwnPicture> monitor = ownFromJson(it.value()))
            own.monitors.insert(it.key(), *monitor);
    }
    if (object.value(QLatin1String("dark")).isString())
        own.dark = object.value(QLatin1String("dark")).toString();
    return own;
}

} // namespace

RememberedPictures RememberedPictures::read(const Preferences& preferences)
{
    RememberedPictures remembered;
    const QMap<QString, QString> places =
        PreferenceKeys::picturesBeforeQuorvant.read(preferences).value_or(QMap<QString, QString>{});
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        // A place that cannot be parsed is skipped, and the next write() then drops its entry from
        // the preferences.
        if (const std::optional<OwnPictures> own = fromText(it.value()))
            remembered.places.insert(it.key(), *own);
    }
    const std::optional<QString> earlier = PreferenceKeys::wallpaperBeforeQuorvant.read(preferences);
    if (earlier && !remembered.places.contains(QString())) {
        // The older keys hold plain paths without a form, so each is taken as a picture, never as
        // a setting.
        OwnPictures own{OwnPicture{OwnPicture::Form::picture, *earlier}, {}, {}};
        const QMap<QString, QString> monitors =
            PreferenceKeys::monitorWallpapersBeforeQuorvant.read(preferences).value_or(QMap<QString, QString>{});
        for (auto it = monitors.cbegin(); it != monitors.cend(); ++it)
            own.monitors.insert(it.key(), OwnPicture{OwnPicture::Form::picture, it.value()});
        own.dark = PreferenceKeys::darkWallpaperBeforeQuorvant.read(preferences);
        remembered.places.insert(QString(), own);
    }
    remembered.programsPicture = PreferenceKeys::wallpaperSetByQuorvant.read(preferences);
    return remembered;
}

void RememberedPictures::write(Preferences& preferences) const
{
    QMap<QString, QString> texts;
    for (auto it = places.cbegin(); it != places.cend(); ++it)
        texts.insert(it.key(), toText(it.value()));
    const QString& placesKey = PreferenceKeys::picturesBeforeQuorvant.key;
    if (texts.isEmpty()) {
        if (preferences.contains(placesKey))
            preferences.remove(placesKey);
    } else if (PreferenceKeys::picturesBeforeQuorvant.read(preferences) != texts) {
        PreferenceKeys::picturesBeforeQuorvant.write(preferences, texts);
    }
    // These must go even when no place is left: otherwise the next read() would bring pictures
    // already put back to life again under the empty place.
    for (const QString& key : {PreferenceKeys::wallpaperBeforeQuorvant.key, PreferenceKeys::monitorWallpapersBeforeQuorvant.key,
                               PreferenceKeys::darkWallpaperBeforeQuorvant.key}) {
        if (preferences.contains(key))
            preferences.remove(key);
    }
    const QString& programsKey = PreferenceKeys::wallpaperSetByQuorvant.key;
    if (!programsPicture) {
        if (preferences.contains(programsKey))
            preferences.remove(programsKey);
    } else if (preferences.text(programsKey) != programsPicture) {
        preferences.setText(programsKey, *programsPicture);
    }
}
