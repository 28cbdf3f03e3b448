// Capture benchmark: on a private Xvfb display with openbox and 40 test windows, times one
// capture of the desktop (the visible applications and their windows) against two yardsticks,
// side by side in one run: a minimal xcb reader that sends every request for every window
// (geometry, position, frame extents, state, class, title, pid) before it waits for the first
// answer, and listing the same windows with `wmctrl -lpGx`. Prints the figures.
//
//   capture_bench [rounds]

#include "modes/WindowService.h"
#include "platform/x11/X11Desktop.h"
#include "support/PrivateDesktop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <vector>

#include "BenchFigures.h"
#include "PlainX11.h"

namespace {

constexpr int processes = 8;
constexpr int windowsPerProcess = 5;

QString line(const char* what, const BenchFigures& f)
{
    return figuresLine(what, f, 22, 3);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 50;
    QTextStream out(stdout);

    PrivateDesktop display(PrivateDesktop::Options{true, QSize(1920, 1080)});
    if (!display.isRunning()) {
        out << "could not start the private display: " << display.problem() << "\n";
        return 1;
    }

    std::vector<std::unique_ptr<QProcess>> clients;
    for (int p = 0; p < processes; ++p) {
        QStringList arguments{QStringLiteral("--class"), QStringLiteral("bench%1").arg(p)};
        for (int w = 0; w < windowsPerProcess; ++w) {
            const int n = p * windowsPerProcess + w;
            arguments << QStringLiteral("--window")
                      << QStringLiteral("title=Window %1;geometry=300x200+%2+%3").arg(n).arg(20 + (n % 8) * 200).arg(20 + (n / 8) * 180);
        }
        auto client = std::make_unique<QProcess>();
        client->setProcessEnvironment(display.environment());
        client->start(QStringLiteral(QUORVANT_TESTCLIENT), arguments);
        client->waitForReadyRead(10000); // "ready" once every window is managed
        clients.push_back(std::move(client));
    }

    X11Desktop desktop(display.displayName());
    WindowService service(desktop);
    const int expected = processes * windowsPerProcess;
    const int captured = static_cast<int>(service.capture(service.visibleApps()).size());

    QProcess wmctrl;
    wmctrl.setProcessEnvironment(display.environment());
    auto listWithWmctrl = [&] {
        wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-lpGx")});
        wmctrl.waitForFinished(10000);
        return static_cast<int>(wmctrl.readAllStandardOutput().count('\n'));
    };
    const int listed = listWithWmctrl();
    PlainX11 plain(display.displayName());
    const int readPlainly = plain.readClients();
    out << "windows: " << expected << " shown, " << captured << " captured, " << listed << " listed by wmctrl, "
        << readPlainly << " read by the minimal reader\n";

    std::vector<double> captureMs;
    std::vector<double> appsMs;
    std::vector<double> wmctrlMs;
    std::vector<double> plainMs;
    QElapsedTimer timer;
    const auto captureOnce = [&] {
        timer.start();
        const auto apps = service.visibleApps();
        appsMs.push_back(timer.nsecsElapsed() / 1e6);
        service.capture(apps);
        captureMs.push_back(timer.nsecsElapsed() / 1e6);
    };
    const auto readPlainlyOnce = [&] {
        timer.start();
        plain.readClients();
        plainMs.push_back(timer.nsecsElapsed() / 1e6);
    };
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        listWithWmctrl();
        wmctrlMs.push_back(timer.nsecsElapsed() / 1e6);

        // The server may still be busy with wmctrl's leaving when the next read starts, so the
        // capture and the minimal reader take turns at going first.
        if (round % 2 == 0) {
            captureOnce();
            readPlainlyOnce();
        } else {
            readPlainlyOnce();
            captureOnce();
        }
    }

    const BenchFigures capture = summarize(captureMs);
    const BenchFigures wm = summarize(wmctrlMs);
    const BenchFigures minimal = summarize(plainMs);
    out << rounds << " rounds, alternating, capture and minimal reader first by turns\n";
    out << line("visible apps only", summarize(appsMs)) << "\n";
    out << line("capture (apps + windows)", capture) << "\n";
    out << line("minimal pipelined reader", minimal) << "\n";
    out << line("wmctrl -lpGx", wm) << "\n";
    out << QStringLiteral("ratio capture / minimal reader (medians): %1").arg(capture.median / minimal.median, 0, 'f', 2)
        << "\n";
    out << QStringLiteral("ratio capture / wmctrl (medians): %1").arg(capture.median / wm.median, 0, 'f', 2) << "\n";

    for (auto& client : clients) {
        client->terminate();
        client->waitForFinished(2000);
    }
    return 0;
}
