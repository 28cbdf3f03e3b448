#pragma once

// Small pieces the end-to-end tests on a private X display share.

#include "platform/AppCatalog.h"
#include "platform/DesktopPicture.h"
#include "platform/x11/X11Desktop.h"

#include <QRect>
#include <QRectF>

#include <functional>
#include <string>

class PrivateDesktop;

// Runs the main thread's event loop until `done` holds or the deadline has passed. The
// deadline is generous: it only ends a test that would hang.
bool pumpUntil(const std::function<bool()>& done, int deadlineMs = 30000);

// Whether every edge and side of `actual` is at most `tolerance` away from `target`.
bool within(const QRect& actual, const QRectF& target, double tolerance = 2);

std::string describe(const QRectF& rect);

// Installs nothing: every application of the tests' modes is running already.
class NothingInstalled final : public AppCatalog {
public:
    std::optional<InstalledApp> installedApp(const QString&) override { return std::nullopt; }
    QList<InstalledApp> installedApps() override { return {}; }
    bool launch(const QString&) override { return false; }
};

// A desktop picture that is never read and accepts every change.
class NoPicture final : public DesktopPicture {
public:
    QString monitor(int) override { return {}; }
    std::optional<QString> picture(int) override { return std::nullopt; }
    bool setPicture(int, const QString&) override { return true; }
};

// The desktop layer takes its screens from Qt, whose application object runs on the test
// program's shared display; on a private display the screens come from the display itself.
class PrivateDisplayDesktop final : public X11Desktop {
public:
    PrivateDisplayDesktop(const QByteArray& displayName, const ScreenList& screens);
    ScreenList screens() override { return m_screens; }

private:
    ScreenList m_screens;
};

// The display's one monitor (xrandr) and the window manager's work area (_NET_WORKAREA; the
// whole monitor under a window manager without one). Nothing while the work area is not out yet.
ScreenList screensFromOutside(const PrivateDesktop& display);

// The window manager's active window, read from outside with xprop; nothing when none.
std::optional<quint64> activeWindow(const PrivateDesktop& display);

// The screens of the test program's Qt application, the first one the main screen.
ScreenList qtScreens();
