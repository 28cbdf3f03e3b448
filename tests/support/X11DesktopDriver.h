#pragma once

#include "DesktopDriver.h"
#include "PrivateDesktop.h"

#include "platform/CurrentDesktopEntries.h"
#include "platform/x11/X11Desktop.h"

#include <QList>
#include <QProcess>
#include <QRect>
#include <QStringList>

#include <memory>
#include <vector>

// Runs the desktop behaviour tests on a real X display with openbox. Applications are
// processes of the project's test client (one WM_CLASS, one or more windows each), or any
// other X program (xterm); frames are looked at from outside through xwininfo.
//
// The default driver works on PrivateDesktop::shared() and knows no desktop entries, so an
// application's identity is its WM_CLASS class; pass entries to test identity lookup.
class X11DesktopDriver final : public DesktopDriver {
public:
    X11DesktopDriver();
    X11DesktopDriver(PrivateDesktop& display, std::shared_ptr<const CurrentDesktopEntries> entries);
    ~X11DesktopDriver() override;

    Desktop& desktop() override { return m_desktop; }
    X11Desktop& x11() { return m_desktop; }
    PrivateDesktop& display() { return m_display; }

    // The test client with the given class and windows; each window's geometry is its outer
    // frame.
    AppHandle startApp(const TestAppSpec& spec) override;
    // The test client with these arguments (see tools/testclient); returns once every window
    // is managed. `wmClass`/`instance` are what the arguments give the windows.
    AppHandle startClient(const QStringList& arguments, const QString& wmClass, const QString& instance,
                          bool withPid = true);
    // Another X program that shows `windowCount` top-level windows of its own; its
    // application is found by the program's pid.
    AppHandle startProgram(const QString& program, const QStringList& arguments, int windowCount = 1);
    // Ends the application's processes (SIGTERM to the processes this driver started) and
    // waits until its windows are gone.
    void stopApp(const AppHandle& app) override;

    QRect externalFrame(const AppHandle& app, int windowIndex) override;
    // The outer frame of any client window, from xwininfo on its top-level ancestor.
    QRect externalFrame(WindowId window);
    // Polls the started applications' windows until nothing has changed for a moment.
    void settle() override;

    // The application's windows in the order they were asked for (client) or found (program).
    QList<WindowId> windowIds(const AppHandle& app) const;
    // The process this driver started for the application; 0 when it started none.
    qint64 processId(const AppHandle& app) const;
    // Whether the processes of the application have all ended.
    bool processesEnded(const AppHandle& app) const;
    // Waits until every started process of the application has ended (true) or gives up.
    bool waitForProcessesToEnd(const AppHandle& app, int timeoutMs = 10000);

private:
    struct Started {
        std::unique_ptr<QProcess> process;
        AppHandle handle;
        QList<WindowId> windows;
    };

    QString stateFingerprint();
    bool waitForWindows(const AppHandle& handle, const QList<WindowId>& windows);
    static QString windowKey(const TestWindowSpec& window);

    PrivateDesktop& m_display;
    std::shared_ptr<const CurrentDesktopEntries> m_entries;
    X11Desktop m_desktop;
    std::vector<Started> m_started;
};
