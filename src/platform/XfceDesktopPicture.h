#pragma once

#include "platform/CommandRunner.h"
#include "platform/DesktopPicture.h"

#include <QStringList>

#include <functional>

// The desktop picture of XFCE: the "last-image" properties of the xfce4-desktop channel, one per
// monitor and workspace (/backdrop/screen0/monitor<name>/workspace<n>/last-image), read and
// written with `xfconf-query`.
//
// Screen i is the monitor named after Qt's i-th screen (XFCE names them "monitor" + output
// name); older releases number them instead ("monitor0", …); that property segment is the
// screen's monitor name. A screen that matches neither has no monitor name and reads and
// writes every monitor's properties. Setting a screen sets every workspace of it.
class XfceDesktopPicture final : public DesktopPicture {
public:
    using ScreenNames = std::function<QStringList()>;

    // `screenNames` gives the output name of each screen in the screen list's order; by
    // default Qt's screen names.
    explicit XfceDesktopPicture(CommandRunner& runner, ScreenNames screenNames = {});

    // Whether xfconf-query runs and the channel has picture properties.
    static bool available(CommandRunner& runner);

    QString monitor(int screen) override;
    std::optional<QString> picture(int screen) override;
    bool setPicture(int screen, const QString& path) override;

private:
    // A screen's monitor ("monitorHDMI-1", "monitor0") and its picture properties; with no
    // name when the screen matches none, and then every monitor's properties.
    struct Monitor {
        QString name;
        QStringList properties;
    };

    QStringList properties();
    Monitor monitorOf(int screen);

    CommandRunner& m_runner;
    ScreenNames m_screenNames;
};
