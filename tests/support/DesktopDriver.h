#pragma once

#include "platform/Desktop.h"

#include <QList>
#include <QRect>
#include <QString>

// One window of a test application.
struct TestWindowSpec {
    enum class Type {
        normal,
        dialog,
        utility
    };
    QString title;                      // empty: the window has no title
    QRect geometry{100, 100, 400, 300}; // requested outer frame
    Type type = Type::normal;
    bool minimized = false;
};

// A test application: windows of one class in one process.
struct TestAppSpec {
    QString wmClass = QStringLiteral("quorvant-test"); // identity on the desktop
    QList<TestWindowSpec> windows;
    bool withPid = true; // false: the windows carry no process id
};

// Drives a desktop for the behavioural tests that run against both implementations: the
// in-memory one and the real X11 one.
class DesktopDriver {
public:
    virtual ~DesktopDriver() = default;

    virtual Desktop& desktop() = 0;
    // Starts an application and returns once all its windows are managed and placed.
    virtual AppHandle startApp(const TestAppSpec& spec) = 0;
    virtual void stopApp(const AppHandle& app) = 0;
    // The outer frame of the application's n-th window as seen from outside the desktop
    // layer (on X11 through `xwininfo -frame`).
    virtual QRect externalFrame(const AppHandle& app, int windowIndex) = 0;
    // Waits until the window manager has applied what was asked of it.
    virtual void settle() = 0;
};
