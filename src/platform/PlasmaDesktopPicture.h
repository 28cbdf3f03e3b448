#pragma once

#include "platform/CommandRunner.h"
#include "platform/DesktopPicture.h"

#include <QList>
#include <QRect>

#include <functional>

// The desktop picture of KDE Plasma: the image of each screen's desktop (the "Image" entry of its
// org.kde.image wallpaper), read and written through the shell's scripting interface
// (org.kde.PlasmaShell.evaluateScript of the shell, org.kde.plasmashell on the session bus, with
// `dbus-send`). Only the current activity's desktops are read and set, so what is read is
// exactly what is put back.
//
// Screen i is the Plasma screen whose geometry equals Qt's i-th screen's; its monitor name is
// "screen" + Plasma's number for it, which Plasma keeps per output. A screen that matches none
// has no monitor name, reads Plasma's first screen and sets every screen.
//
// A desktop showing a wallpaper package (a folder of pictures in several sizes) reports the
// package's picture for its size, which can be set again as a file. One that shows no picture
// file (Plasma's default wallpaper, with no image set; a plain colour or another wallpaper
// plugin) tells its setting instead: the plugin and org.kde.image's image, which is where
// setPicture() puts a picture, as a JSON object.
//
// The shell refuses scripts while its widgets are locked; reads then know nothing and sets fail.
class PlasmaDesktopPicture final : public DesktopPicture {
public:
    using ScreenGeometries = std::function<QList<QRect>()>;

    // `screenGeometries` gives each screen's geometry in the screen list's order; by default
    // Qt's.
    explicit PlasmaDesktopPicture(CommandRunner& runner, ScreenGeometries screenGeometries = {});

    // Whether the shell answers a script.
    static bool available(CommandRunner& runner);

    QString monitor(int screen) override;
    std::optional<QString> picture(int screen) override;
    bool setPicture(int screen, const QString& path) override;
    std::optional<QString> setting(int screen) override;
    bool restoreSetting(int screen, const QString& setting) override;

    // The text as a JavaScript string literal in which every character but ASCII letters,
    // digits and "/._-" is a \u escape, so no text can end the literal or change the script.
    static QString scriptString(const QString& text);

private:
    struct PlasmaScreen {
        int number = 0;
        QRect geometry;
        QString plugin; // the wallpaper plugin: "org.kde.image" for a picture
        QString image;  // org.kde.image's, as the desktop keeps it: a file URL or a path; empty when none
    };

    // The picture file the desktop shows; nothing when it shows none.
    static std::optional<QString> pictureOf(const PlasmaScreen& shown);

    std::optional<QList<PlasmaScreen>> plasmaScreens();
    // The Plasma screen showing Qt's screen `screen`, found in `all`; nothing when none matches.
    std::optional<PlasmaScreen> plasmaScreenOf(int screen, const QList<PlasmaScreen>& all) const;

    CommandRunner& m_runner;
    ScreenGeometries m_screenGeometries;
};
