#pragma once

#include <QMap>
#include <QString>

#include <optional>

class Preferences;

// What a screen showed before the program's first picture: a picture file (an empty path: no
// picture at all) or a desktop picture backend's own setting (DesktopPicture::setting).
struct OwnPicture {
    enum class Form {
        picture,
        setting
    };
    Form form = Form::picture;
    QString text;

    bool operator==(const OwnPicture&) const = default;
};

// The pictures of one place before the first mode picture: the main screen's, each monitor's
// own by the desktop's monitor name where the desktop keeps one per monitor, and the dark
// style's where the desktop keeps one apart.
struct OwnPictures {
    OwnPicture main;
    QMap<QString, OwnPicture> monitors;
    std::optional<QString> dark;

    bool operator==(const OwnPictures&) const = default;
};

// What the program remembers of the desktop pictures between switches, as the preferences keep
// it (PreferenceKeys::picturesBeforeQuorvant, wallpaperSetByQuorvant).
struct RememberedPictures {
    // The own pictures by the place they were read in (DesktopPicture::place()); under the
    // empty name, those of a backend with one place and those an earlier version saved, which
    // go back wherever pictures go.
    QMap<QString, OwnPictures> places;
    // The picture the program set last, as an absolute path, until the pictures before it are
    // put back.
    std::optional<QString> programsPicture;

    bool operator==(const RememberedPictures&) const = default;

    // Also what earlier versions saved, under the empty place. Main thread.
    static RememberedPictures read(const Preferences& preferences);
    // Writes what differs from the preferences, and removes what earlier versions saved. Main
    // thread.
    void write(Preferences& preferences) const;
};
