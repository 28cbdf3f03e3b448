#pragma once

#include "platform/Preferences.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Every preference the program stores, each declared once with its type and its default. A
// stored value of another type reads as the default (or as nothing, where there is none).

struct BoolPreference {
    QString key;
    bool fallback;

    bool read(const Preferences& preferences) const { return preferences.boolValue(key).value_or(fallback); }
    void write(Preferences& preferences, bool value) const { preferences.setBool(key, value); }
};

struct NumberPreference {
    QString key;
    double fallback;

    double read(const Preferences& preferences) const { return preferences.number(key).value_or(fallback); }
    void write(Preferences& preferences, double value) const { preferences.setNumber(key, value); }
};

// A text without a default: missing until first written.
struct TextPreference {
    QString key;

    std::optional<QString> read(const Preferences& preferences) const { return preferences.text(key); }
    void write(Preferences& preferences, const QString& value) const { preferences.setText(key, value); }
};

// A date without a default: missing until first written.
struct DatePreference {
    QString key;

    std::optional<QDateTime> read(const Preferences& preferences) const { return preferences.date(key); }
    void write(Preferences& preferences, const QDateTime& value) const { preferences.setDate(key, value); }
};

// Texts by name without a default: missing until first written.
struct TextMapPreference {
    QString key;

    std::optional<QMap<QString, QString>> read(const Preferences& preferences) const
    {
        return preferences.textMap(key);
    }
    void write(Preferences& preferences, const QMap<QString, QString>& value) const
    {
        preferences.setTextMap(key, value);
    }
};

namespace PreferenceKeys {

// The welcome guide was finished.
inline const BoolPreference onboarded{QStringLiteral("onboarded"), false};
// The banner confirms commands.
inline const BoolPreference showHUD{QStringLiteral("showHUD"), true};
// The tray icon's title names the active mode.
inline const BoolPreference showModeInMenuBar{QStringLiteral("showModeInMenuBar"), true};
// The snap hot keys are registered.
inline const BoolPreference snapEnabled{QStringLiteral("snapEnabled"), true};
// A mode was once switched to by hot key.
inline const BoolPreference usedShortcut{QStringLiteral("usedShortcut"), false};
// Points between arranged windows.
inline constexpr double defaultLayoutGap = 8;
inline const NumberPreference layoutGap{QStringLiteral("layoutGap"), defaultLayoutGap};
// The hot keys' modifier set, by its raw value (ShortcutModifier; ctrlOpt when missing).
inline const TextPreference shortcutModifier{QStringLiteral("shortcutModifier")};
// The desktop pictures before the first switch that set one, until they are put back: by the
// place they were read in (DesktopPicture::place()), each as a JSON object (RememberedPictures).
inline const TextMapPreference picturesBeforeQuorvant{QStringLiteral("picturesBeforeQuorvant")};
// The picture the program set last, while nothing put the pictures before it back: never taken
// for the user's own.
inline const TextPreference wallpaperSetByQuorvant{QStringLiteral("wallpaperSetByQuorvant")};
// What earlier versions kept instead of picturesBeforeQuorvant, read and put back as before: the
// main screen's picture, each monitor's own by the desktop's monitor name, and the dark style's.
// Each a file path; an empty one is no picture (the desktop's plain colour).
inline const TextPreference wallpaperBeforeQuorvant{QStringLiteral("wallpaperBeforeQuorvant")};
inline const TextMapPreference monitorWallpapersBeforeQuorvant{QStringLiteral("monitorWallpapersBeforeQuorvant")};
inline const TextPreference darkWallpaperBeforeQuorvant{QStringLiteral("darkWallpaperBeforeQuorvant")};
// The weekly report does not open by itself.
inline const BoolPreference weeklyReportOff{QStringLiteral("weeklyReportOff"), false};
// The day key of the Monday of the last week whose report was handled.
inline const TextPreference weeklyReportShown{QStringLiteral("weeklyReportShown")};
// When the last problem report was offered.
inline const DatePreference reportOfferedAt{QStringLiteral("reportOfferedAt")};
// When the last update check that reached a feed ended.
inline const DatePreference updateLastCheck{QStringLiteral("updateLastCheck")};
// The release version the user chose to skip; the launch-time check does not offer it.
inline const TextPreference updateSkippedVersion{QStringLiteral("updateSkippedVersion")};

} // namespace PreferenceKeys
