/*
 * Gives desktop tests a session of their own: a temporary home, an environment that points into it
 * and a private message bus, with a desktop program such as plasmashell or pcmanfm-qt on top. The
 * constructor builds the first three in that order and stops at the first failure, leaving the
 * reason in m_problem. The bus, the commands given to run() and the desktop program all take their
 * variables from m_environment, which holds the bus address only once startBus() has succeeded.
 * The destructor stops the desktop before the bus.
 */
#include "support/DesktopSession.h"

#include "platform/ProcessCommandRunner.h"
#include "support/PrivateDesktop.h"
#include "support/ProcessControl.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <signal.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr int busStartTimeoutMs = 30000;
// Even a bus that starts a service on demand answers within this, unless the machine stalls.
constexpr int runTimeoutMs = 60000;

} // namespace

DesktopSession::DesktopSession(const PrivateDesktop* display)
    : m_home(std::make_unique<QTemporaryDir>())
    , m_display(display)
    , m_environment(display ? display->environment() : QProcessEnvironment::systemEnvironment())
{
    if (!m_home->isValid()) {
        m_problem = QStringLiteral("no temporary folder");
        return;
    }
    if (display && !display->isRunning()) {
        m_problem = QStringLiteral("no display: ") + display->problem();
        return;
    }
    const QString runtime = m_home->filePath(QStringLiteral("runtime"));
    // The XDG rules ask for a runtime folder that its owner alone can enter.
    if (!QDir().mkpath(runtime)
        || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_problem = QStringLiteral("no runtime folder");
        return;
    }
    m_environment.insert(QStringLiteral("HOME"), m_home->path());
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(QStringLiteral("data")));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home->filePath(QStringLiteral("cache")));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("dconf"));
    m_environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    // If startBus() fails, the variable stays unset instead of naming the caller's own bus.
    m_environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // The tests draw offscreen; the desktops' programs draw on the display.
    if (display)
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Comes last because the bus, and through it the services it starts, gets m_environment as it
    // stands here.
    startBus();
}

DesktopSession::~DesktopSession()
{
    ProcessControl::stop(m_desktop);
    // A group of 0 must not reach kill(), which would then signal the test program's own process
    // group.
    if (m_bus.state() == QProcess::NotRunning || m_busProcessGroup <= 0)
        return;
    // The services the bus started are in its process group; they would outlive it.
    ::kill(static_cast<pid_t>(-m_busProcessGroup), SIGTERM);
    // A bus that outlasts SIGTERM by five seconds is killed along with its group; the last wait
    // lets QProcess collect it.
    if (!m_bus.waitForFinished(5000))
        ::kill(static_cast<pid_t>(-m_busProcessGroup), SIGKILL);
    m_bus.waitForFinished(5000);
}

QString DesktopSession::configFolder() const
{
    return m_home->filePath(QStringLiteral("config"));
}

bool DesktopSession::startBus()
{
    m_bus.setProcessEnvironment(m_environment);
    m_bus.setStandardInputFile(QProcess::nullDevice());
    m_bus.setStandardErrorFile(m_home->filePath(QStringLiteral("dbus.log")));
    // A process group of its own, which the services it starts join.
    m_bus.setChildProcessModifier([] { ::setpgid(0, 0); });
    // With --nofork the daemon stays the process that m_bus tracks, and its address arrives as a
    // line on standard output.
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(busStartTimeoutMs)) {
        m_problem = QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        return false;
    }
    // setpgid(0, 0) made the child the leader of its group, so its process id is also the group's
    // id.
    m_busProcessGroup = m_bus.processId();
    const QDeadlineTimer deadline(busStartTimeoutMs);
    // Output may arrive in pieces, so this waits for a whole line, until the deadline passes or
    // the bus exits. The lower bound of 1 covers a deadline that runs out between the two checks.
    while (!m_bus.canReadLine() && !deadline.hasExpired()
           && m_bus.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
    }
    const QString address = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (address.isEmpty()) {
        m_problem = QStringLiteral("dbus-daemon gave no address");
        return false;
    }
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    return true;
}

CommandRunner::Result DesktopSession::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    // The larger limit wins: 5000 becomes 60000, while 90000 is kept.
    return ProcessCommandRunner(m_environment).run(program, arguments, std::max(timeoutMs, runTimeoutMs));
}

bool DesktopSession::startDesktop(const QString& program, const QStringList& arguments, const QString& session,
                                  const std::function<bool()>& answers)
{
    if (!isRunning())
        return false;
    if (!m_display) {
        m_problem = program + QStringLiteral(" needs a display");
        return false;
    }
    // A copy, so that commands from run() do not see the desktop name and drawing backend set
    // here.
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), session);
    // Xvfb has no GL.
    environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    m_desktop.setProcessEnvironment(environment);
    m_desktop.setStandardInputFile(QProcess::nullDevice());
    m_desktop.setProcessChannelMode(QProcess::MergedChannels);
    m_desktop.setStandardOutputFile(m_home->filePath(QFileInfo(program).fileName() + QStringLiteral(".log")));
    m_desktop.start(program, arguments);
    if (!m_desktop.waitForStarted(startTimeoutMs)) {
        m_problem = program + QStringLiteral(" did not start (is it installed?): ") + m_desktop.errorString();
        return false;
    }
    // A program that exits early also ends the wait, so its state is checked again below before
    // the answer counts.
    const bool answered = ProcessControl::waitUntil(
        [&] { return m_desktop.state() != QProcess::Running || answers(); }, startTimeoutMs);
    if (!answered || m_desktop.state() != QProcess::Running) {
        m_problem = program + QStringLiteral(" did not answer (its output is in ") + m_home->path() + QLatin1Char(')');
        // Keeps the folder after this object is gone, so that the log can still be read.
        m_home->setAutoRemove(false);
        return false;
    }
    return true;
}

std::optional<QString> DesktopSession::plasmaScript(const QString& script)
{
    const Result result = run(QStringLiteral("dbus-send"),
                              {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                               QStringLiteral("--dest=org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                               QStringLiteral("org.kde.PlasmaShell.evaluateScript"), QStringLiteral("string:") + script});
    // Nothing means that the call failed; an empty string means that the script printed nothing.
    if (!result.succeeded())
        return std::nullopt;
    return QString::fromUtf8(result.output).trimmed();
}

bool DesktopSession::startPlasmaShell()
{
    return startDesktop(QStringLiteral("plasmashell"), {}, QStringLiteral("KDE"), [this] {
        // Counts the desktops that use the image wallpaper plugin. A failed call, "0" or text that
        // is no number keeps the wait going; "1" ends it.
        const std::optional<QString> printed = plasmaScript(QStringLiteral(
            "print(desktops().filter(function(d) { return d.wallpaperPlugin == \"org.kde.image\"; }).length)"));
        return printed && printed->toInt() > 0;
    });
}

bool DesktopSession::startLxqtDesktop(const QStringList& arguments)
{
    return startDesktop(QStringLiteral("pcmanfm-qt"), QStringList{QStringLiteral("--desktop")} + arguments,
                        QStringLiteral("LXQt"), [this] {
                            const Result result = run(
                                QStringLiteral("dbus-send"),
                                {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                                 QStringLiteral("--dest=org.pcmanfm.PCManFM"), QStringLiteral("/Application"),
                                 QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                 QStringLiteral("string:org.pcmanfm.Application"),
                                 QStringLiteral("string:desktopManagerEnabled")});
                            // simplified() folds the padding in dbus-send's reply to single
                            // spaces, so the comparison does not depend on it.
                            return result.output.simplified() == "variant boolean true";
                        });
}

// Tries the desktop program first, then the bus's process group, where services started on demand
// end up. The group check keeps out a program of the same name from another session. Returns 0
// when nothing matches.
qint64 DesktopSession::processId(const QString& name) const
{
    if (m_desktop.state() == QProcess::Running && QFileInfo(m_desktop.program()).fileName() == name)
        return m_desktop.processId();
    if (m_busProcessGroup <= 0)
        return 0;
    for (const ProcessControl::ProcessEntry& process : ProcessControl::processes()) {
        if (process.name == name.toUtf8() && process.group == m_busProcessGroup)
            return process.pid;
    }
    return 0;
}
