#pragma once

#include "core/PreferenceKeys.h"
#include "modes/AppRef.h"
#include "modes/Mode.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class Desktop;
class DesktopPicture;
class Preferences;

// Two side effects of a switch that are not about window frames: quitting the applications a
// mode lists, and showing the mode's desktop picture (putting the user's own one back when a
// mode has none). Also lists what the mode editor may offer for the quit list. Main thread.
class Focus {
public:
    Focus(Desktop& desktop, DesktopPicture& picture, Preferences& preferences);

    // Politely asks every running instance of each listed application to quit, except the
    // applications the mode arranges. Replies and refusals are not looked at.
    void closeApps(const Mode& mode);

    // The running regular applications that may join the mode's quit list: never this
    // program, never the file manager, never one the mode already arranges or quits; sorted by
    // name, case-insensitively, equal names in the running order.
    QList<AppRef> closableApps(const Mode& mode);

    // Shows the picture on every screen when the file exists; otherwise puts back the pictures
    // the screens showed before the first mode picture, if they were saved: each monitor's own
    // where the desktop keeps one per monitor, else the main screen's, and the dark style's
    // where the desktop keeps one apart. No picture at all (a plain colour) is put back as well.
    void setWallpaper(const std::optional<QString>& path);

    // The preferences that hold the user's own pictures while mode pictures are shown: the
    // main screen's, each monitor's by the desktop's monitor name, and the dark style's.
    static inline const QString& savedPictureKey = PreferenceKeys::wallpaperBeforeQuorvant.key;
    static inline const QString& savedMonitorPicturesKey = PreferenceKeys::monitorWallpapersBeforeQuorvant.key;
    static inline const QString& savedDarkPictureKey = PreferenceKeys::darkWallpaperBeforeQuorvant.key;

private:
    // Saves the pictures the screens show now; nothing when the main screen's is unknown.
    void saveOwnPictures();
    // Puts back the saved pictures and forgets them.
    void restoreOwnPictures(const QString& mainPicture, const QMap<QString, QString>& monitorPictures,
                            const std::optional<QString>& darkPicture);
    // Sets the picture on every screen that does not show it yet.
    void apply(const QString& path);
    // Sets the picture on the screen unless it shows it already.
    void show(int screen, const QString& path);

    Desktop& m_desktop;
    DesktopPicture& m_picture;
    Preferences& m_preferences;
};
