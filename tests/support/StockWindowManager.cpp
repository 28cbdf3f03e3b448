/*
 * Starts a window manager as a child process on a private display and follows its state through
 * that display's properties. The constructor clears old desktop properties, starts a session bus
 * where the kind needs one, then the window manager, and returns once it manages the display or a
 * step has failed. An empty m_problem is what counts as running, so each failing step has to set
 * it. The display is held by reference and used again in the destructor, so it must outlive this
 * object.
 */
#include "support/StockWindowManager.h"

#include "support/PrivateDesktop.h"

#include "platform/x11/X11Desktop.h"

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>

namespace {

constexpr int startTimeoutMs = 20000;

} // namespace

StockWindowManager::StockWindowManager(const PrivateDesktop& display, Kind kind)
    : m_display(display)
{
    if (!display.isRunning()) {
        m_problem = QStringLiteral("no display: ") + display.problem();
        return;
    }
    // Some window managers keep the desktops an earlier one announced on the root window
    // (openbox does): the stock configuration is to decide them.
    for (const char* property : {"_NET_NUMBER_OF_DESKTOPS", "_NET_CURRENT_DESKTOP", "_NET_DESKTOP_NAMES"})
        display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-remove"), QString::fromLatin1(property)});
    QProcessEnvironment environment = display.environment();
    // The toolkit's accessibility bridge would start a bus of its own.
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    QStringList arguments;
    QString program;
    switch (kind) {
    case Kind::openbox:
        // Without a configuration of the user's, openbox reads its default rc.xml.
        program = QStringLiteral("openbox");
        arguments = {QStringLiteral("--sm-disable")};
        break;
    case Kind::xfwm4:
        // startBus() has set m_problem when it fails. The bus address must be known before the
        // environment goes to the window manager.
        if (!startBus())
            return;
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        program = QStringLiteral("xfwm4");
        // The compositor only changes how windows look, and needs GL that Xvfb lacks.
        arguments = {QStringLiteral("--compositor=off"), QStringLiteral("--sm-client-disable")};
        break;
    case Kind::marco:
    case Kind::metacity:
        if (!startBus())
            return;
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        // Here the name doubles as the program to run, so changing name() for these kinds changes
        // what is started.
        program = name(kind);
        arguments = {QStringLiteral("--sm-disable")};
        break;
    }
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.setStandardInputFile(QProcess::nullDevice());
    m_windowManager.setStandardOutputFile(QProcess::nullDevice());
    m_windowManager.setStandardErrorFile(QProcess::nullDevice());
    m_windowManager.start(program, arguments);
    if (!m_windowManager.waitForStarted(startTimeoutMs)) {
        m_problem = name(kind) + QStringLiteral(" did not start (is it installed?): ") + m_windowManager.errorString();
        return;
    }
    if (!waitUntilManaged())
        m_problem = name(kind) + QStringLiteral(" did not take over the display");
}

StockWindowManager::~StockWindowManager()
{
    // The window manager goes first, as it may still be talking to the bus.
    stop(m_windowManager);
    stop(m_bus);
    // The next window manager must not find this one's properties on the root window.
    X11Desktop desktop(m_display.displayName(), nullptr, std::chrono::milliseconds(500));
    const QDeadlineTimer deadline(5000);
    while (desktop.trusted() && !deadline.hasExpired())
        QThread::msleep(20);
}

QString StockWindowManager::name(Kind kind)
{
    switch (kind) {
    case Kind::openbox:
        return QStringLiteral("openbox");
    case Kind::xfwm4:
        return QStringLiteral("xfwm4");
    case Kind::marco:
        return QStringLiteral("marco");
    case Kind::metacity:
        return QStringLiteral("metacity");
    }
    return {};
}

// Standard output stays a pipe here, since --print-address=1 writes the address to descriptor 1,
// and --nofork keeps the daemon as the direct child that stop() can end.
bool StockWindowManager::startBus()
{
    m_bus.setProcessEnvironment(m_display.environment());
    m_bus.setStandardInputFile(QProcess::nullDevice());
    m_bus.setStandardErrorFile(QProcess::nullDevice());
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(startTimeoutMs)) {
        m_problem = QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        return false;
    }
    const QDeadlineTimer deadline(startTimeoutMs);
    // A full line is awaited in slices of 100 ms, so that a first chunk ending midway through the
    // address does not end the wait.
    while (!m_bus.canReadLine() && !deadline.hasExpired())
        m_bus.waitForReadyRead(100);
    m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
    if (m_busAddress.isEmpty()) {
        m_problem = QStringLiteral("dbus-daemon gave no address");
        return false;
    }
    return true;
}

bool StockWindowManager::waitUntilManaged() const
{
    X11Desktop desktop(m_display.displayName(), nullptr, std::chrono::milliseconds(500));
    const QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired() && m_windowManager.state() == QProcess::Running) {
        // Managing means the EWMH check window and the desktops are announced.
        if (desktop.trusted() && currentDesktop() >= 0)
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Asks with SIGTERM first and kills only after 5 seconds, so the process gets the chance to clean
// up after itself; the second wait collects the killed process.
void StockWindowManager::stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

int StockWindowManager::currentDesktop() const
{
    // "_NET_CURRENT_DESKTOP(CARDINAL) = 2"
    const QString text = m_display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CURRENT_DESKTOP")});
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    bool ok = false;
    // A text ending in "= 2" gives 2. Without an equals sign, or with something other than a
    // number after it, ok is false and the result is -1.
    const int index = equals < 0 ? -1 : text.mid(equals + 1).trimmed().toInt(&ok);
    return ok ? index : -1;
}

bool StockWindowManager::switchToDesktop(int index) const
{
    // A window manager busy starting up may drop the request: it is asked again every half
    // second until the desktop shows.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        m_display.run(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QString::number(index)});
        // The current desktop is read about every 20 ms for half a second before the next request,
        // which makes about ten requests at most within the 5 seconds; the outer deadline also
        // cuts the last round short.
        for (QDeadlineTimer retry(500); !retry.hasExpired() && !deadline.hasExpired();) {
            if (currentDesktop() == index)
                return true;
            QThread::msleep(20);
        }
    }
    return false;
}
