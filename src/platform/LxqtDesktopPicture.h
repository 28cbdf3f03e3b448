#pragma once

#include "platform/CommandRunner.h"
#include "platform/DesktopPicture.h"

#include <QStringList>

#include <optional>

// The desktop picture of LXQt, whose desktop is pcmanfm-qt's: set with
// `pcmanfm-qt --set-wallpaper`, which hands it to the running desktop, and read back from the
// settings file of the profile that desktop runs with (the Wallpaper entry of [Desktop] in
// $XDG_CONFIG_HOME/pcmanfm-qt/<profile>/settings.conf: "lxqt" in an LXQt session, "default"
// when it was started without one). One picture for all screens.
class LxqtDesktopPicture final : public DesktopPicture {
public:
    // `settingsFile`: by default that of the running desktop's profile, as above, found from the
    // command line of the process that owns pcmanfm-qt's name on the session bus; none (no
    // picture can be read back) when that cannot be told.
    explicit LxqtDesktopPicture(CommandRunner& runner, QString settingsFile = {});

    // Whether pcmanfm-qt runs and draws the desktop.
    static bool available(CommandRunner& runner);

    // The profile pcmanfm-qt runs with, given its command line (the program first), read as
    // pcmanfm-qt reads it: the last --profile / -p, else "default". Nothing when that profile
    // names no single folder.
    static std::optional<QString> profile(const QStringList& commandLine);

    QString monitor(int screen) override;
    std::optional<QString> picture(int screen) override;
    bool setPicture(int screen, const QString& path) override;

private:
    CommandRunner& m_runner;
    QString m_settingsFile;
};
