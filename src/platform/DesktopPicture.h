#pragma once

#include <QString>

#include <functional>
#include <optional>

// The desktop picture of each screen. Screens are numbered as in the platform's screen list
// (Desktop::screens(), Qt's order). Pictures are absolute file paths; an empty path is no
// picture at all, the plain colour a desktop may show instead. One thread at a time: the
// program asks on the desktop picture's own queue (WorkQueues::Queue::picture), since the
// desktops' tools may take seconds to answer, or not answer.
//
// Backends differ in what they can tell apart: the GSettings desktops (GNOME family, MATE,
// Cinnamon), LXQt and the X root window keep one picture for all screens, so every screen
// reports and takes the same one; XFCE keeps one per monitor, KDE Plasma one per screen. Only
// the GSettings desktops tell and take no picture at all. GNOME keeps a second picture, for its
// dark style.
class DesktopPicture {
public:
    // Takes a line for the diagnostic log, in plain English.
    using Log = std::function<void(const QString& line)>;

    virtual ~DesktopPicture() = default;

    // A change of pictures (reads of what is shown, then sets) begins: a backend that decides
    // where pictures are kept decides again now, since the desktop's own tool may have started
    // or stopped since the last change. Backends with one place do nothing.
    virtual void prepareChange() {}
    // Where the log lines go that tell what was not taken or went elsewhere; by default
    // nowhere.
    virtual void setLog(Log /*log*/) {}

    // The monitor whose own picture the screen reads and sets, named as the backend names it,
    // so the name still finds it when the screen order changes; empty when the backend keeps
    // one picture for all screens or cannot tell this screen's picture apart.
    virtual QString monitor(int screen) = 0;

    // The picture the screen shows, as far as the backend can tell (empty: none); nothing when
    // unknown.
    virtual std::optional<QString> picture(int screen) = 0;
    // Shows the picture on that screen (an empty path: none); false when the desktop refused or
    // could not be asked. Sets the dark style's picture too.
    virtual bool setPicture(int screen, const QString& path) = 0;

    // The picture of the desktop's dark style, for all screens, where the desktop keeps one
    // apart (GNOME; empty: none); nothing elsewhere or when unknown.
    virtual std::optional<QString> darkPicture() { return std::nullopt; }
    // Sets the dark style's picture alone; false where the desktop keeps none apart.
    virtual bool setDarkPicture(const QString& /*path*/) { return false; }

    // Where this change's pictures are read and set, by name ("GNOME", "the X root window"):
    // what was read in one place can only be put back there. Empty for a backend with one
    // place.
    virtual QString place() { return {}; }
    // What the screen shows, in this backend's own form, where picture() cannot tell it as a
    // file but it can still be put back as it was (KDE Plasma's default wallpaper or another
    // wallpaper plugin, a root window without a picture); nothing when picture() tells it, or
    // when this is unknown too.
    virtual std::optional<QString> setting(int /*screen*/) { return std::nullopt; }
    // Puts back what setting() gave for that screen; true only once it is read back as put
    // back. False for a text that is not this backend's own.
    virtual bool restoreSetting(int /*screen*/, const QString& /*setting*/) { return false; }

    // The path made absolute; an empty one (no picture) stays empty.
    static QString absolute(const QString& path);
    // Whether both are no picture, or the same file once made absolute.
    static bool samePicture(const QString& a, const QString& b);
};
