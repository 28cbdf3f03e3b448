#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QGuiApplication;

// A private X display for integration tests: Xvfb on a display number the server picks
// itself (so parallel test programs never collide), optionally with a window manager. Everything
// it started is stopped in its destructor.
//
//     PrivateDesktop display;                       // Xvfb + the tested window manager
//     X11Desktop desktop(display.displayName());
//     display.run("xrandr", {"--listmonitors"});    // any X tool on this display
//
// The window manager is a parameter (Options::manager); by default it is the one named by
// $QUORVANT_TEST_WM ("openbox", "openbox-stock", "xfwm4", "fluxbox", "i3"), else openbox with the
// tests' own configuration. That configuration binds no keys and no mouse buttons (so
// Ctrl+Alt+arrow keys and every other hot key are free for grabbing), gives new windows the
// focus, never moves focus with the pointer, keeps one desktop and no margins, and honours
// requested positions. Every other window manager starts with the configuration its Debian
// package gives a new user (xfwm4 reads it through xfconf, on a session bus of the display's own).
class PrivateDesktop {
public:
    enum class WindowManager {
        openbox, // with the tests' configuration
        openboxStock,
        xfwm4,
        fluxbox,
        i3,
    };

    struct Options {
        bool windowManager = true;
        QSize screenSize{1600, 1000};
        WindowManager manager = testedWindowManager();
    };

    // The window manager named by $QUORVANT_TEST_WM, else openbox with the tests' configuration.
    // A name that is none of the known ones stops the test program with a message.
    static WindowManager testedWindowManager();
    // The name $QUORVANT_TEST_WM uses for it.
    static QString nameOf(WindowManager manager);

    PrivateDesktop();
    explicit PrivateDesktop(const Options& options);
    ~PrivateDesktop();
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    // One display with a window manager for the whole test program, started at first use.
    static PrivateDesktop& shared();
    // A QGuiApplication on the shared display (platform "xcb"), created at first use and kept
    // for the rest of the program. $DISPLAY then names the shared display.
    static QGuiApplication& guiApplication();
    // A QApplication (for widgets) on xcb on the shared display, unless the program already
    // has an application object; kept for the rest of the program and never destroyed (a
    // widget application torn down among the statics at exit would outlive parts of Qt).
    static void widgetApplication();

    // Whether the display (and the window manager, when asked for) came up.
    bool isRunning() const;
    // What went wrong when it is not running.
    QString problem() const { return m_problem; }
    QByteArray displayName() const { return m_displayName; }
    QProcessEnvironment environment() const;

    // The window manager this display runs (or would run) and whether it comes with its own
    // key bindings, which may take some of the program's hot keys.
    WindowManager windowManager() const { return m_manager; }
    bool windowManagerBindsKeys() const { return m_manager != WindowManager::openbox; }

    // Starts the window manager and waits until it manages the display.
    bool startWindowManager();
    // Asks the window manager to quit; `abruptly` kills it instead (SIGKILL), leaving its
    // root-window properties behind as a crashed window manager would.
    void stopWindowManager(bool abruptly = false);
    bool windowManagerRunning() const;

    // Stops and resumes the X server (SIGSTOP / SIGCONT), to see callers survive a server
    // that does not answer.
    void pauseServer();
    void resumeServer();

    // Runs an X tool on this display and returns its standard output; empty on failure.
    QString run(const QString& program, const QStringList& arguments, int timeoutMs = 10000) const;

    // Splits the screen into monitors side by side (RandR 1.5 monitors, as Xinerama or a
    // second display would); the first keeps the server's output and becomes the primary.
    bool setMonitors(const QList<QRect>& monitors);
    // Back to one monitor covering the screen.
    bool resetMonitors();

private:
    bool startServer(const QSize& screenSize);
    bool waitForWindowManager(bool running) const;
    QString writeOpenboxConfig();
    bool writeI3Config();
    bool startSessionBus();
    static void stop(QProcess& process, bool abruptly);
    QStringList monitorNames() const;

    std::unique_ptr<QTemporaryDir> m_home;
    WindowManager m_manager = WindowManager::openbox;
    QProcess m_server;
    QProcess m_windowManager;
    QProcess m_sessionBus;
    QByteArray m_sessionBusAddress;
    QByteArray m_displayName;
    QString m_problem;
    QSize m_screenSize;
};
