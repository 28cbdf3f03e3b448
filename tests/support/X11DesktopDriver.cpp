/*
 * Starts real client processes on a private X display, so that a test can compare what m_desktop
 * reports with what the X server shows. The start methods launch a process, wait until its windows
 * are listed, keep it in m_started and let the desktop settle. Later calls find processes there by
 * their handle, and stopApp and the destructor end them. The waits poll or block the calling
 * thread, and problems with a start are reported through ADD_FAILURE instead of an exception.
 */
#include "X11DesktopDriver.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace {

// Bounds each wait separately: startClient waits for the process, its ready line and its windows
// in turn, so it can take up to 45 seconds before it settles.
constexpr int startTimeoutMs = 15000;

QString typeName(TestWindowSpec::Type type)
{
    switch (type) {
    case TestWindowSpec::Type::normal:
        return QStringLiteral("normal");
    case TestWindowSpec::Type::dialog:
        return QStringLiteral("dialog");
    case TestWindowSpec::Type::utility:
        return QStringLiteral("utility");
    }
    return QStringLiteral("normal");
}

// Writes the size and then both offsets with an explicit sign: 300x200 at (-5, 10) becomes
// "300x200-5+10". The sign is added apart from the number because a plain positive number would
// have no plus.
QString geometryText(const QRect& rect)
{
    const auto sign = [](int value) { return value < 0 ? QStringLiteral("-") : QStringLiteral("+"); };
    return QStringLiteral("%1x%2%3%4%5%6")
        .arg(rect.width())
        .arg(rect.height())
        .arg(sign(rect.x()))
        .arg(std::abs(rect.x()))
        .arg(sign(rect.y()))
        .arg(std::abs(rect.y()));
}

// "ready 0x400000 0x400001" -> the window ids.
QList<WindowId> parseReady(const QString& line)
{
    QList<WindowId> windows;
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    // Starts after the word "ready". Base 16 accepts the 0x prefix, and words that are no number
    // are skipped.
    for (qsizetype i = 1; i < words.size(); ++i) {
        bool ok = false;
        const WindowId id = words.at(i).toULongLong(&ok, 16);
        if (ok)
            windows.append(id);
    }
    return windows;
}

// Finds the number after the first place where `label` stands: "Root window id: 0x1e3" gives 483
// and "Absolute upper-left X:  -5" gives -5. Only a 0x prefix makes it hexadecimal; letters
// without one fail the conversion and give nothing.
std::optional<qlonglong> field(const QString& text, const QString& label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(R"(\s*(-?(0x)?[0-9a-fA-F]+))"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const QString value = match.captured(1);
    const qlonglong number = value.contains(QLatin1String("0x")) ? value.toLongLong(&ok, 16) : value.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(number) : std::nullopt;
}

} // namespace

X11DesktopDriver::X11DesktopDriver()
    : X11DesktopDriver(PrivateDesktop::shared(), std::make_shared<const CurrentDesktopEntries>(QStringList()))
{
}

// `entries` has been moved from by the time m_desktop is built, so m_desktop gets m_entries, which
// has to be declared before it.
X11DesktopDriver::X11DesktopDriver(PrivateDesktop& display, std::shared_ptr<const CurrentDesktopEntries> entries)
    : m_display(display)
    , m_entries(std::move(entries))
    , m_desktop(display.displayName(), m_entries)
{
    if (!m_display.isRunning())
        ADD_FAILURE() << "the private X display is not running: " << m_display.problem().toStdString();
}

// QProcess's own destructor would kill a running process at once; this gives each one five seconds
// to end by itself first.
X11DesktopDriver::~X11DesktopDriver()
{
    for (Started& started : m_started) {
        if (started.process->state() != QProcess::NotRunning) {
            started.process->terminate();
            if (!started.process->waitForFinished(5000)) {
                started.process->kill();
                started.process->waitForFinished(5000);
            }
        }
    }
}

// Describes one window for the client's --window option. A normal window titled "A", 300x200 at
// (10, 20), gives "title=A;frame=300x200+10+20;type=normal".
QString X11DesktopDriver::windowKey(const TestWindowSpec& window)
{
    QStringList keys;
    if (window.title.isEmpty())
        keys << QStringLiteral("notitle");
    else
        keys << QStringLiteral("title=") + window.title;
    keys << QStringLiteral("frame=") + geometryText(window.geometry);
    keys << QStringLiteral("type=") + typeName(window.type);
    if (window.minimized)
        keys << QStringLiteral("minimized");
    return keys.join(u';');
}

AppHandle X11DesktopDriver::startApp(const TestAppSpec& spec)
{
    QStringList arguments{QStringLiteral("--class"), spec.wmClass};
    if (!spec.withPid)
        arguments << QStringLiteral("--no-pid");
    // A spec that names no windows gets one with the default values.
    const QList<TestWindowSpec> windows = spec.windows.isEmpty() ? QList<TestWindowSpec>{TestWindowSpec{}} : spec.windows;
    for (const TestWindowSpec& window : windows)
        arguments << QStringLiteral("--window") << windowKey(window);
    return startClient(arguments, spec.wmClass, spec.wmClass.toLower(), spec.withPid);
}

AppHandle X11DesktopDriver::startClient(const QStringList& arguments, const QString& wmClass, const QString& instance,
                                        bool withPid)
{
    Started started;
    started.process = std::make_unique<QProcess>();
    QProcess& process = *started.process;
    // The client finds the private display through this environment; with the test's own it could
    // open its windows on another display.
    process.setProcessEnvironment(m_display.environment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(QUORVANT_TESTCLIENT), arguments);
    if (!process.waitForStarted(startTimeoutMs)) {
        ADD_FAILURE() << "the test client did not start: " << process.errorString().toStdString();
        return {};
    }
    QString line;
    QDeadlineTimer deadline(startTimeoutMs);
    // Lines before "ready" are skipped. canReadLine comes first because waitForReadyRead waits for
    // new data and would overlook a line already buffered. It also returns false when the client
    // exits, which ends the wait before the deadline.
    while (!line.startsWith(QLatin1String("ready")) && !deadline.hasExpired()) {
        if (!process.canReadLine() && !process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        while (process.canReadLine() && !line.startsWith(QLatin1String("ready")))
            line = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    if (!line.startsWith(QLatin1String("ready"))) {
        ADD_FAILURE() << "the test client never got its windows managed";
        // `started` was not kept, so its QProcess is destroyed here, which kills the client.
        return {};
    }
    started.windows = parseReady(line);
    // The identity the desktop should find: the GTK application ID when given, else the
    // desktop entry of the class, else the class.
    const qsizetype gtkAt = arguments.indexOf(QStringLiteral("--gtk-app-id"));
    const QString identity = gtkAt >= 0 && gtkAt + 1 < arguments.size()
                               ? arguments.at(gtkAt + 1)
                               : m_entries->get()->identityForWindowClass(wmClass, instance).value_or(wmClass);
    // The handle must equal the one the desktop forms, as windows are asked for by it. Without a
    // PID on the windows it carries 0, while processId() still gives the real one.
    started.handle = AppHandle{withPid ? static_cast<qint64>(process.processId()) : 0, identity};
    // Copied because `started` is moved into the list before the wait.
    const AppHandle handle = started.handle;
    const QList<WindowId> windows = started.windows;
    m_started.push_back(std::move(started));
    // The handle is returned even after this failure, since the process is kept and can still be
    // stopped through it.
    if (!waitForWindows(handle, windows))
        ADD_FAILURE() << "the desktop never listed the test client's windows";
    settle();
    return handle;
}

// Starts any program, which prints no ready line, and so recognises it by its process ID: polls
// the running apps until the one with that ID has at least `windowCount` windows, and returns the
// handle the desktop gave it. A launcher that passes its work to another process is not matched.
AppHandle X11DesktopDriver::startProgram(const QString& program, const QStringList& arguments, int windowCount)
{
    Started started;
    started.process = std::make_unique<QProcess>();
    QProcess& process = *started.process;
    process.setProcessEnvironment(m_display.environment());
    // Nothing here reads the program's output, and a full pipe could block it.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(startTimeoutMs)) {
        ADD_FAILURE() << program.toStdString() << " did not start: " << process.errorString().toStdString();
        return {};
    }
    const qint64 pid = process.processId();
    QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired()) {
        for (const RunningApp& app : m_desktop.runningApps()) {
            if (app.pid() != pid)
                continue;
            const QList<WindowId> windows = m_desktop.windows(app.handle).value_or(QList<WindowId>());
            if (windows.size() >= windowCount) {
                started.handle = app.handle;
                started.windows = windows;
                m_started.push_back(std::move(started));
                settle();
                return app.handle;
            }
        }
        QThread::msleep(20);
    }
    ADD_FAILURE() << program.toStdString() << " showed no window";
    // Kept even without a window, under an empty handle, so that the destructor ends the process
    // in the usual way.
    m_started.push_back(std::move(started));
    return {};
}

// Polls until each of `windows` is listed. Further listed windows do not matter, and an empty list
// holds at the first try.
bool X11DesktopDriver::waitForWindows(const AppHandle& handle, const QList<WindowId>& windows)
{
    QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired()) {
        const QList<WindowId> listed = m_desktop.windows(handle).value_or(QList<WindowId>());
        if (std::all_of(windows.begin(), windows.end(), [&](WindowId id) { return listed.contains(id); }))
            return true;
        QThread::msleep(20);
    }
    return false;
}

void X11DesktopDriver::stopApp(const AppHandle& app)
{
    // Several processes can share a handle, as clients of one class without a PID do, so the loop
    // goes on after a match.
    for (Started& started : m_started) {
        if (!(started.handle == app) || started.process->state() == QProcess::NotRunning)
            continue;
        started.process->terminate();
        if (!started.process->waitForFinished(5000)) {
            started.process->kill();
            started.process->waitForFinished(5000);
        }
    }
    QDeadlineTimer deadline(startTimeoutMs);
    while (!deadline.hasExpired()) {
        const auto windows = m_desktop.windows(app);
        // No answer is not taken for an empty list: the wait goes on until the desktop reports
        // that the app has no windows, or time runs out.
        if (windows && windows->isEmpty())
            break;
        QThread::msleep(20);
    }
    // A process that is still running stays in the list, so the destructor tries again to end it.
    std::erase_if(m_started, [&](const Started& started) {
        return started.handle == app && started.process->state() == QProcess::NotRunning;
    });
    settle();
}

// Gives the windows found at the start, in that order; windows opened or closed since then do not
// change the list.
QList<WindowId> X11DesktopDriver::windowIds(const AppHandle& app) const
{
    QList<WindowId> windows;
    for (const Started& started : m_started) {
        if (started.handle == app)
            windows.append(started.windows);
    }
    return windows;
}

qint64 X11DesktopDriver::processId(const AppHandle& app) const
{
    for (const Started& started : m_started) {
        if (started.handle == app)
            return started.process->processId();
    }
    return 0;
}

bool X11DesktopDriver::processesEnded(const AppHandle& app) const
{
    // Also true when no process was started under this handle.
    return std::all_of(m_started.begin(), m_started.end(), [&](const Started& started) {
        return !(started.handle == app) || started.process->state() == QProcess::NotRunning;
    });
}

bool X11DesktopDriver::waitForProcessesToEnd(const AppHandle& app, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (Started& started : m_started) {
        // One deadline covers all the processes, each getting at least a millisecond. Waiting also
        // lets QProcess notice an exit when no event loop runs; state() by itself only returns
        // what was last noticed.
        if (started.handle == app && started.process->state() != QProcess::NotRunning)
            started.process->waitForFinished(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
    return processesEnded(app);
}

// The index counts through windowIds(), across all processes of the handle; outside that range the
// result is an empty rectangle.
QRect X11DesktopDriver::externalFrame(const AppHandle& app, int windowIndex)
{
    const QList<WindowId> windows = windowIds(app);
    if (windowIndex < 0 || windowIndex >= windows.size())
        return {};
    return externalFrame(windows.at(windowIndex));
}

// Measures through xwininfo instead of m_desktop, so the result is independent of the code under
// test. An empty rectangle means that the output lacked a needed value, as for a window that is
// gone.
QRect X11DesktopDriver::externalFrame(WindowId window)
{
    // `xwininfo -frame` only widens a window picked with the pointer; given an id it describes
    // the client. The window manager's frame is the client's ancestor just below the root.
    WindowId top = window;
    // Climbs one parent a step. A window that sits directly below the root is its own frame and
    // ends the loop at once; the limit bounds the number of xwininfo runs.
    for (int depth = 0; depth < 16; ++depth) {
        const QString tree = m_display.run(QStringLiteral("xwininfo"),
                                           {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(top)});
        const auto root = field(tree, QStringLiteral("Root window id:"));
        const auto parent = field(tree, QStringLiteral("Parent window id:"));
        if (!root || !parent)
            return {};
        if (*parent == *root || *parent == 0)
            break;
        top = static_cast<WindowId>(*parent);
    }
    const QString info = m_display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(top)});
    const auto x = field(info, QStringLiteral("Absolute upper-left X:"));
    const auto y = field(info, QStringLiteral("Absolute upper-left Y:"));
    // Matching is case-sensitive, so this does not hit "Border width:".
    const auto width = field(info, QStringLiteral("Width:"));
    const auto height = field(info, QStringLiteral("Height:"));
    // With X 12, width 300 and border 2, the outer frame starts at 10 and is 304 wide. A missing
    // border counts as 0.
    const qlonglong border = field(info, QStringLiteral("Border width:")).value_or(0);
    if (!x || !y || !width || !height)
        return {};
    // xwininfo gives the inside of the border; the outer frame includes it.
    return QRect(static_cast<int>(*x - border), static_cast<int>(*y - border), static_cast<int>(*width + 2 * border),
                 static_cast<int>(*height + 2 * border));
}

// Puts the front app and the frame and minimized state of each started app's windows into one
// string, meant only for comparison. "-" stands for no front app and "?" for windows that could
// not be listed. A changed order of the windows counts as a change too.
QString X11DesktopDriver::stateFingerprint()
{
    QStringList parts;
    const auto front = m_desktop.frontmostApp();
    parts << (front ? QString::number(front->pid) + front->bundleID : QStringLiteral("-"));
    for (const Started& started : m_started) {
        const auto windows = m_desktop.windows(started.handle);
        if (!windows) {
            parts << QStringLiteral("?");
            continue;
        }
        for (WindowId window : *windows) {
            const QRectF frame = m_desktop.frame(window).value_or(QRectF());
            parts << QStringLiteral("%1:%2,%3,%4,%5:%6")
                         .arg(window)
                         .arg(frame.x())
                         .arg(frame.y())
                         .arg(frame.width())
                         .arg(frame.height())
                         .arg(m_desktop.isMinimized(window).value_or(false));
        }
    }
    return parts.join(u' ');
}

void X11DesktopDriver::settle()
{
    // Window managers apply requests asynchronously: wait until the state has stayed the
    // same for a while (or give up after a few seconds).
    constexpr int sliceMs = 25;
    // Six equal readings in a row, 25 ms apart, make about 150 ms of quiet; with the first pause,
    // settling takes at least 175 ms.
    constexpr int quietSlices = 6;
    QDeadlineTimer deadline(5000);
    // Gives a request just sent a moment to take effect before the first reading.
    QThread::msleep(sliceMs);
    QString last = stateFingerprint();
    int quiet = 0;
    while (quiet < quietSlices && !deadline.hasExpired()) {
        QThread::msleep(sliceMs);
        const QString now = stateFingerprint();
        // One difference starts the count again, so changes that come in bursts are waited out.
        // Running out of time is not reported as a failure.
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
}
