/*
 * Runs an X server, and on request a window manager and a session bus, as child processes, and
 * lets tests run X tools against them. The constructor makes a temporary folder, starts Xvfb,
 * reads the display number it picked from a pipe and then starts the window manager; a step that
 * fails there leaves its reason in m_problem, which isRunning() takes into account. environment()
 * ties the window manager, the bus and the tools to this display and folder, so it needs the
 * display number first. The destructor ends the window manager and the bus before the server.
 */
#include "PrivateDesktop.h"

#include <QApplication>

#include "platform/x11/X11Desktop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QRegularExpression>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

namespace {

// Bounds each wait by itself: startServer can spend it once on the start of the process and again
// on the display number, 30 s together.
constexpr int startTimeoutMs = 15000;

const char* const openboxConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus>
    <focusNew>yes</focusNew>
    <followMouse>no</followMouse>
    <focusLast>yes</focusLast>
    <underMouse>no</underMouse>
  </focus>
  <placement><policy>Smart</policy><center>no</center></placement>
  <desktops><number>1</number><firstdesk>1</firstdesk></desktops>
  <margins><top>0</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <keyboard></keyboard>
  <mouse></mouse>
  <applications></applications>
</openbox_config>
)";

// Reads the display number Xvfb writes to its -displayfd descriptor once it accepts clients.
QByteArray readDisplayNumber(int fd, int timeoutMs)
{
    QByteArray text;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Each poll gets only the time that is left, so several short reads share one deadline.
        pollfd descriptor{fd, POLLIN, 0};
        const int ready = poll(&descriptor, 1, static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        // A timeout and a poll interrupted by a signal both land here; the loop condition decides
        // whether there is time for another try.
        if (ready <= 0)
            continue;
        char buffer[32];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        // End of file means that nobody holds the write end any more, as when Xvfb has died. What
        // was read so far is returned, and startServer rejects it when it is no number.
        if (count <= 0)
            break;
        text.append(buffer, count);
        // The number may come in pieces, and only the newline completes it: after "1" the loop
        // goes on, and "7\n" makes it "17".
        if (text.contains('\n'))
            break;
    }
    return text.trimmed();
}

} // namespace

PrivateDesktop::PrivateDesktop()
    : PrivateDesktop(Options{})
{
}

PrivateDesktop::WindowManager PrivateDesktop::testedWindowManager()
{
    const QString name = qEnvironmentVariable("QUORVANT_TEST_WM");
    if (name.isEmpty())
        return WindowManager::openbox;
    // Comparing with nameOf() keeps the spelling in one place. A window manager added to the enum
    // has to join this list too, or its name ends in the qFatal below.
    for (WindowManager manager : {WindowManager::openbox, WindowManager::openboxStock, WindowManager::xfwm4,
                                  WindowManager::fluxbox, WindowManager::i3}) {
        if (nameOf(manager) == name)
            return manager;
    }
    qFatal("QUORVANT_TEST_WM names no window manager the tests know: %s", qPrintable(name));
}

// startWindowManager also uses these names for the log file and as the program to run, except that
// "openbox-stock" is run as openbox.
QString PrivateDesktop::nameOf(WindowManager manager)
{
    switch (manager) {
    case WindowManager::openbox:
        return QStringLiteral("openbox");
    case WindowManager::openboxStock:
        return QStringLiteral("openbox-stock");
    case WindowManager::xfwm4:
        return QStringLiteral("xfwm4");
    case WindowManager::fluxbox:
        return QStringLiteral("fluxbox");
    case WindowManager::i3:
        return QStringLiteral("i3");
    }
    return {};
}

// m_home is declared before the processes and so destroyed after them: the folder with their logs
// and settings outlives them.
PrivateDesktop::PrivateDesktop(const Options& options)
    : m_home(std::make_unique<QTemporaryDir>())
    , m_manager(options.manager)
    , m_screenSize(options.screenSize)
{
    if (!m_home->isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return;
    }
    // The window manager needs the display name that startServer sets. Both results are dropped
    // here because a failure stays readable in m_problem.
    if (startServer(options.screenSize) && options.windowManager)
        startWindowManager();
}

PrivateDesktop::~PrivateDesktop()
{
    // Goes before the server, because it asks the display whether the window manager is gone, and
    // that takes a server that answers.
    stopWindowManager();
    stop(m_sessionBus, false);
    if (m_server.state() != QProcess::NotRunning) {
        // A process held by SIGSTOP does not act on SIGTERM until it is continued, so a paused
        // server would only end by the kill below.
        resumeServer();
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

PrivateDesktop& PrivateDesktop::shared()
{
    // Built at the first call with the default options, hence with the tested window manager, and
    // destroyed at exit, which stops its processes.
    static PrivateDesktop display;
    return display;
}

QGuiApplication& PrivateDesktop::guiApplication()
{
    // shared() completes before this object does, so at exit the application is destroyed first,
    // while its X server still runs.
    static std::unique_ptr<QGuiApplication> app = [] {
        PrivateDesktop& display = shared();
        // Qt picks platform and display while the application object is constructed, so both
        // variables have to be set before that.
        qputenv("DISPLAY", display.displayName());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // QGuiApplication keeps referring to argc and argv as long as it lives, so they must not
        // be locals of the lambda.
        static int argc = 1;
        static char name[] = "quorvant-tests";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
    return *app;
}

void PrivateDesktop::widgetApplication()
{
    if (QCoreApplication::instance())
        return;
    PrivateDesktop& display = shared();
    qputenv("DISPLAY", display.displayName());
    qputenv("QT_QPA_PLATFORM", "xcb");
    static int argc = 1;
    static char name[] = "quorvant-tests";
    static char* argv[] = {name, nullptr};
    // No pointer is kept: later calls find the object through QCoreApplication::instance() and
    // return at the top.
    new QApplication(argc, argv);
}

// A window manager that was stopped on purpose does not change the answer. One that failed to
// start does, through m_problem, which stays set from then on.
bool PrivateDesktop::isRunning() const
{
    return m_server.state() == QProcess::Running && !m_displayName.isEmpty() && m_problem.isEmpty();
}

QProcessEnvironment PrivateDesktop::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_displayName));
    // Keep the tools away from the user's own configuration and caches.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home->filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("HOME"), m_home->path());
    // Xvfb is started without an authority file, so its clients need no cookie; an inherited
    // variable would only name the file of the user's own display.
    environment.remove(QStringLiteral("XAUTHORITY"));
    // Known only after startSessionBus() has read it, which the xfwm4 case does before the window
    // manager's environment is built.
    if (!m_sessionBusAddress.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_sessionBusAddress));
    return environment;
}

bool PrivateDesktop::startServer(const QSize& screenSize)
{
    int pipeFds[2];
    // Both ends close on exec, so other children do not inherit them; the child process modifier
    // below lifts that for the write end in the server's own process.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        m_problem = QStringLiteral("no pipe for Xvfb");
        return false;
    }
    const int writeEnd = pipeFds[1];
    m_server.setStandardOutputFile(QProcess::nullDevice());
    m_server.setStandardErrorFile(m_home->filePath(QStringLiteral("xvfb.log")));
    // Only the write end goes to the server, as the descriptor it reports its display on.
    m_server.setChildProcessModifier([writeEnd] { fcntl(writeEnd, F_SETFD, 0); });
    const QString screen = QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height());
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QString::number(writeEnd), QStringLiteral("-screen"),
                    QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-noreset")});
    // This copy has to go, or the read end would see no end of file when Xvfb dies and
    // readDisplayNumber would wait until its deadline.
    close(writeEnd);
    if (!m_server.waitForStarted(startTimeoutMs)) {
        close(pipeFds[0]);
        m_problem = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    const QByteArray number = readDisplayNumber(pipeFds[0], startTimeoutMs);
    close(pipeFds[0]);
    bool ok = false;
    number.toInt(&ok);
    if (!ok) {
        m_problem = QStringLiteral("Xvfb reported no display");
        return false;
    }
    // Set as the last step, so an empty name means that no display came up. The number "17" gives
    // ":17".
    m_displayName = ':' + number;
    return true;
}

// Written anew at each start of the window manager; an empty path tells the caller that the file
// could not be opened.
QString PrivateDesktop::writeOpenboxConfig()
{
    const QString path = m_home->filePath(QStringLiteral("openbox-rc.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(openboxConfig);
    return path;
}

bool PrivateDesktop::writeI3Config()
{
    // The configuration Debian installs, where i3 looks first: with none there, i3 would start
    // its wizard, which grabs the keyboard to ask for one.
    const QString folder = m_home->filePath(QStringLiteral("config/i3"));
    const QString path = folder + QStringLiteral("/config");
    // QFile::copy refuses to overwrite, so without the check for an existing file a second start
    // of i3 on this display would fail.
    return QDir().mkpath(folder) && (QFile::exists(path) || QFile::copy(QStringLiteral("/etc/i3/config"), path));
}

bool PrivateDesktop::startSessionBus()
{
    // A window manager started again on this display gets the same bus and the settings service
    // behind it.
    if (m_sessionBus.state() == QProcess::Running)
        return true;
    m_sessionBus.setProcessEnvironment(environment());
    m_sessionBus.setStandardErrorFile(m_home->filePath(QStringLiteral("dbus.log")));
    // Without forking, the daemon stays the child that m_sessionBus knows, so stop() can end it.
    // It prints its address as one line on standard output.
    m_sessionBus.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QDeadlineTimer deadline(startTimeoutMs);
    // Waits for a whole line, as the address may arrive in pieces. waitForReadyRead also returns
    // false when the daemon ends, so a failed start does not use up the deadline.
    while (!m_sessionBus.canReadLine() && !deadline.hasExpired()
           && m_sessionBus.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
    }
    m_sessionBusAddress = m_sessionBus.readLine().trimmed();
    if (m_sessionBusAddress.isEmpty()) {
        m_problem = QStringLiteral("dbus-daemon gave no session bus address");
        return false;
    }
    return true;
}

bool PrivateDesktop::startWindowManager()
{
    // Already running counts as success, which makes a repeated call harmless; without a server
    // the answer is false and m_problem stays as it was.
    if (m_server.state() != QProcess::Running || windowManagerRunning())
        return windowManagerRunning();
    const QString name = nameOf(m_manager);
    QString program = name;
    QStringList arguments;
    switch (m_manager) {
    case WindowManager::openbox: {
        const QString config = writeOpenboxConfig();
        if (config.isEmpty()) {
            m_problem = QStringLiteral("cannot write the openbox configuration");
            return false;
        }
        arguments = {QStringLiteral("--config-file"), config, QStringLiteral("--sm-disable")};
        break;
    }
    case WindowManager::openboxStock:
        program = QStringLiteral("openbox");
        arguments = {QStringLiteral("--sm-disable")};
        break;
    // On failure startSessionBus() has already set m_problem.
    case WindowManager::xfwm4:
        // Its settings come from xfconf, which it reaches over the session bus.
        if (!startSessionBus())
            return false;
        break;
    case WindowManager::fluxbox:
        break;
    case WindowManager::i3:
        if (!writeI3Config()) {
            m_problem = QStringLiteral("cannot write the i3 configuration");
            return false;
        }
        break;
    }
    // Taken after the switch, because the xfwm4 case may only just have learned the bus address.
    QProcessEnvironment environment = this->environment();
    // Keeps GTK window managers off the accessibility bus, which would only slow their start.
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setProcessChannelMode(QProcess::MergedChannels);
    m_windowManager.setStandardOutputFile(m_home->filePath(name + QStringLiteral(".log")));
    m_windowManager.start(program, arguments);
    // A started process does not manage the display yet, so the second wait asks the display
    // itself; tests that open windows right away depend on it.
    if (!m_windowManager.waitForStarted(startTimeoutMs) || !waitForWindowManager(true)) {
        m_problem = name + QStringLiteral(" did not take over the display");
        return false;
    }
    return true;
}

void PrivateDesktop::stop(QProcess& process, bool abruptly)
{
    if (process.state() == QProcess::NotRunning)
        return;
    if (abruptly)
        process.kill();
    else
        process.terminate();
    // A process that ignores SIGTERM is killed after 5 s; the second wait collects it, so the
    // QProcess can be started again.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void PrivateDesktop::stopWindowManager(bool abruptly)
{
    if (m_windowManager.state() == QProcess::NotRunning)
        return;
    stop(m_windowManager, abruptly);
    // Lets the display notice the end first, so that a startWindowManager() right after this does
    // not take the old state for the new window manager. When the wait runs out, the stop goes on
    // all the same.
    waitForWindowManager(false);
}

bool PrivateDesktop::windowManagerRunning() const
{
    return m_windowManager.state() == QProcess::Running;
}

// Polls over a connection of its own every 20 ms, in both directions: true after a start, false
// after a stop.
bool PrivateDesktop::waitForWindowManager(bool running) const
{
    X11Desktop desktop(m_displayName, nullptr, std::chrono::milliseconds(500));
    QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired()) {
        if (desktop.trusted() == running)
            return true;
        QThread::msleep(20);
    }
    return false;
}

void PrivateDesktop::pauseServer()
{
    // processId() is 0 when nothing runs, and kill() with 0 would halt the test program's own
    // process group.
    if (m_server.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_server.processId()), SIGSTOP);
}

// SIGCONT does nothing to a server that was not paused, so the destructor can call this without
// knowing.
void PrivateDesktop::resumeServer()
{
    if (m_server.state() == QProcess::Running)
        ::kill(static_cast<pid_t>(m_server.processId()), SIGCONT);
}

// An empty result stands for failure and also for a tool that prints nothing, so the monitor
// methods judge their changes by listing the monitors again.
QString PrivateDesktop::run(const QString& program, const QStringList& arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // Also false when the program could not be started at all, in which case there is nothing to
    // kill.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QStringList PrivateDesktop::monitorNames() const
{
    // " 0: +*screen 1600/423x1000/265+0+0  screen"
    static const QRegularExpression line(QStringLiteral(R"(^\s*\d+:\s+[+*]*(\S+)\s)"));
    QStringList names;
    // The heading, such as "Monitors: 1", does not begin with a number and is skipped; from the
    // sample line above, "screen" is captured without its marks.
    for (const QString& text : run(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")}).split(u'\n')) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            names.append(match.captured(1));
    }
    return names;
}

bool PrivateDesktop::resetMonitors()
{
    // The server's own monitor cannot be deleted (the request fails); every added one can.
    for (const QString& name : monitorNames())
        run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), name});
    // Counts what is left rather than looking at each deletion, since one of them is expected to
    // fail.
    return monitorNames().size() == 1;
}

bool PrivateDesktop::setMonitors(const QList<QRect>& monitors)
{
    // An empty list returns false, but only after the screen has gone back to one monitor.
    if (!resetMonitors() || monitors.isEmpty())
        return false;
    // The remaining line ends with the output's name ("screen" on Xvfb).
    const QString listing = run(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")});
    const QStringList words = listing.split(u'\n', Qt::SkipEmptyParts).value(1).split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    const QString output = words.last();
    for (qsizetype i = 0; i < monitors.size(); ++i) {
        // An area 800 wide and 1000 high at x = 800 becomes "800/200x1000/250+800+0"; a quarter of
        // a millimetre per pixel is close to the 0.254 mm of 100 dpi.
        const QRect& area = monitors.at(i);
        // Physical sizes at about 100 dpi.
        const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                     .arg(area.width())
                                     .arg(area.width() / 4)
                                     .arg(area.height())
                                     .arg(area.height() / 4)
                                     .arg(area.x())
                                     .arg(area.y());
        // Holding the output, the first monitor takes the place of the server's own. Two areas
        // thus list as two monitors, not three, which the count below relies on.
        run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("quorvant-%1").arg(i), geometry,
                                       i == 0 ? output : QStringLiteral("none")});
    }
    return monitorNames().size() == monitors.size();
}
