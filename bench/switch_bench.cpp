// Switch benchmark: on a private Xvfb display with openbox and 20 test windows (4 processes x
// 5 windows), times a mode switch (with its capture for an undo, as the program switches) that gives every window a new frame until all of them read
// back at their targets, against a plain loop that asks the window manager to move the same
// windows directly (one _NET_MOVERESIZE_WINDOW each, straight on xcb, on a connection of its
// own, with the decorations read once beforehand), and against the same loop written with the
// program's desktop (one setFrame each, on a desktop connection of its own), in the same run,
// alternating, with fresh targets each round. Frames are read back on a third connection.
// Also prints the CPU time of one switch and of each loop.
//
//   switch_bench [rounds]

#include "core/DiagnosticLog.h"
#include "modes/Mode.h"
#include "modes/WindowEngine.h"
#include "platform/AppCatalog.h"
#include "platform/Clock.h"
#include "platform/CurrentDesktopEntries.h"
#include "platform/Preferences.h"
#include "platform/ThreadWorkQueues.h"
#include "platform/x11/X11Desktop.h"
#include "support/PrivateDesktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "BenchFigures.h"
#include "PlainX11.h"
#include "support/DesktopTestKit.h"

namespace {

constexpr int processes = 4;
constexpr int windowsPerProcess = 5;
constexpr QSize screenSize{1920, 1080};
constexpr int giveUpMs = 20000;

QString line(const char* what, const BenchFigures& f)
{
    return figuresLine(what, f, 32, 2);
}

double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Screens come from Qt, which this program does not run on the private display: the one
// 1920 x 1080 screen without panels is given here.
class BenchDesktop final : public X11Desktop {
public:
    explicit BenchDesktop(const QByteArray& displayName)
        : X11Desktop(displayName, std::make_shared<const CurrentDesktopEntries>(QStringList()))
    {
        ScreenInfo screen;
        screen.frame = QRectF(QPointF(0, 0), QSizeF(screenSize));
        screen.visibleFrame = screen.frame;
        m_screens.screens.append(screen);
        m_screens.mainIndex = 0;
    }
    ScreenList screens() override { return m_screens; }

private:
    ScreenList m_screens;
};

struct BenchWindow {
    AppHandle app;
    WindowId id = 0;
    QString title;
    qint64 index = 0;
};

bool landed(Desktop& observer, const std::vector<BenchWindow>& windows, const QList<QRectF>& targets)
{
    for (size_t i = 0; i < windows.size(); ++i) {
        const std::optional<QRectF> frame = observer.frame(windows[i].id);
        const QRectF& target = targets.at(qsizetype(i));
        if (!frame || std::abs(frame->x() - target.x()) > WindowEngine::tolerance
            || std::abs(frame->y() - target.y()) > WindowEngine::tolerance
            || std::abs(frame->width() - target.width()) > WindowEngine::tolerance
            || std::abs(frame->height() - target.height()) > WindowEngine::tolerance)
            return false;
    }
    return true;
}

// Runs the event loop (the engine's main queue) while polling; false when it never happened.
bool pollUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(giveUpMs);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QCoreApplication::processEvents();
    }
    return false;
}

// Lets the event loop run (blocking while there is nothing to do) for a while.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QList<QRectF> freshTargets(QRandomGenerator& random, int count)
{
    QList<QRectF> targets;
    for (int i = 0; i < count; ++i) {
        const int width = random.bounded(250, 700);
        const int height = random.bounded(180, 500);
        targets.append(QRectF(random.bounded(0, screenSize.width() - width), random.bounded(0, screenSize.height() - height),
                              width, height));
    }
    return targets;
}

Mode modeFor(const std::vector<BenchWindow>& windows, const QList<QRectF>& targets)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Bench");
    for (size_t i = 0; i < windows.size(); ++i) {
        WindowSnapshot snapshot;
        snapshot.bundleID = windows[i].app.bundleID;
        snapshot.appName = windows[i].app.bundleID;
        snapshot.title = windows[i].title;
        snapshot.index = windows[i].index;
        snapshot.setFrame(targets.at(qsizetype(i)));
        mode.windows.append(snapshot);
    }
    return mode;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 15;
    QTextStream out(stdout);

    PrivateDesktop display(PrivateDesktop::Options{true, screenSize});
    if (!display.isRunning()) {
        out << "could not start the private display: " << display.problem() << "\n";
        return 1;
    }

    std::vector<std::unique_ptr<QProcess>> clients;
    for (int p = 0; p < processes; ++p) {
        QStringList arguments{QStringLiteral("--class"), QStringLiteral("SwitchBench%1").arg(p)};
        for (int w = 0; w < windowsPerProcess; ++w) {
            const int n = p * windowsPerProcess + w;
            arguments << QStringLiteral("--window")
                      << QStringLiteral("title=Window %1;frame=300x200+%2+%3").arg(n).arg(20 + (n % 6) * 310).arg(20 + (n / 6) * 240);
        }
        auto client = std::make_unique<QProcess>();
        client->setProcessEnvironment(display.environment());
        client->start(QStringLiteral(QUORVANT_TESTCLIENT), arguments);
        client->waitForReadyRead(10000); // "ready" once every window is managed
        clients.push_back(std::move(client));
    }

    BenchDesktop mainDesktop(display.displayName());
    BenchDesktop engineDesktop(display.displayName());
    PlainX11 mover(display.displayName());
    // The loop as a plain client of the program's desktop would write it: one setFrame each.
    BenchDesktop loopDesktop(display.displayName());
    X11Desktop observer(display.displayName(), std::make_shared<const CurrentDesktopEntries>(QStringList()));

    std::vector<BenchWindow> windows;
    for (const RunningApp& running : observer.runningApps()) {
        if (!running.bundleID().startsWith(QLatin1String("SwitchBench")))
            continue;
        const QList<WindowId> ids = observer.windows(running.handle).value_or(QList<WindowId>());
        for (qsizetype i = 0; i < ids.size(); ++i)
            windows.push_back(BenchWindow{running.handle, ids.at(i), observer.title(ids.at(i)).value_or(QString()), i});
    }
    const int expected = processes * windowsPerProcess;
    out << "windows: " << expected << " shown, " << windows.size() << " found\n";
    if (int(windows.size()) != expected)
        return 1;
    std::vector<PlainX11::Frame> plainWindows;
    for (const BenchWindow& window : windows)
        plainWindows.push_back(mover.decorations(xcb_window_t(window.id)));

    QTemporaryDir folder;
    DiagnosticLog log(folder.path(), Clock::system());
    Preferences preferences(folder.filePath(QStringLiteral("preferences.json")));
    NothingInstalled catalog;
    auto queues = std::make_unique<ThreadWorkQueues>();
    int failures = 0;
    auto engine = std::make_unique<WindowEngine>(mainDesktop, engineDesktop, catalog, *queues, log, preferences,
                                                 [&failures](const QString&) { ++failures; });

    // As the program switches: with the capture of the windows for an undo.
    int captures = 0;
    const WindowEngine::BeforeCallback keepCapture = [&captures](const QList<WindowSnapshot>&) { ++captures; };
    QRandomGenerator random(20240611);
    std::vector<double> engineMs;
    std::vector<double> directMs;
    std::vector<double> setFrameMs;
    int lost = 0;
    QElapsedTimer timer;
    for (int round = 0; round < rounds; ++round) {
        QList<QRectF> targets = freshTargets(random, expected);
        const Mode mode = modeFor(windows, targets);
        timer.start();
        engine->apply(mode, keepCapture);
        if (pollUntil([&] { return landed(observer, windows, targets); }))
            engineMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        else
            ++lost;
        // The switch's checks run 0.3 and 0.6 s after its pass; they would pull the windows
        // back from the direct moves if those came earlier.
        idle(900);

        targets = freshTargets(random, expected);
        timer.start();
        mover.move(plainWindows, targets);
        if (pollUntil([&] { return landed(observer, windows, targets); }))
            directMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        else
            ++lost;
        idle(100);

        targets = freshTargets(random, expected);
        timer.start();
        for (size_t i = 0; i < windows.size(); ++i)
            loopDesktop.setFrame(windows[i].id, targets.at(qsizetype(i)));
        if (pollUntil([&] { return landed(observer, windows, targets); }))
            setFrameMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        else
            ++lost;
        idle(100);
    }

    // CPU time of one switch, without the read-back polling: apply, then let the event loop
    // and the engine's worker run until its checks are over, and look once.
    std::vector<double> engineCpu;
    std::vector<double> directCpu;
    std::vector<double> setFrameCpu;
    for (int round = 0; round < std::max(5, rounds); ++round) {
        QList<QRectF> targets = freshTargets(random, expected);
        const Mode mode = modeFor(windows, targets);
        double before = cpuMs();
        engine->apply(mode, keepCapture);
        idle(900);
        engineCpu.push_back(cpuMs() - before);
        if (!landed(observer, windows, targets))
            ++lost;

        targets = freshTargets(random, expected);
        before = cpuMs();
        mover.move(plainWindows, targets);
        idle(900);
        directCpu.push_back(cpuMs() - before);
        if (!landed(observer, windows, targets))
            ++lost;

        targets = freshTargets(random, expected);
        before = cpuMs();
        for (size_t i = 0; i < windows.size(); ++i)
            loopDesktop.setFrame(windows[i].id, targets.at(qsizetype(i)));
        idle(900);
        setFrameCpu.push_back(cpuMs() - before);
        if (!landed(observer, windows, targets))
            ++lost;
    }
    queues.reset(); // the worker stops before the engine it works for
    engine.reset();

    if (engineMs.empty() || directMs.empty() || setFrameMs.empty()) {
        out << "no round finished\n";
        return 1;
    }
    const auto ratio = [](const BenchFigures& a, const BenchFigures& b) { return QString::number(a.median / b.median, 'f', 2); };
    const BenchFigures switched = summarize(engineMs);
    const BenchFigures direct = summarize(directMs);
    const BenchFigures setFrames = summarize(setFrameMs);
    out << rounds << " rounds, alternating, " << expected << " windows moved each time\n";
    out << line("switch (apply until read back)", switched) << "\n";
    out << line("plain _NET_MOVERESIZE loop (xcb)", direct) << "\n";
    out << line("plain setFrame loop", setFrames) << "\n";
    out << "ratio switch / xcb loop (medians): " << ratio(switched, direct) << "\n";
    out << "ratio switch / setFrame loop (medians): " << ratio(switched, setFrames) << "\n";
    const BenchFigures switchCpu = summarize(engineCpu);
    const BenchFigures loopCpu = summarize(directCpu);
    const BenchFigures setFrameLoopCpu = summarize(setFrameCpu);
    out << line("CPU, one switch (+0.9 s idle)", switchCpu) << "\n";
    out << line("CPU, xcb loop (+0.9 s idle)", loopCpu) << "\n";
    out << line("CPU, setFrame loop (+0.9 s idle)", setFrameLoopCpu) << "\n";
    out << "ratio CPU switch / xcb loop (medians): " << ratio(switchCpu, loopCpu) << "\n";
    out << "ratio CPU switch / setFrame loop (medians): " << ratio(switchCpu, setFrameLoopCpu) << "\n";
    out << "rounds that did not land: " << lost << ", failures reported: " << failures << ", captures: " << captures
        << "\n";

    for (auto& client : clients) {
        client->terminate();
        client->waitForFinished(2000);
    }
    return 0;
}
