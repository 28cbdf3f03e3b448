#pragma once

#include "platform/CommandRunner.h"
#include "platform/DesktopPicture.h"

// The desktop picture of LXQt, whose desktop is pcmanfm-qt's: set with
// `pcmanfm-qt --set-wallpaper`, which hands it to the running desktop, and read back from the
// desktop's settings file (the Wallpaper entry of [Desktop] in
// $XDG_CONFIG_HOME/pcmanfm-qt/lxqt/settings.conf). One picture for all screens.
class LxqtDesktopPicture final : public DesktopPicture {
public:
    // `settingsFile`: by default the LXQt profile's, as above.
    explicit LxqtDesktopPicture(CommandRunner& runner, QString settingsFile = {});

    // Whether pcmanfm-qt runs and draws the desktop.
    static bool available(CommandRunner& runner);

    QString monitor(int screen) override;
    std::optional<QString> picture(int screen) override;
    bool setPicture(int screen, const QString& path) override;

private:
    CommandRunner& m_runner;
    QString m_settingsFile;
};
