// Many-modes benchmark: what a long mode list costs the program's interactive paths. For mode
// lists of 20, 2,000 and 20,000 modes (and the start alone with 100,000 lean ones, about 39 MiB),
// each case
// runs in a fresh child process (this program again) over the simulated desktop, drawn
// offscreen, with the program's own application object over a data folder that holds the list:
//
//   - start until the tray icon: the launch sequence up to the icon;
//   - start until idle: the whole launch, the turns after the icon included (the mode list is
//     read there, for the popover's content);
//   - store load alone: only the mode store made over the same file, in the same process
//     before the application, so the launch's cost beyond the store's own load shows;
//   - first opening of the popover: the tray icon's click until the popover is drawn;
//   - one key typed in the mode editor: a letter typed into the Name field of the first mode
//     with the settings window open on the Modes page and the popover built, until every
//     window has followed (every key saves the mode list: it is encoded and handed to the
//     list's writer thread, whose write is not waited for);
//   - the child's peak resident memory (VmHWM).
//
// Prints figures, asserts nothing.
//
//   cmake --build <build> --target many_modes_bench
//   <build>/bench/many_modes_bench [rounds] [keys]   (default 3 children per case, 10 keys each)

#include "app/Application.h"
#include "core/PreferenceKeys.h"
#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/sim/SimPlatform.h"
#include "settings/ModeBasicsSection.h"
#include "settings/ModeDetail.h"
#include "settings/SettingsState.h"
#include "shell/AppActions.h"
#include "shell/AppDelegate.h"
#include "ui/StatusPopover.h"
#include "ui/TrayIcon.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <vector>

#include "BenchFigures.h"
#include "SampleModes.h"

namespace {

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Runs what the event loop has queued, turns that queue more turns included.
void settle()
{
    for (int turn = 0; turn < 20; ++turn)
        QApplication::processEvents();
}

// The mode editor of a shown window (a class without meta-object of its own, so not by
// findChild()).
ModeDetail* shownEditor()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (auto* editor = dynamic_cast<ModeDetail*>(child))
                return editor;
        }
    }
    return nullptr;
}

// The child: one case over the data folder `folder`; prints "<store load> <icon> <idle>
// <popover> <median key> <peak KiB> <modes>", the times in milliseconds, or with `startOnly`
// the popover and the key as 0.
int runCase(const QString& folder, bool startOnly, int keysTyped)
{
    const QString modesFile = QDir(folder).filePath(QStringLiteral("modes.json"));
    double storeLoad = 0;
    {
        // The load as the program's store makes it; the rewrite in its own form is handed to
        // the store's writer thread, which the store's destruction waits for, after the count.
        SimPlatform platform;
        WindowService windows{platform.sim};
        Preferences preferences{QDir(folder).filePath(QStringLiteral("load-preferences.json"))};
        QElapsedTimer timer;
        timer.start();
        ModeStore store(modesFile, preferences, platform.fakeClock, windows);
        storeLoad = elapsedMs(timer);
    }

    SimPlatform platform;
    platform.sim.setTrusted(true);
    QElapsedTimer timer;
    timer.start();
    Application application(platform, Application::Options{folder, QDir(folder).filePath(QStringLiteral("preferences.json")),
                                                           [](const QUrl&) { return true; },
                                                           [](const QString&) { return QStringList(); },
                                                           QDir(folder).filePath(QStringLiteral("autostart.desktop"))});
    // The welcome guide was finished and the update check is not due: no window opens.
    PreferenceKeys::onboarded.write(application.preferences(), true);
    PreferenceKeys::updateLastCheck.write(application.preferences(), platform.fakeClock.now());
    application.delegate().applicationDidFinishLaunching();
    const double icon = elapsedMs(timer);
    settle();
    const double idle = elapsedMs(timer);
    const qsizetype count = application.store().modes().size();

    double popover = 0;
    double key = 0;
    if (!startOnly && count > 0) {
        timer.start();
        application.tray().togglePopover();
        QApplication::processEvents();
        popover = elapsedMs(timer);
        application.tray().popover()->hide();

        application.settings().setSelection(application.store().modes().first().id);
        application.actions().openSettings(SettingsTab::modes);
        settle();
        ModeDetail* editor = shownEditor();
        if (!editor)
            return 2;
        QLineEdit* name = editor->basics()->nameField();
        name->setFocus();
        std::vector<double> keys;
        for (int k = 0; k < keysTyped; ++k) {
            timer.start();
            const QString letter(QChar(u'a' + k));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + k, Qt::NoModifier, letter);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + k, Qt::NoModifier, letter);
            QApplication::sendEvent(name, &press);
            QApplication::sendEvent(name, &release);
            QApplication::processEvents();
            keys.push_back(elapsedMs(timer));
        }
        key = summarize(keys).median;
    }
    QTextStream(stdout) << storeLoad << ' ' << icon << ' ' << idle << ' ' << popover << ' ' << key << ' '
                        << statusKiB("VmHWM:") << ' ' << count << '\n';
    return 0;
}

struct Run {
    double storeLoad = 0;
    double icon = 0;
    double idle = 0;
    double popover = 0;
    double key = 0;
    double peakMiB = 0;
};

std::optional<Run> runChild(const QString& folder, int modes, bool startOnly, int keys)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--case"), folder, QStringLiteral("--keys"), QString::number(keys)};
    if (startOnly)
        arguments.append(QStringLiteral("--start-only"));
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        QTextStream(stderr) << "the child ended with status " << child.exitCode() << "\n";
        return std::nullopt;
    }
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 7 || fields.at(6).toInt() != modes) {
        QTextStream(stderr) << "the child read " << fields.value(6) << " modes of " << modes << "\n";
        return std::nullopt;
    }
    return Run{fields.at(0).toDouble(), fields.at(1).toDouble(), fields.at(2).toDouble(),
               fields.at(3).toDouble(), fields.at(4).toDouble(), fields.at(5).toDouble() / 1024.0};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    {
        const QStringList arguments = [&] {
            QStringList list;
            for (int i = 0; i < argc; ++i)
                list.append(QString::fromLocal8Bit(argv[i]));
            return list;
        }();
        if (arguments.size() >= 3 && arguments.at(1) == QLatin1StringView("--case")) {
            QApplication app(argc, argv);
            const qsizetype keys = arguments.indexOf(QStringLiteral("--keys"));
            return runCase(arguments.at(2), arguments.contains(QLatin1StringView("--start-only")),
                           keys > 0 ? std::max(1, arguments.value(keys + 1).toInt()) : 1);
        }
    }

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    const int keys = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 10;
    QTextStream out(stdout);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        out << "no temporary folder\n";
        return 1;
    }

    out << "each case run " << rounds << " times, each time in a fresh process; " << keys
        << " keys typed in each, their median counted\n";
    for (const int modes : {20, 2000, 20000, 100000}) {
        const bool startOnly = modes > 20000;
        const QString sub = folder.filePath(QStringLiteral("modes-%1").arg(modes));
        QDir().mkpath(sub);
        // The largest list of lean modes, to stay under the store's size limit.
        const QByteArray list = startOnly ? SampleModes::leanModeList(modes) : SampleModes::modeList(modes);
        std::vector<double> storeLoad, icon, idle, popover, key, peak;
        for (int r = 0; r < rounds; ++r) {
            // Each child starts from the same file; the program rewrites it in its own form.
            QDir(sub).removeRecursively();
            QDir().mkpath(sub);
            if (!writeFile(QDir(sub).filePath(QStringLiteral("modes.json")), list)) {
                out << "could not write the mode list\n";
                return 1;
            }
            const std::optional<Run> run = runChild(sub, modes, startOnly, keys);
            if (!run) {
                out << modes << " modes: the child failed\n";
                return 1;
            }
            storeLoad.push_back(run->storeLoad);
            icon.push_back(run->icon);
            idle.push_back(run->idle);
            popover.push_back(run->popover);
            key.push_back(run->key);
            peak.push_back(run->peakMiB);
        }
        out << QStringLiteral("%1 modes (%2 MiB)").arg(modes).arg(double(list.size()) / (1024.0 * 1024.0), 0, 'f', 1)
            << "\n";
        out << "  " << figuresLine("store load alone", summarize(storeLoad), 28, 1) << "\n";
        out << "  " << figuresLine("start until the tray icon", summarize(icon), 28, 1) << "\n";
        out << "  " << figuresLine("start until idle", summarize(idle), 28, 1) << "\n";
        std::vector<double> beyond;
        for (size_t i = 0; i < idle.size(); ++i)
            beyond.push_back(idle[i] - storeLoad[i]);
        out << "  " << figuresLine("  of which beyond the load", summarize(beyond), 28, 1) << "\n";
        if (!startOnly) {
            out << "  " << figuresLine("first opening of the popover", summarize(popover), 28, 1) << "\n";
            out << "  " << figuresLine("one key in the editor", summarize(key), 28, 1) << "\n";
        }
        out << "  " << figuresLine("peak memory (VmHWM)", summarize(peak), 28, 0, "MiB") << "\n";
        out.flush();
    }
    return 0;
}
