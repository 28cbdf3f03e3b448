// Launch benchmark: on a private Xvfb display with openbox and the tray panel `trayer`, starts
// the real program again and again and times each start until its tray icon is embedded in
// the panel and viewable; reads the program's resident memory (VmRSS) at that moment and once
// more a second later, when the rest of the launch has run; then ends it with SIGTERM. One
// start before the counted ones is not counted (it creates the data folder's files). The
// program gets throw-away configuration, data, cache and runtime folders whose preferences
// say the welcome guide was finished, so no window opens. Each start of the program is
// followed by one of the yardstick, the least Qt program that shows a tray icon, timed the
// same way.
//
// The icon is looked for with `xwininfo` under the panel window; the time one look takes is
// printed too, as the resolution of the start-up figure.
//
// Given a number of minutes, it then starts the program once more, lets it sit idle that long
// once its icon shows (and five seconds more), and prints how often its threads woke up per
// minute meanwhile: the context switches in /proc/PID/task/*/status, thread by thread.
//
//   cmake --build <build> --target launch_bench        (builds the program too)
//   <build>/bench/launch_bench [starts] [idle minutes]  (default 20 and 0; needs Xvfb, openbox, trayer, xwininfo)

#include "support/PrivateDesktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <map>

#include <algorithm>
#include <optional>
#include <vector>

#include "BenchFigures.h"

namespace {

constexpr int giveUpMs = 20000;
constexpr int settleMs = 1000;

QString line(const char* what, const BenchFigures& f, const char* unit, int decimals)
{
    return figuresLine(what, f, 30, decimals, unit);
}

// VmRSS of a process in KiB; nothing when it cannot be read (the process is gone).
std::optional<double> residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& text : status.readAll().split('\n')) {
        if (text.startsWith("VmRSS:"))
            return text.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    return std::nullopt;
}

// The first window of `xwininfo -tree` output whose class reads ("instance" "Class").
std::optional<QString> windowOfClass(const QString& tree, const QString& instance, const QString& className)
{
    const QString wanted = QStringLiteral("(\"%1\" \"%2\")").arg(instance, className);
    static const QRegularExpression id(QStringLiteral(R"(^\s*(0x[0-9a-f]+)\s)"));
    for (const QString& text : tree.split(u'\n')) {
        if (!text.contains(wanted))
            continue;
        const QRegularExpressionMatch match = id.match(text);
        if (match.hasMatch())
            return match.captured(1);
    }
    return std::nullopt;
}

// Context switches (voluntary and not) of each thread of a process, by thread name and id.
std::map<QString, qint64> contextSwitches(qint64 pid)
{
    std::map<QString, qint64> result;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!comm.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
            continue;
        qint64 switches = 0;
        for (const QByteArray& text : status.readAll().split('\n')) {
            if (text.startsWith("voluntary_ctxt_switches:") || text.startsWith("nonvoluntary_ctxt_switches:"))
                switches += text.mid(text.indexOf(':') + 1).trimmed().toLongLong();
        }
        result[QString::fromUtf8(comm.readAll().trimmed()) + QStringLiteral(" (") + tid + QLatin1Char(')')] = switches;
    }
    return result;
}

class Launcher {
public:
    // `program` shows its tray icon in a window of class (`instance`, `className`).
    Launcher(const PrivateDesktop& display, QString panel, QString home, QString program, QString instance,
             QString className)
        : m_display(display)
        , m_panel(std::move(panel))
        , m_home(std::move(home))
        , m_program(std::move(program))
        , m_instance(std::move(instance))
        , m_className(std::move(className))
    {
    }

    struct Start {
        double ms = 0;
        double residentAtIcon = 0;
        double residentSettled = 0;
    };

    // One start of the program, until its icon shows; nothing when it never did. With
    // `idleMinutes`, the program then sits idle that long and its wake-ups are printed.
    std::optional<Start> run(int idleMinutes = 0, QTextStream* report = nullptr)
    {
        QProcessEnvironment environment = m_display.environment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home + QStringLiteral("/runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

        QProcess program;
        program.setProcessEnvironment(environment);
        program.setStandardInputFile(QProcess::nullDevice());
        program.setStandardOutputFile(m_home + QStringLiteral("/program.log"), QIODevice::Append);
        program.setStandardErrorFile(m_home + QStringLiteral("/program.log"), QIODevice::Append);

        QElapsedTimer timer;
        timer.start();
        program.start(m_program, {});
        if (!program.waitForStarted(giveUpMs))
            return std::nullopt;

        std::optional<Start> start;
        QDeadlineTimer deadline(giveUpMs);
        while (!deadline.hasExpired() && program.state() == QProcess::Running) {
            if (iconShown()) {
                start = Start{double(timer.nsecsElapsed()) / 1e6, 0, 0};
                break;
            }
            QThread::msleep(2);
        }
        if (start) {
            start->residentAtIcon = residentKiB(program.processId()).value_or(0);
            QThread::msleep(settleMs);
            start->residentSettled = residentKiB(program.processId()).value_or(0);
            if (program.state() != QProcess::Running)
                start.reset();
        }
        if (start && idleMinutes > 0 && report) {
            QThread::sleep(5);
            const std::map<QString, qint64> before = contextSwitches(program.processId());
            QThread::sleep(static_cast<unsigned long>(idleMinutes) * 60);
            const std::map<QString, qint64> after = contextSwitches(program.processId());
            qint64 total = 0;
            QStringList threads;
            for (const auto& [thread, switches] : after) {
                const auto earlier = before.find(thread);
                const qint64 woke = switches - (earlier == before.end() ? 0 : earlier->second);
                total += woke;
                if (woke > 0)
                    threads << QStringLiteral("%1 %2").arg(thread).arg(double(woke) / idleMinutes, 0, 'f', 1);
            }
            *report << QStringLiteral("idle %1 min: %2 wake-ups per minute (context switches of all threads)")
                           .arg(idleMinutes)
                           .arg(double(total) / idleMinutes, 0, 'f', 1)
                    << "\n";
            *report << "  per minute, by thread: " << (threads.isEmpty() ? QStringLiteral("none") : threads.join(QStringLiteral(", ")))
                    << "\n";
        }
        program.terminate();
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(5000);
        }
        return start;
    }

    // Median time one look for the icon takes, over `count` looks.
    double lookMs(int count)
    {
        std::vector<double> samples;
        QElapsedTimer timer;
        for (int i = 0; i < count; ++i) {
            timer.start();
            iconShown();
            samples.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        return summarize(samples).median;
    }

private:
    // The icon is the program's window inside the panel, and viewable once embedded.
    bool iconShown()
    {
        const QString tree = m_display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), m_panel, QStringLiteral("-tree")});
        const std::optional<QString> icon = windowOfClass(tree, m_instance, m_className);
        if (!icon)
            return false;
        return m_display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), *icon})
            .contains(QLatin1String("Map State: IsViewable"));
    }

    const PrivateDesktop& m_display;
    QString m_panel;
    QString m_home;
    QString m_program;
    QString m_instance;
    QString m_className;
};

// A folder tree for the program: preferences that say the welcome guide was finished, an
// empty data and cache folder and a runtime folder only the user can enter.
bool prepareHome(const QString& home)
{
    QDir root(home);
    for (const char* sub : {"config/Quorvant", "data", "cache", "runtime"}) {
        if (!root.mkpath(QString::fromLatin1(sub)))
            return false;
    }
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile preferences(home + QStringLiteral("/config/Quorvant/preferences.json"));
    if (!preferences.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return preferences.write("{\"onboarded\": true}\n") > 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int starts = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;
    const int idleMinutes = argc > 2 ? std::max(0, QByteArray(argv[2]).toInt()) : 0;
    QTextStream out(stdout);

    PrivateDesktop display(PrivateDesktop::Options{true, QSize(1920, 1080)});
    if (!display.isRunning()) {
        out << "could not start the private display: " << display.problem() << "\n";
        return 1;
    }

    // The tray panel, as on the virtual desktop of the scripts.
    QProcess tray;
    tray.setProcessEnvironment(display.environment());
    tray.setStandardOutputFile(QProcess::nullDevice());
    tray.setStandardErrorFile(QProcess::nullDevice());
    tray.start(QStringLiteral("trayer"),
               {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                QStringLiteral("28"), QStringLiteral("--transparent"), QStringLiteral("false"),
                QStringLiteral("--tint"), QStringLiteral("0xffffff"), QStringLiteral("--SetDockType"),
                QStringLiteral("true")});
    std::optional<QString> panel;
    QDeadlineTimer deadline(giveUpMs);
    while (tray.waitForStarted(giveUpMs) && !panel && !deadline.hasExpired()) {
        panel = windowOfClass(display.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}),
                              QStringLiteral("panel"), QStringLiteral("trayer"));
        if (!panel)
            QThread::msleep(50);
    }
    if (!panel) {
        out << "the tray panel did not appear\n";
        return 1;
    }

    QTemporaryDir home;
    if (!home.isValid() || !prepareHome(home.path())) {
        out << "could not prepare the program's folders\n";
        return 1;
    }
    Launcher launcher(display, *panel, home.path(), QStringLiteral(QUORVANT_PROGRAM), QStringLiteral("quorvant"),
                      QStringLiteral("Quorvant"));
    Launcher yardstick(display, *panel, home.path(), QStringLiteral(QUORVANT_MINIMAL_TRAY), QStringLiteral("minimal_tray"),
                       QStringLiteral("MinimalTray"));

    int failed = 0;
    if (!launcher.run())
        ++failed; // the start that is not counted
    yardstick.run();
    std::vector<double> startMs;
    std::vector<double> atIcon;
    std::vector<double> settled;
    std::vector<double> minimalMs;
    std::vector<double> minimalAtIcon;
    for (int i = 0; i < starts; ++i) {
        const std::optional<Launcher::Start> start = launcher.run();
        if (!start) {
            ++failed;
        } else {
            startMs.push_back(start->ms);
            atIcon.push_back(start->residentAtIcon / 1024.0);
            settled.push_back(start->residentSettled / 1024.0);
        }
        if (const std::optional<Launcher::Start> minimal = yardstick.run()) {
            minimalMs.push_back(minimal->ms);
            minimalAtIcon.push_back(minimal->residentAtIcon / 1024.0);
        }
    }
    const double look = launcher.lookMs(20);
    if (idleMinutes > 0 && !launcher.run(idleMinutes, &out))
        ++failed;

    tray.terminate();
    tray.waitForFinished(5000);

    if (startMs.empty()) {
        QFile log(home.filePath(QStringLiteral("program.log")));
        out << "the tray icon never appeared; the program's output:\n";
        if (log.open(QIODevice::ReadOnly))
            out << QString::fromLocal8Bit(log.readAll());
        return 1;
    }
    out << startMs.size() << " starts counted (after 1 not counted), " << failed << " without an icon\n";
    out << line("start until tray icon shown", summarize(startMs), "ms", 1) << "\n";
    out << line("VmRSS when the icon shows", summarize(atIcon), "MiB", 1) << "\n";
    out << line("VmRSS 1 s later", summarize(settled), "MiB", 1) << "\n";
    if (!minimalMs.empty()) {
        const BenchFigures program = summarize(startMs);
        const BenchFigures minimal = summarize(minimalMs);
        out << line("minimal Qt tray program", minimal, "ms", 1) << "\n";
        out << line("  its VmRSS when the icon shows", summarize(minimalAtIcon), "MiB", 1) << "\n";
        out << QStringLiteral("ratio start / minimal tray program (medians): %1").arg(program.median / minimal.median, 0, 'f', 2)
            << "\n";
    }
    out << QStringLiteral("one look for the icon takes about %1 ms").arg(look, 0, 'f', 1) << "\n";
    return failed == 0 ? 0 : 1;
}
