#pragma once

#include "DesktopDriver.h"

#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"

#include <QHash>
#include <QList>

// Runs the desktop behaviour tests on the in-memory desktop: every started application
// gets a made-up pid (or none), its class as identity, and its windows exactly as asked.
class SimDesktopDriver final : public DesktopDriver {
public:
    SimDesktopDriver();

    Desktop& desktop() override { return m_desktop; }
    AppHandle startApp(const TestAppSpec& spec) override;
    void stopApp(const AppHandle& app) override;
    QRect externalFrame(const AppHandle& app, int windowIndex) override;
    // The in-memory desktop applies every request at once.
    void settle() override {}

    SimDesktop& sim() { return m_desktop; }
    FakeClock& clock() { return m_clock; }

private:
    FakeClock m_clock;
    SimDesktop m_desktop;
    qint64 m_nextPid = 4201;
    QHash<AppHandle, QList<WindowId>> m_windows; // in the order the app was described
};
