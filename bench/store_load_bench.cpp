// Loading benchmark: the time and peak memory of reading the mode list and the usage file at
// start-up. Writes into a temporary folder mode lists of 1,000, 10,000 and 100,000 modes (each
// with a few windows and their layouts for one or two display sets; some with open items, a
// trigger, a template, applications to quit) through the store's own writer, and usage files
// of 60 days with 100 and with 20,000 modes a day and of 1,100,000 days with one mode each
// (64 MiB; only a damaged or hand-made file has that many days). Each file is then loaded
// `rounds` times, each time in a fresh child process (this program again, with a case
// argument): the mode list by creating the store (which also rewrites the file), the usage file
// by creating the time log with persistence. Prints the load time, the time per mode (per
// day-and-mode entry for the usage files), which stays flat while loading grows linearly, and
// the child's peak resident memory (VmHWM) above what it held just before loading, and in all.
// Needs no display.
//
//   cmake --build <build> --target store_load_bench
//   <build>/bench/store_load_bench [rounds]        (default 3)

#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/JsonText.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimIdleTime.h"
#include "timelog/TimeLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <random>
#include <vector>

#include "BenchFigures.h"
#include "SampleModes.h"

namespace {

// `days` consecutive day keys, each crediting `perDay` modes out of `modes` modes, in turn. The
// keys go in ascending order, which the JSON object keeps cheaply.
QByteArray usageLog(int days, int perDay, int modes)
{
    std::mt19937_64 random(7);
    QStringList ids;
    for (int m = 0; m < modes; ++m)
        ids.append(Mode::idText(SampleModes::randomId(random)));
    const QDate first = days > 100000 ? QDate(1, 1, 1) : FakeClock().now().date().addDays(1 - days);
    QJsonObject log;
    for (int d = 0; d < days; ++d) {
        QJsonObject day;
        for (int m = 0; m < perDay; ++m)
            day.insert(ids.at((d * perDay + m) % modes), double(random() % 30000) + 0.25);
        log.insert(TimeLog::key(QDateTime(first.addDays(d), QTime(12, 0), Qt::UTC), QTimeZone::utc()), day);
    }
    return JsonText::write(QJsonDocument(log), QJsonDocument::Compact);
}

// The child: loads one file and prints "<milliseconds> <KiB resident before> <KiB peak> <entries
// read>"; the count tells a file read from one copied aside.
int loadOnce(const QString& kind, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    FakeClock clock;
    SimDesktop sim{clock};
    WindowService windows{sim};
    Preferences preferences{QDir(folder).filePath(QStringLiteral("preferences.json"))};
    SimIdleTime idle;

    const qint64 before = statusKiB("VmRSS:");
    QElapsedTimer timer;
    qsizetype loaded = 0;
    timer.start();
    if (kind == QLatin1StringView("modes")) {
        ModeStore store(path, preferences, clock, windows);
        const qint64 nanoseconds = timer.nsecsElapsed();
        loaded = store.modes().size();
        QTextStream(stdout) << double(nanoseconds) / 1e6 << ' ' << before << ' ' << statusKiB("VmHWM:") << ' '
                            << loaded << '\n';
    } else {
        TimeLog log(
            path, clock, idle, [] { return std::optional<QUuid>(); }, QTimeZone::utc(), true);
        const qint64 nanoseconds = timer.nsecsElapsed();
        for (const auto& day : log.days())
            loaded += day.size();
        QTextStream(stdout) << double(nanoseconds) / 1e6 << ' ' << before << ' ' << statusKiB("VmHWM:") << ' '
                            << loaded << '\n';
    }
    return 0;
}

struct Case {
    QString label;
    QString kind;
    QString path;
    qint64 entries;
};

struct Run {
    double milliseconds = 0;
    qint64 growthKiB = 0;
    qint64 peakKiB = 0;
};

std::optional<Run> runChild(const Case& c)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), c.kind, c.path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    // A file over the store's size limit is refused whole: nothing is loaded.
    const qint64 limit = c.kind == QLatin1StringView("modes") ? ModeStore::maxFileSize : TimeLog::maxFileSize;
    const qint64 expected = QFileInfo(c.path).size() > limit ? 0 : c.entries;
    if (fields.size() != 4 || fields.at(3).toLongLong() != expected)
        return std::nullopt;
    const qint64 before = fields.at(1).toLongLong();
    const qint64 peak = fields.at(2).toLongLong();
    return Run{fields.at(0).toDouble(), peak - before, peak};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1StringView("--load"))
        return loadOnce(arguments.at(2), arguments.at(3));

    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    QTextStream out(stdout);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        out << "no temporary folder\n";
        return 1;
    }

    std::vector<Case> cases;
    for (const int count : {1000, 10000, 40000, 100000}) {
        const QString sub = folder.filePath(QStringLiteral("modes-%1").arg(count));
        QDir().mkpath(sub);
        cases.push_back({QStringLiteral("modes.json %1 modes").arg(count), QStringLiteral("modes"),
                         QDir(sub).filePath(QStringLiteral("modes.json")), count});
        if (!writeFile(cases.back().path, SampleModes::modeList(count))) {
            out << "could not write " << cases.back().path << "\n";
            return 1;
        }
    }
    const struct {
        int days;
        int perDay;
        int modes;
    } logs[] = {{60, 100, 100}, {60, 20000, 20000}, {1100000, 1, 100}};
    for (const auto& log : logs) {
        const QString sub = folder.filePath(QStringLiteral("usage-%1-%2").arg(log.days).arg(log.perDay));
        QDir().mkpath(sub);
        cases.push_back({QStringLiteral("usage.json %1 days, %2 a day")
                             .arg(log.days)
                             .arg(log.perDay == 1 ? QStringLiteral("one mode") : QStringLiteral("%1 modes").arg(log.perDay)),
                         QStringLiteral("usage"), QDir(sub).filePath(QStringLiteral("usage.json")),
                         qint64(log.days) * log.perDay});
        if (!writeFile(cases.back().path, usageLog(log.days, log.perDay, log.modes))) {
            out << "could not write " << cases.back().path << "\n";
            return 1;
        }
    }

    out << "each case loaded " << rounds << " times, each time in a fresh process\n";
    for (const Case& c : cases) {
        std::vector<double> times;
        std::vector<double> growths;
        qint64 peak = 0;
        for (int r = 0; r < rounds; ++r) {
            const std::optional<Run> run = runChild(c);
            if (!run) {
                out << c.label << ": the child failed\n";
                return 1;
            }
            times.push_back(run->milliseconds);
            growths.push_back(double(run->growthKiB) / 1024.0);
            peak = std::max(peak, run->peakKiB);
        }
        const BenchFigures time = summarize(times);
        const BenchFigures growth = summarize(growths);
        const double fileMiB = double(QFileInfo(c.path).size()) / (1024.0 * 1024.0);
        const qint64 limit = c.kind == QLatin1StringView("modes") ? ModeStore::maxFileSize : TimeLog::maxFileSize;
        const bool refused = QFileInfo(c.path).size() > limit;
        out << QStringLiteral("%1 (%2 MiB)%3")
                   .arg(c.label)
                   .arg(fileMiB, 0, 'f', 1)
                   .arg(refused ? QStringLiteral(": over the %1 MiB limit, refused unread").arg(limit / (1024 * 1024))
                                : QString())
            << "\n"
            << "  " << figuresLine("load", time, 12) << "\n"
            << "  "
            << QStringLiteral("%1  median %2 \u00b5s")
                   .arg(QStringLiteral("per entry"), -12)
                   .arg(time.median * 1000.0 / double(c.entries), 0, 'f', 2)
            << "\n"
            << "  " << figuresLine("peak growth", growth, 12, 1, "MiB") << "\n"
            << "  "
            << QStringLiteral("%1  max %2 MiB").arg(QStringLiteral("VmHWM"), -12).arg(double(peak) / 1024.0, 0, 'f', 1)
            << "\n";
        out.flush();
    }
    return 0;
}
