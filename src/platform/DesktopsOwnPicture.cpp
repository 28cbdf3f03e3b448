#include "platform/DesktopsOwnPicture.h"

#include "platform/GSettingsDesktopPicture.h"
#include "platform/LxqtDesktopPicture.h"
#include "platform/PlasmaDesktopPicture.h"
#include "platform/XfceDesktopPicture.h"

namespace {

bool anyOf(const QStringList& desktops, const QStringList& names)
{
    for (const QString& desktop : desktops) {
        if (names.contains(desktop, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::unique_ptr<DesktopPicture> gsettingsPicture(CommandRunner& runner, const GSettingsDesktopPicture::Setting& setting)
{
    if (!GSettingsDesktopPicture::available(runner, setting))
        return nullptr;
    return std::make_unique<GSettingsDesktopPicture>(runner, setting);
}

} // namespace

std::unique_ptr<DesktopPicture> desktopsOwnPicture(const QStringList& desktops, CommandRunner& runner)
{
    // Desktops that draw their background from org.gnome.desktop.background.
    static const QStringList gnomeFamily = {QStringLiteral("GNOME"), QStringLiteral("Unity"), QStringLiteral("Budgie"),
                                            QStringLiteral("Pantheon"), QStringLiteral("ubuntu"),
                                            QStringLiteral("GNOME-Flashback"), QStringLiteral("GNOME-Classic")};
    if (anyOf(desktops, gnomeFamily))
        return gsettingsPicture(runner, GSettingsDesktopPicture::gnome());
    if (anyOf(desktops, {QStringLiteral("MATE")}))
        return gsettingsPicture(runner, GSettingsDesktopPicture::mate());
    if (anyOf(desktops, {QStringLiteral("X-Cinnamon")}))
        return gsettingsPicture(runner, GSettingsDesktopPicture::cinnamon());
    if (anyOf(desktops, {QStringLiteral("XFCE")}) && XfceDesktopPicture::available(runner))
        return std::make_unique<XfceDesktopPicture>(runner);
    if (anyOf(desktops, {QStringLiteral("KDE")}) && PlasmaDesktopPicture::available(runner))
        return std::make_unique<PlasmaDesktopPicture>(runner);
    if (anyOf(desktops, {QStringLiteral("LXQt")}) && LxqtDesktopPicture::available(runner))
        return std::make_unique<LxqtDesktopPicture>(runner);
    return nullptr;
}
