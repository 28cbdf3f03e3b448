#pragma once

#include "core/PreferenceKeys.h"
#include "modes/AppRef.h"
#include "modes/Mode.h"

#include <QList>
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

    // Shows the picture on every screen when the file exists; otherwise puts back the picture
    // the main screen showed before the first mode picture, if one was saved.
    void setWallpaper(const std::optional<QString>& path);

    // The preference that holds the user's own picture while mode pictures are shown.
    static inline const QString& savedPictureKey = PreferenceKeys::wallpaperBeforeQuorvant.key;

private:
    // Sets the picture on every screen that does not show it yet.
    void apply(const QString& path);

    Desktop& m_desktop;
    DesktopPicture& m_picture;
    Preferences& m_preferences;
};
