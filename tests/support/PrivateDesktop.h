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
// itself (so parallel test programs never collide), optionally with openbox under a generated
// configuration. Everything it started is stopped in its destructor.
//
//     PrivateDesktop display;                       // Xvfb + openbox
//     X11Desktop desktop(display.displayName());
//     display.run("xrandr", {"--listmonitors"});    // any X tool on this display
//
// The openbox configuration binds no keys and no mouse buttons (so Ctrl+Alt+arrow keys and
// every other hot key are free for grabbing), gives new windows the focus, never moves focus
// with the pointer, keeps one desktop and no margins, and honours requested positions.
class PrivateDesktop {
public:
    struct Options {
        bool windowManager = true;
        QSize screenSize{1600, 1000};
    };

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

    // Starts openbox with the generated configuration and waits until it manages the display.
    bool startWindowManager();
    // Asks openbox to quit; `abruptly` kills it instead (SIGKILL), leaving its root-window
    // properties behind as a crashed window manager would.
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
    QStringList monitorNames() const;

    std::unique_ptr<QTemporaryDir> m_home;
    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_displayName;
    QString m_problem;
    QSize m_screenSize;
};
