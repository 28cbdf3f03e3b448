#pragma once

#include <QColor>
#include <QObject>
#include <QRect>

#include <optional>

// What the system tray tells of the panel the tray icon sits on: the colour it asks icons to be
// drawn in, and the panel's own colour around the icon. Main thread only.
class TrayAppearance : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The colour the system tray publishes for its icons; nothing when there is no tray or it
    // publishes none. Cheap enough to ask before the icon shows.
    virtual std::optional<QColor> iconColor() = 0;
    // The colour of the panel around the icon at `iconPlace` (global coordinates): the colour
    // of most of the tray's pixels just outside that place. Nothing when no icon sits there in
    // a tray, the pixels cannot be read, or no one colour covers most of them (a picture).
    virtual std::optional<QColor> panelColor(const QRect& iconPlace) = 0;

Q_SIGNALS:
    // The tray (its owner or its colours) changed: ask again. Given in a later turn of the
    // event loop.
    void changed();
};
