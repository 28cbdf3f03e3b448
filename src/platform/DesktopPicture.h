#pragma once

#include <QString>

#include <optional>

// The desktop picture of each screen. Screens are numbered as in the platform's screen list
// (Desktop::screens(), Qt's order). Pictures are absolute file paths. Main thread.
//
// Backends differ in what they can tell apart: the GSettings desktops (GNOME family, MATE,
// Cinnamon), LXQt and the X root window keep one picture for all screens, so every screen
// reports and takes the same one; XFCE keeps one per monitor, KDE Plasma one per screen.
class DesktopPicture {
public:
    virtual ~DesktopPicture() = default;

    // The monitor whose own picture the screen reads and sets, named as the backend names it,
    // so the name still finds it when the screen order changes; empty when the backend keeps
    // one picture for all screens or cannot tell this screen's picture apart.
    virtual QString monitor(int screen) = 0;

    // The picture the screen shows, as far as the backend can tell; nothing when unknown.
    virtual std::optional<QString> picture(int screen) = 0;
    // Shows the picture on that screen; false when the desktop refused or could not be asked.
    virtual bool setPicture(int screen, const QString& path) = 0;
};
