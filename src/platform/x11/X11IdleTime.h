#pragma once

#include "platform/IdleTime.h"

#include <QByteArray>

#include <chrono>
#include <memory>

class X11Connection;

// The idle time the X server keeps for its screen saver (the MIT-SCREEN-SAVER extension),
// read on a connection of its own. Every request waits one second at most.
class X11IdleTime final : public IdleTime {
public:
    // An empty display name means $DISPLAY.
    explicit X11IdleTime(const QByteArray& displayName,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(1000));
    ~X11IdleTime() override;
    X11IdleTime(const X11IdleTime&) = delete;
    X11IdleTime& operator=(const X11IdleTime&) = delete;

    // Nothing without a display, without the extension or when the server does not answer.
    std::optional<double> idleSeconds() override;

private:
    std::unique_ptr<X11Connection> m_connection;
    bool m_available = false;
};
