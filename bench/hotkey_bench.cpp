// Hot-key latency benchmark: on a private Xvfb display with openbox and 4 test windows (2
// processes x 2 windows), the program's hot keys are grabbed on that display and dispatched to
// the commands; each round types Ctrl+Alt+1 or Ctrl+Alt+2 (alternating between two modes that
// give every window another frame) with xdotool, through XTEST, and times from the moment just
// before xdotool is started to the switch's first window move requests (when the engine's first
// setFrames has sent them, seen through the engine's desktop). Also prints the two halves: until the press
// reaches the dispatcher (mostly starting xdotool), and from there to the first move request.
//
//   hotkey_bench [rounds]

#include "app/Application.h"
#include "modes/Mode.h"
#include "modes/ModeStore.h"
#include "platform/CurrentDesktopEntries.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Platform.h"
#include "shell/HotKeyDispatcher.h"
#include "shell/HotKeys.h"
#include "support/GivenDesktopsPlatform.h"
#include "support/PrivateDesktop.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "BenchFigures.h"
#include "support/DesktopTestKit.h"

namespace {

constexpr int processes = 2;
constexpr int windowsPerProcess = 2;
constexpr QSize screenSize{1920, 1080};
constexpr int giveUpMs = 10000;

using SteadyClock = std::chrono::steady_clock;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch()).count();
}

QString line(const char* what, const BenchFigures& f)
{
    return figuresLine(what, f, 40, 2);
}

// The desktop on the private display with its one 1920 x 1080 screen (Qt runs elsewhere). The
// engine's copy notes when the first move request after arm() goes out; it is called on the
// engine's worker thread.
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

    // The moves are out once this returns (a single setFrame comes here too).
    using X11Desktop::setFrames;
    void setFrames(const QList<std::pair<WindowId, QRectF>>& frames, const QList<WindowReading>& asRead) override
    {
        X11Desktop::setFrames(frames, asRead);
        qint64 expected = 0;
        m_firstMove.compare_exchange_strong(expected, nowNs());
    }

    void arm() { m_firstMove = 0; }
    qint64 firstMove() const { return m_firstMove; }

private:
    ScreenList m_screens;
    std::atomic<qint64> m_firstMove{0};
};

bool pollUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(giveUpMs);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return false;
}

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // The program's own widgets (the banner) need an application object; they stay offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;
    QTextStream out(stdout);

    PrivateDesktop display(PrivateDesktop::Options{true, screenSize});
    if (!display.isRunning()) {
        out << "could not start the private display: " << display.problem() << "\n";
        return 1;
    }

    std::vector<std::unique_ptr<QProcess>> clients;
    for (int p = 0; p < processes; ++p) {
        QStringList arguments{QStringLiteral("--class"), QStringLiteral("HotKeyBench%1").arg(p)};
        for (int w = 0; w < windowsPerProcess; ++w) {
            const int n = p * windowsPerProcess + w;
            arguments << QStringLiteral("--window")
                      << QStringLiteral("title=Window %1;frame=400x300+%2+%3").arg(n).arg(40 + n * 420).arg(60);
        }
        auto client = std::make_unique<QProcess>();
        client->setProcessEnvironment(display.environment());
        client->start(QStringLiteral(QUORVANT_TESTCLIENT), arguments);
        client->waitForReadyRead(10000); // "ready" once every window is managed
        clients.push_back(std::move(client));
    }

    BenchDesktop mainDesktop(display.displayName());
    BenchDesktop engineDesktop(display.displayName());

    // Two modes, each giving every window another frame.
    Mode first;
    first.id = QUuid::createUuid();
    first.name = QStringLiteral("First");
    Mode second = first;
    second.id = QUuid::createUuid();
    second.name = QStringLiteral("Second");
    int found = 0;
    for (const RunningApp& running : mainDesktop.runningApps()) {
        if (!running.bundleID().startsWith(QLatin1String("HotKeyBench")))
            continue;
        const QList<WindowId> ids = mainDesktop.windows(running.handle).value_or(QList<WindowId>());
        for (qsizetype i = 0; i < ids.size(); ++i, ++found) {
            WindowSnapshot window;
            window.bundleID = running.bundleID();
            window.appName = running.bundleID();
            window.title = mainDesktop.title(ids.at(i)).value_or(QString());
            window.index = i;
            window.setFrame(QRectF(found * 480, 0, 460, 500));
            first.windows.append(window);
            window.setFrame(QRectF(found * 480, 540, 420, 400));
            second.windows.append(window);
        }
    }
    const int expected = processes * windowsPerProcess;
    out << "windows: " << expected << " shown, " << found << " found\n";
    if (found != expected)
        return 1;

    // The program's own application object over the private display, but for the two desktops,
    // which report the screen and the first move.
    QTemporaryDir folder;
    X11Platform x11(X11Platform::Options{display.displayName(), {}});
    GivenDesktopsPlatform platform(x11, mainDesktop, engineDesktop);
    Application::Options options;
    options.dataFolder = folder.path();
    options.preferencesFile = folder.filePath(QStringLiteral("preferences.json"));
    options.opener = [](const QUrl&) { return true; };
    options.shortcutLister = [](const QString&) { return QStringList(); };
    Application application(platform, options);
    application.store().setModes({first, second});

    HotKeys& keys = application.hotKeys();
    HotKeyDispatcher& dispatcher = application.hotKeyDispatcher();
    qint64 delivered = 0;
    keys.onPress = [&](int identifier) {
        delivered = nowNs();
        dispatcher.dispatch(identifier);
    };
    keys.registerKeys(false);
    if (!keys.failures().isEmpty()) {
        out << "hot keys not registered: " << keys.failures().join(QLatin1Char(' ')) << "\n";
        return 1;
    }

    std::vector<double> totalMs;
    std::vector<double> deliveryMs;
    std::vector<double> commandMs;
    int lost = 0;
    QProcess xdotool;
    xdotool.setProcessEnvironment(display.environment());
    for (int round = 0; round < rounds; ++round) {
        const QString combination = round % 2 == 0 ? QStringLiteral("ctrl+alt+1") : QStringLiteral("ctrl+alt+2");
        engineDesktop.arm();
        delivered = 0;
        const qint64 sent = nowNs();
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), combination});
        if (pollUntil([&] { return engineDesktop.firstMove() != 0; }) && delivered != 0) {
            totalMs.push_back(double(engineDesktop.firstMove() - sent) / 1e6);
            deliveryMs.push_back(double(delivered - sent) / 1e6);
            commandMs.push_back(double(engineDesktop.firstMove() - delivered) / 1e6);
        } else {
            ++lost;
        }
        xdotool.waitForFinished(5000);
        // Let the switch's placement and its checks (0.3 and 0.6 s later) finish.
        idle(1000);
    }

    if (totalMs.empty()) {
        out << "no round finished\n";
        return 1;
    }
    out << rounds << " rounds, alternating between two modes of " << expected << " windows\n";
    out << line("key sent -> first move request", summarize(totalMs)) << "\n";
    out << line("  key sent -> press at the dispatcher", summarize(deliveryMs)) << "\n";
    out << line("  press at the dispatcher -> first move", summarize(commandMs)) << "\n";
    out << "rounds without a move: " << lost << "\n";

    for (auto& client : clients) {
        client->terminate();
        client->waitForFinished(2000);
    }
    return 0;
}
