#pragma once

#include "platform/DesktopPicture.h"

#include <QByteArray>

// The desktop picture as the X root window's background, for desktops that draw none of their
// own: the image is scaled to fill the whole root window (all screens together), uploaded to a
// pixmap that outlives this process, and announced through _XROOTPMAP_ID and ESETROOT_PMAP_ID
// as other root-picture tools do. The path is remembered in the root property
// _QUORVANT_PICTURE, so the current picture can be read back while no other tool has replaced
// the background since. One picture for all screens.
//
// A root window that shows no picture at all (no _XROOTPMAP_ID nor ESETROOT_PMAP_ID, a bare
// window manager's) tells so as its setting; putting that back takes the program's picture off
// again: its properties removed, its pixmap freed and the background cleared to the server's
// own. Another tool's picture is never taken off.
//
// Each call opens its own short connection to the display.
class X11DesktopPicture final : public DesktopPicture {
public:
    // Empty: $DISPLAY.
    explicit X11DesktopPicture(QByteArray displayName);

    QString monitor(int screen) override;
    std::optional<QString> picture(int screen) override;
    bool setPicture(int screen, const QString& path) override;
    std::optional<QString> setting(int screen) override;
    bool restoreSetting(int screen, const QString& setting) override;

private:
    QByteArray m_displayName;
};
