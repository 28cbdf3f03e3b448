// Quorvant's entry point: a tray utility with no main window. The application object is built
// over the native platform before the event loop starts; its launch runs once the loop is
// running.

#include "app/Application.h"
#include "devtools/SelfTests.h"
#include "devtools/Snapshots.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "shell/AppDelegate.h"
#include "shell/HandedFiles.h"
#include "shell/Relaunch.h"
#include "shell/Translations.h"
#include "ui/Appearance.h"

#include <QApplication>
#include <QTemporaryFile>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // The screenshot run draws offscreen, on the simulated desktop's fixed screen.
    const bool snapshotRun = Snapshots::requested();
    const std::unique_ptr<QTemporaryFile> snapshotScreen = snapshotRun ? Snapshots::useFixedScreen() : nullptr;
    // Without a display the toolkit would abort, and so it would on one it cannot open: a check
    // that needs none draws offscreen, and any other run says in one line why it ends.
    const QByteArray toolkitPlatform = qgetenv("QT_QPA_PLATFORM");
    const bool onX11 = toolkitPlatform == "xcb"
                    || (toolkitPlatform.isEmpty() && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    const bool offscreenCheck = !snapshotRun && onX11
                             && (qEnvironmentVariableIsEmpty("DISPLAY") || !Platform::nativeDisplayOpens());
    if (offscreenCheck) {
        if (!SelfTests::endsWithoutDisplay()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(SelfTests::noDisplayLine(qEnvironmentVariable("DISPLAY"))));
            return SelfTests::noDisplayStatus;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The program an installed update restarts into must look for the display again.
    if (offscreenCheck) {
        if (toolkitPlatform.isEmpty())
            qunsetenv("QT_QPA_PLATFORM");
        else
            qputenv("QT_QPA_PLATFORM", toolkitPlatform);
    }
    QApplication::setApplicationName(QStringLiteral("Quorvant"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVANT_VERSION));
    // Closing the last window (settings, the welcome guide) leaves the program in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    // The end of the session (SIGTERM at logout) quits like the tray's Quit.
    const QuitSignals quitSignals;

    // A copy started by a restart waits here until the old one has quit.
    Relaunch::waitIfRelaunched(Clock::system());

    // One instance per data folder: a later start hands its files to the running one and ends. A
    // developer run that ends by itself (a check, the screen snapshots) works beside it.
    const QStringList files = HandedFiles::fileArguments(QApplication::arguments());
    SingleInstance instance;
    const bool developerRun = SelfTests::stopsLaunch() || snapshotRun;
    if (!developerRun && !instance.claim()) {
        // Ends before the data folder is read or written: it is the running instance's, or no
        // lock guards it.
        if (!instance.problem().isEmpty()) {
            std::fprintf(stderr, "%s\n", qUtf8Printable(instance.problem()));
            return 1;
        }
        return instance.handOver(files) ? 0 : 1;
    }

    const Translations translations;
    // A developer run draws windows before any tray icon; a user's launch sets the look right
    // after the icon shows, which no window comes before.
    if (developerRun)
        Appearance::apply(app);

    // Kept for the life of the process, like the display connections and the worker thread
    // they hold: nothing of them may run after the toolkit has gone at exit.
    static Platform* const platform = (snapshotRun ? Snapshots::platform() : Platform::native()).release();
    static Application* const application = new Application(*platform);
    AppDelegate& delegate = application->delegate();
    HandedFiles& handed = application->handedFiles();
    QObject::connect(&instance, &SingleInstance::filesReceived, &handed, &HandedFiles::open);
    QTimer::singleShot(0, &delegate, [&delegate, &handed, files] {
        delegate.applicationDidFinishLaunching();
        // After the rest of the launch, which follows the icon in a later turn.
        QTimer::singleShot(0, &handed, [&handed, files] { handed.open(files); });
    });
    return QApplication::exec();
}
