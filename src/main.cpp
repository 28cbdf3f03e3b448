// Until the tray program exists, `quorvant` starts the platform layer and prints the
// desktop as Quorvant captures it: screens, applications and their windows.

#include "modes/Displays.h"
#include "modes/WindowService.h"
#include "platform/Desktop.h"
#include "shell/Translations.h"

#include <QApplication>
#include <QTextStream>

namespace {

QString rectText(const QRectF& r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvant"));
    const Translations translations;

    QTextStream out(stdout);
    Desktop& desktop = Desktop::shared();
    out << "Quorvant " << QUORVANT_VERSION << " on " << qEnvironmentVariable("DISPLAY") << "\n";
    out << "Window manager speaks EWMH (windows can be arranged): " << (desktop.trusted() ? "yes" : "no") << "\n";

    const ScreenList screens = desktop.screens();
    out << "Display set " << Displays::signature(screens) << "\n";
    for (const ScreenInfo& screen : screens.screens)
        out << "  screen " << rectText(screen.frame) << ", usable " << rectText(screen.visibleFrame) << "\n";

    const WindowService& windows = WindowService::shared();
    const QList<WindowService::VisibleApp> apps = windows.visibleApps();
    out << apps.size() << " applications\n";
    for (const WindowService::VisibleApp& visible : apps) {
        out << "  " << visible.name << " (" << visible.bundleID << ", pid " << visible.pid << ")\n";
        for (const WindowSnapshot& window : windows.capture({visible}))
            out << "    #" << window.index << " \"" << window.title << "\" " << rectText(window.frame()) << "\n";
    }
    return 0;
}
