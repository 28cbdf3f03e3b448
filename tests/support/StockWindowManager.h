#pragma once

#include <QProcess>
#include <QString>

#include <memory>

class PrivateDesktop;

// A window manager from Debian, started on a private display with its stock configuration (the
// one a new user gets: openbox's default rc.xml with its Ctrl+Alt+arrow bindings and four
// desktops, xfwm4's Xfce defaults, marco's MATE and metacity's GNOME defaults), unlike
// PrivateDesktop's own openbox. xfwm4, marco and metacity read their settings over a session
// bus, so each gets one of its own. Everything it started is stopped in the destructor.
//
//     PrivateDesktop display(PrivateDesktop::Options{.windowManager = false});
//     StockWindowManager wm(display, StockWindowManager::Kind::openbox);
//     ASSERT_TRUE(wm.isRunning()) << wm.problem().toStdString();
class StockWindowManager {
public:
    enum class Kind {
        openbox,
        xfwm4,
        marco,
        metacity,
    };

    StockWindowManager(const PrivateDesktop& display, Kind kind);
    ~StockWindowManager();
    StockWindowManager(const StockWindowManager&) = delete;
    StockWindowManager& operator=(const StockWindowManager&) = delete;

    // Whether it came up and manages the display (it speaks EWMH there).
    bool isRunning() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }
    static QString name(Kind kind);

    // Makes desktop `index` (from 0) the current one and waits until the window manager says so.
    bool switchToDesktop(int index) const;
    // The current desktop as the window manager announces it; -1 when it cannot be read.
    int currentDesktop() const;

private:
    bool startBus();
    bool waitUntilManaged() const;
    static void stop(QProcess& process);

    const PrivateDesktop& m_display;
    QProcess m_bus;
    QProcess m_windowManager;
    QString m_busAddress;
    QString m_problem;
};
