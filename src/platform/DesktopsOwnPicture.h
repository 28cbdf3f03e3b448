#pragma once

#include "platform/CommandRunner.h"
#include "platform/DesktopPicture.h"

#include <QStringList>

#include <memory>

// The picture backend of the desktop a session runs (`desktops`: the entries of
// $XDG_CURRENT_DESKTOP, matched regardless of case): GNOME family, MATE and Cinnamon through
// gsettings, XFCE through xfconf, KDE Plasma through its shell's scripting interface, LXQt
// through pcmanfm-qt. Nothing on other desktops, or when the desktop's tool does not answer;
// the picture then goes to the X root window. Each of those desktops draws its own background
// over the root window, so the session decides before any schema or tool that happens to be
// installed.
std::unique_ptr<DesktopPicture> desktopsOwnPicture(const QStringList& desktops, CommandRunner& runner);
