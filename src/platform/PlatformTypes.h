#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QtGlobal>

#include <optional>

// A top-level window of another application. On X11 this is the client window's id.
using WindowId = quint64;

// A running application: the process and the identity (desktop-entry ID) its windows were
// matched to. Windows that carry no process id are grouped under pid 0 and their identity.
struct AppHandle {
    qint64 pid = 0;
    QString bundleID;

    bool operator==(const AppHandle&) const = default;
};

size_t qHash(const AppHandle& app, size_t seed = 0) noexcept;

// One running regular application as the desktop reports it.
struct RunningApp {
    AppHandle handle;
    QString name;        // display name; the identity when there is no better one
    bool hidden = false; // every window minimised by Quorvant's hide
    // Known to have no window that Quorvant's hide marked, so there is nothing to unhide;
    // false where the look-up cannot tell.
    bool noneHidden = false;

    qint64 pid() const { return handle.pid; }
    const QString& bundleID() const { return handle.bundleID; }
    bool operator==(const RunningApp&) const = default;
};

// A screen in the window coordinate convention: origin at the top-left corner of the
// first screen, y growing downwards.
struct ScreenInfo {
    QRectF frame;        // the whole screen
    QRectF visibleFrame; // without panels and docks

    bool operator==(const ScreenInfo&) const = default;
};

// The platform's screen list: the first screen holds the main panel; `mainIndex` is the
// platform's main screen (the one with keyboard focus or the primary one), -1 without one.
struct ScreenList {
    QList<ScreenInfo> screens;
    int mainIndex = -1;

    bool isEmpty() const { return screens.isEmpty(); }
    bool operator==(const ScreenList&) const = default;
    // The platform's main screen, else the first one; nothing when there is no screen.
    std::optional<ScreenInfo> main() const;
};
