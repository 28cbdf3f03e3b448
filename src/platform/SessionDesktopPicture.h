#pragma once

#include "platform/CommandRunner.h"
#include "platform/DesktopPicture.h"
#include "platform/DesktopsOwnPicture.h"

#include <QStringList>

#include <memory>

// The desktop picture of the session: through the desktop's own setting where the session's
// desktop draws its own background and its tool answers (desktopsOwnPicture), else on the root
// window. Where the pictures go is decided again before each change, since the desktop's tool
// may start after the program (a start at log-in) or stop.
//
// Every set is read back. One the desktop's own setting did not take goes to the root window
// instead, for the rest of the change, and the log says so; so does a picture that goes to the
// root window because the desktop's tool does not answer, and one the root window did not take.
class SessionDesktopPicture final : public DesktopPicture {
public:
    // `desktops`: the entries of $XDG_CURRENT_DESKTOP. `rootWindow`: the root window's picture.
    // `screens`: how the desktop's own setting finds the screens (see OwnPictureScreens).
    SessionDesktopPicture(QStringList desktops, CommandRunner& runner, std::unique_ptr<DesktopPicture> rootWindow,
                          OwnPictureScreens screens = {});

    void prepareChange() override;
    void setLog(Log log) override;

    QString monitor(int screen) override;
    std::optional<QString> picture(int screen) override;
    bool setPicture(int screen, const QString& path) override;
    std::optional<QString> darkPicture() override;
    bool setDarkPicture(const QString& path) override;
    // The session's desktop by name ("KDE Plasma"), else "the X root window"; the root window
    // from the moment a picture went there in this change.
    QString place() override;
    std::optional<QString> setting(int screen) override;
    bool restoreSetting(int screen, const QString& setting) override;

private:
    // The backend of this change; decided at the first use when no change was prepared.
    DesktopPicture& current();
    bool setOnRootWindow(int screen, const QString& path);
    void log(const QString& line) const;

    QStringList m_desktops;
    QString m_desktopName; // empty when the session's desktop draws no background of its own
    CommandRunner& m_runner;
    std::unique_ptr<DesktopPicture> m_rootWindow;
    OwnPictureScreens m_screens;
    bool m_decided = false;
    std::unique_ptr<DesktopPicture> m_own; // none: the root window
    bool m_rootWindowTold = false;         // this change's log says why the root window shows it
    Log m_log;
};
