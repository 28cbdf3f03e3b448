#pragma once

#include <QColor>
#include <QObject>

#include <optional>

// What the desktop tells of the panel the tray icon sits on: the colour its system tray asks
// icons to be drawn in, and whether the panel is dark. Main thread only.
class TrayAppearance : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The colour the system tray publishes for its icons; nothing when there is no tray or it
    // publishes none. Cheap enough to ask before the icon shows.
    virtual std::optional<QColor> iconColor() = 0;
    // Whether the panel is dark, as far as the desktop's light or dark preference tells;
    // nothing when it tells nothing. Its first call opens GIO, which the start does without.
    virtual std::optional<bool> panelIsDark() = 0;

Q_SIGNALS:
    // The tray (its owner or its colours) or the desktop's preference changed: ask again. Given
    // in a later turn of the event loop; for the preference only once panelIsDark() was asked.
    void changed();
};
