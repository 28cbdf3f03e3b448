/*
 * Turns the shared test descriptions into applications and windows of the simulated desktop,
 * keeping each app's window ids so that a test can ask for a frame by index.
 */
#include "SimDesktopDriver.h"

namespace {

SimWindowType simType(TestWindowSpec::Type type)
{
    switch (type) {
    case TestWindowSpec::Type::normal:
        return SimWindowType::normal;
    case TestWindowSpec::Type::dialog:
        return SimWindowType::dialog;
    case TestWindowSpec::Type::utility:
        return SimWindowType::floating;
    }
    return SimWindowType::normal;
}

} // namespace

SimDesktopDriver::SimDesktopDriver()
    : m_desktop(m_clock)
{
}

AppHandle SimDesktopDriver::startApp(const TestAppSpec& spec)
{
    SimAppSpec app;
    // Pids count up from 4201; an app without one gets 0 and uses up no number.
    app.pid = spec.withPid ? m_nextPid++ : 0;
    app.bundleID = spec.wmClass;
    const AppHandle handle = m_desktop.addApp(app);
    for (const TestWindowSpec& window : spec.windows) {
        SimWindowSpec simWindow;
        if (!window.title.isEmpty())
            simWindow.title = window.title;
        simWindow.frame = QRectF(window.geometry);
        simWindow.type = simType(window.type);
        simWindow.minimized = window.minimized;
        // Order matters: externalFrame() finds a window by its place in this list.
        m_windows[handle].append(m_desktop.addWindow(handle, simWindow));
    }
    return handle;
}

void SimDesktopDriver::stopApp(const AppHandle& app)
{
    m_desktop.removeApp(app);
    m_windows.remove(app);
}

QRect SimDesktopDriver::externalFrame(const AppHandle& app, int windowIndex)
{
    const QList<WindowId> windows = m_windows.value(app);
    // An unknown or stopped app has an empty list here, so every index gives a null rectangle.
    if (windowIndex < 0 || windowIndex >= windows.size())
        return {};
    return m_desktop.windowFrame(windows.at(windowIndex)).value_or(QRectF()).toRect();
}
