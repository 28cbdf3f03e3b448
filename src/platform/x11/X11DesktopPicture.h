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
// Each call opens its own short connection to the display.
class X11DesktopPicture final : public DesktopPicture {
public:
    // Empty: $DISPLAY.
    explicit X11DesktopPicture(QByteArray displayName);

    QString monitor(int screen) override;
    std::optional<QString> picture(int screen) override;
    bool setPicture(int screen, const QString& path) override;

private:
    QByteArray m_displayName;
};
