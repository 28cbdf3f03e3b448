#pragma once

#include "platform/TrayAppearance.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <future>
#include <memory>

// The system tray of an X display, as the freedesktop system tray specification describes it:
// the owner of the selection _NET_SYSTEM_TRAY_S<screen> and the icon colours it publishes in
// _NET_SYSTEM_TRAY_COLORS. Watched on a connection of its own, read on the main thread from
// its socket: a new tray announces itself (MANAGER on the root window), the owner's colours
// change, or the owner goes. The panel's colour is read from its pixels (X11TrayPanel) on the
// same connection.
class X11TrayAppearance final : public TrayAppearance {
    Q_OBJECT

public:
    // Empty: $DISPLAY. A display that cannot be reached has no tray. The first reading of the
    // tray (a connection and a few round trips, each bounded by a time-out) starts at once on a
    // thread of its own, so that the caller's main thread goes on meanwhile; the first question
    // waits for what is left of it, and the watching starts then.
    explicit X11TrayAppearance(const QByteArray& displayName, QObject* parent = nullptr);
    ~X11TrayAppearance() override;
    X11TrayAppearance(const X11TrayAppearance&) = delete;
    X11TrayAppearance& operator=(const X11TrayAppearance&) = delete;

    std::optional<QColor> iconColor() override;
    // Waits for the server at most a second.
    std::optional<QColor> panelColor(const QRect& iconPlace) override;

    // The icon colour of a _NET_SYSTEM_TRAY_COLORS value: its first three cardinals, red, green
    // and blue from 0 to 65535; nothing when there are fewer.
    static std::optional<QColor> iconColorFrom(const QList<uint32_t>& cardinals);

private:
    struct State;

    // The first reading's result, once it is there.
    State& state();
    void look();

    std::future<std::unique_ptr<State>> m_firstReading;
    std::unique_ptr<State> m_state;
};
