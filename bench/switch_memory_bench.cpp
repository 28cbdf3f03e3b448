// Memory of switching: builds the commands on the simulated desktop (4 applications x 5
// windows, 3 saved modes that each give every window its own frame), then switches through
// the modes in turn, letting every switch finish (its placement, its checks, the banner's
// fade-out) before the next, and prints the resident memory (VmRSS) and the heap in use after
// setting up, after the first switch (which creates the banner) and after the last one. A
// switch counts as taken effect when the mode is the active one and every window stands at
// its frame. Runs offscreen; no display is needed.
//
//   cmake --build <build> --target switch_memory_bench
//   <build>/bench/switch_memory_bench [switches]        (default 100)

#include "support/SimCommandServices.h"
#include "support/TestApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "BenchFigures.h"

using namespace std::chrono_literals;

namespace {

constexpr int apps = 4;
constexpr int windowsPerApp = 5;
constexpr int modeCount = 3;

// Resident memory of this process in KiB, from /proc/self/status; -1 when unreadable.
qint64 residentKiB()
{
    return statusKiB("VmRSS:");
}

// Bytes handed out by malloc and not freed, in KiB: unlike the resident size it does not
// keep pages that were freed but not given back.
qint64 heapInUseKiB()
{
    return qint64(mallinfo2().uordblks / 1024);
}

struct Reading {
    qint64 resident = 0;
    qint64 heap = 0;
};

Reading read()
{
    return {residentKiB(), heapInUseKiB()};
}

// Lets Qt deliver what the switch posted (deferred deletes, layout requests), as the
// program's event loop would between two commands.
void drainEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QString line(const char* what, const Reading& reading)
{
    return QStringLiteral("%1  VmRSS %2 KiB  heap in use %3 KiB")
        .arg(QString::fromLatin1(what), -26)
        .arg(reading.resident, 8)
        .arg(reading.heap, 8);
}

// The growth from one reading to another; `switches` > 0 adds the heap growth per switch.
QString growth(const char* what, const Reading& from, const Reading& to, int switches)
{
    QString text = QStringLiteral("%1  VmRSS %2 KiB  heap in use %3 KiB")
                       .arg(QString::fromLatin1(what), -26)
                       .arg(to.resident - from.resident, 8)
                       .arg(to.heap - from.heap, 8);
    if (switches > 0)
        text += QStringLiteral("  (%1 bytes of heap per switch)").arg(double(to.heap - from.heap) * 1024.0 / switches, 0, 'f', 1);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    const int switches = argc > 1 ? std::max(2, QByteArray(argv[1]).toInt()) : 100;
    QTextStream out(stdout);

    // Every folder the program could look in is a throw-away one.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        out << "no temporary folder\n";
        return 1;
    }
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString path = folder.filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, QFile::encodeName(path));
    }
    // The offscreen platform warns about each fade step of the banner (no window opacity).
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            QTextStream(stderr) << message << "\n";
    });
    ensureApplication(); // offscreen unless QT_QPA_PLATFORM says otherwise
    SimCommandServices services;
    FakeClock& clock = services.clock;
    SimDesktop& sim = services.sim;
    ManualWorkQueues& queues = services.queues;
    ModeStore& store = services.store;
    AppActions actions{services.services(),
                       AppActions::Hooks{{}, {}, [](const QList<WindowSnapshot>&, AppActions::SaveHandler, std::function<void()>) { return std::make_unique<QWidget>(); }}};

    struct Placed {
        QString bundleID;
        QString title;
        WindowId id = 0;
    };
    QList<Placed> placed;
    for (int a = 0; a < apps; ++a) {
        SimAppSpec spec;
        spec.pid = 100 + a;
        spec.bundleID = QStringLiteral("app%1").arg(a);
        const AppHandle app = sim.addApp(spec);
        for (int w = 0; w < windowsPerApp; ++w) {
            const QString title = QStringLiteral("Window %1.%2").arg(a).arg(w);
            const WindowId id = sim.addWindow(app, SimWindowSpec{title, QRectF(40 + 30 * w, 60 + 20 * a, 400, 300)});
            placed.append({spec.bundleID, title, id});
        }
    }

    QList<Mode> modes;
    for (int m = 0; m < modeCount; ++m) {
        Mode mode;
        mode.id = QUuid::createUuid();
        mode.name = QStringLiteral("Mode %1").arg(m + 1);
        for (qsizetype i = 0; i < placed.size(); ++i) {
            WindowSnapshot window;
            window.bundleID = placed.at(i).bundleID;
            window.appName = placed.at(i).bundleID;
            window.title = placed.at(i).title;
            window.index = i % windowsPerApp;
            const int column = int(i % 5);
            const int row = int(i / 5);
            window.setFrame(QRectF(10 + column * 280 + m * 7, 35 + row * 210 + m * 5, 270 - m * 20, 200 - m * 10));
            mode.windows.append(window);
        }
        modes.append(mode);
    }
    store.setModes(modes);

    // Whether every window stands where the mode puts it.
    const auto arranged = [&](const Mode& mode) {
        for (qsizetype i = 0; i < placed.size(); ++i) {
            const std::optional<QRectF> frame = sim.windowFrame(placed.at(i).id);
            if (!frame || (frame->topLeft() - mode.windows.at(i).frame().topLeft()).manhattanLength() > 1
                || std::abs(frame->width() - mode.windows.at(i).frame().width()) > 1
                || std::abs(frame->height() - mode.windows.at(i).frame().height()) > 1)
                return false;
        }
        return true;
    };

    // One switch, carried to its end: every queued task (placement, checks, banner timers)
    // runs on the fake clock; the simulated desktop's request record is emptied, since it is
    // the harness's and not the program's.
    int switched = 0;
    const auto switchTo = [&](int n) {
        const Mode mode = store.modes().at(n % modeCount);
        actions.apply(mode, false);
        queues.runAll();
        drainEvents();
        sim.clearRequests();
        clock.advance(10s); // past the quiet period after a switch
        if (store.lastApplied() == mode.id && arranged(mode))
            ++switched;
    };

    drainEvents();
    const Reading setUp = read();
    switchTo(0);
    const Reading first = read();
    for (int n = 1; n < switches; ++n)
        switchTo(n);
    const Reading last = read();

    out << apps << " apps x " << windowsPerApp << " windows, " << modeCount << " modes, " << switches
        << " switches (modes in turn), " << switched << " took effect\n";
    out << line("after setting up", setUp) << "\n";
    out << line("after the first switch", first) << "\n";
    out << line(qPrintable(QStringLiteral("after %1 switches").arg(switches)), last) << "\n";
    out << growth("growth, all switches", setUp, last, 0) << "\n";
    out << growth(qPrintable(QStringLiteral("growth, switches 2..%1").arg(switches)), first, last, switches - 1) << "\n";
    return switched == switches ? 0 : 1;
}
