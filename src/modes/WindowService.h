#pragma once

#include "modes/WindowSnapshot.h"
#include "platform/Desktop.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The window access layer: which applications' windows count, their standard windows,
// reading and writing one window's frame, and the capture that turns the windows on screen
// into snapshots. Every request goes through the Desktop, which bounds each one by its
// time-out, so a hung application costs about one time-out and never blocks the others.
//
// Callable from any thread; the object holds no state besides its desktop.
class WindowService {
public:
    // One application whose windows may be captured. An application whose windows carry no
    // process id has pid 0 and is reached through its identity.
    struct VisibleApp {
        qint64 pid = 0;
        QString bundleID;
        QString name; // the display name, else the identity

        AppHandle handle() const { return {pid, bundleID}; }
        bool operator==(const VisibleApp&) const = default;
    };

    // What a mode switch reports at once, before any window has moved: the number of
    // distinct applications it arranges and the number of applications it hides.
    struct ApplyResult {
        int arrangedApps = 0;
        int hiddenApps = 0;

        bool operator==(const ApplyResult&) const = default;
    };

    explicit WindowService(Desktop& desktop);

    Desktop& desktop() const { return m_desktop; }

    // The running applications whose windows count, in the platform's order: regular, not
    // hidden, not this process, and with an identity.
    QList<VisibleApp> visibleApps() const;

    // The capturable windows of `apps`, application by application in the order given and
    // within one application in its window order. The applications are read concurrently,
    // so this takes as long as the slowest one rather than the sum of all.
    QList<WindowSnapshot> capture(const QList<VisibleApp>& apps) const;

    // The application's standard windows in the order it lists them; empty when the list
    // cannot be read.
    QList<WindowId> windows(const AppHandle& app) const;
    // The window's outer frame; nothing when it cannot be read.
    std::optional<QRectF> frame(WindowId window) const;
    // Moves and resizes the window; the outcome is not reported (read it back to verify).
    void setFrame(WindowId window, const QRectF& frame) const;

private:
    QList<WindowSnapshot> captureApp(const VisibleApp& app) const;

    Desktop& m_desktop;
};
