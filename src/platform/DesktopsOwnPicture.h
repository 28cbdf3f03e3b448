#pragma once

#include "platform/CommandRunner.h"
#include "platform/DesktopPicture.h"

#include <QList>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>

// The desktops that draw their own background over the X root window, each with its own
// picture setting: GNOME family, MATE and Cinnamon through gsettings, XFCE through xfconf, KDE
// Plasma through its shell's scripting interface, LXQt through pcmanfm-qt's desktop. The
// session decides (`desktops`: the entries of $XDG_CURRENT_DESKTOP, matched regardless of case),
// before any schema or tool that happens to be installed.

// The screens, for the desktops that keep a picture per monitor and match the screens to their
// monitors: each screen's geometry (KDE Plasma) and output name (Xfce), in the screen list's
// order. Called on the thread that asks for pictures. Empty: Qt's, which only the main thread
// may read.
struct OwnPictureScreens {
    std::function<QList<QRect>()> geometries;
    std::function<QStringList()> names;
};

// The name of the session's desktop among those ("KDE Plasma"); empty on other desktops.
QString ownPictureDesktop(const QStringList& desktops);

// The picture backend of the session's desktop; nothing on other desktops, or when the
// desktop's tool does not answer now.
std::unique_ptr<DesktopPicture> desktopsOwnPicture(const QStringList& desktops, CommandRunner& runner,
                                                   const OwnPictureScreens& screens = {});
