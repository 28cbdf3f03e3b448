#include "platform/DesktopPicture.h"

#include "platform/GnomeDesktopPicture.h"
#include "platform/ProcessCommandRunner.h"
#include "platform/XfceDesktopPicture.h"
#include "platform/x11/X11DesktopPicture.h"

#include <memory>

namespace {

// Desktops that draw their background from org.gnome.desktop.background.
bool gnomeFamilySession(const QStringList& desktops)
{
    static const QStringList family = {QStringLiteral("GNOME"), QStringLiteral("Unity"), QStringLiteral("Budgie"),
                                       QStringLiteral("Pantheon"), QStringLiteral("ubuntu"),
                                       QStringLiteral("GNOME-Flashback"), QStringLiteral("GNOME-Classic")};
    for (const QString& desktop : desktops) {
        if (family.contains(desktop, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::unique_ptr<DesktopPicture> choose(CommandRunner& runner)
{
    // The schema is often installed on desktops that ignore it, so the session decides first.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (gnomeFamilySession(desktops) && GnomeDesktopPicture::available(runner))
        return std::make_unique<GnomeDesktopPicture>(runner);
    if (desktops.contains(QStringLiteral("XFCE"), Qt::CaseInsensitive) && XfceDesktopPicture::available(runner))
        return std::make_unique<XfceDesktopPicture>(runner);
    return std::make_unique<X11DesktopPicture>(QByteArray());
}

} // namespace

DesktopPicture& DesktopPicture::shared()
{
    static ProcessCommandRunner runner;
    static const std::unique_ptr<DesktopPicture> picture = choose(runner);
    return *picture;
}
