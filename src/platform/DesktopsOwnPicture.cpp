/*
 * Picks the picture backend for a session by looking its desktop names up in one fixed table. A
 * row joins the session names it answers to, a display name and a function that makes the backend.
 * Both public functions use the same lookup, so the name and the backend come from the same row.
 * Asking for the name runs no command, while asking for the backend first probes the desktop's
 * tool and may therefore give nothing although the desktop has a name.
 */
#include "platform/DesktopsOwnPicture.h"

#include "platform/GSettingsDesktopPicture.h"
#include "platform/LxqtDesktopPicture.h"
#include "platform/PlasmaDesktopPicture.h"
#include "platform/XfceDesktopPicture.h"

#include <functional>

namespace {

struct OwnPictureDesktop {
    QStringList sessions; // as $XDG_CURRENT_DESKTOP names them
    QString name;
    // The backend when the desktop's tool answers now, else nothing.
    std::function<std::unique_ptr<DesktopPicture>(CommandRunner&, const OwnPictureScreens&)> backend;
};

// Shared by the three gsettings rows, which differ only in the setting they pass. The backend
// keeps a reference to the runner, so the runner must outlive it.
std::unique_ptr<DesktopPicture> gsettingsPicture(CommandRunner& runner, const GSettingsDesktopPicture::Setting& setting)
{
    if (!GSettingsDesktopPicture::available(runner, setting))
        return nullptr;
    return std::make_unique<GSettingsDesktopPicture>(runner, setting);
}

// Gives a backend that needs no screens the signature the table expects, so its row can name this
// function without a lambda.
template <typename Backend>
std::unique_ptr<DesktopPicture> ifAvailable(CommandRunner& runner, const OwnPictureScreens& /*screens*/)
{
    if (!Backend::available(runner))
        return nullptr;
    return std::make_unique<Backend>(runner);
}

const QList<OwnPictureDesktop>& ownPictureDesktops()
{
    // Built on the first call and never changed afterwards, so pointers to its rows stay valid
    // until the program ends.
    static const QList<OwnPictureDesktop> desktops = {
        // Desktops that draw their background from org.gnome.desktop.background.
        {{QStringLiteral("GNOME"), QStringLiteral("Unity"), QStringLiteral("Budgie"), QStringLiteral("Pantheon"),
          QStringLiteral("ubuntu"), QStringLiteral("GNOME-Flashback"), QStringLiteral("GNOME-Classic")},
         QStringLiteral("GNOME"),
         [](CommandRunner& runner, const OwnPictureScreens&) { return gsettingsPicture(runner, GSettingsDesktopPicture::gnome()); }},
        {{QStringLiteral("MATE")},
         QStringLiteral("MATE"),
         [](CommandRunner& runner, const OwnPictureScreens&) { return gsettingsPicture(runner, GSettingsDesktopPicture::mate()); }},
        {{QStringLiteral("X-Cinnamon")},
         QStringLiteral("Cinnamon"),
         [](CommandRunner& runner, const OwnPictureScreens&) {
             return gsettingsPicture(runner, GSettingsDesktopPicture::cinnamon());
         }},
        {{QStringLiteral("XFCE")},
         QStringLiteral("Xfce"),
         [](CommandRunner& runner, const OwnPictureScreens& screens) -> std::unique_ptr<DesktopPicture> {
             // The probe runs at each request and its answer is not kept, so a tool that starts
             // later is found by the next call.
             if (!XfceDesktopPicture::available(runner))
                 return nullptr;
             return std::make_unique<XfceDesktopPicture>(runner, screens.names);
         }},
        {{QStringLiteral("KDE")},
         QStringLiteral("KDE Plasma"),
         [](CommandRunner& runner, const OwnPictureScreens& screens) -> std::unique_ptr<DesktopPicture> {
             if (!PlasmaDesktopPicture::available(runner))
                 return nullptr;
             return std::make_unique<PlasmaDesktopPicture>(runner, screens.geometries);
         }},
        {{QStringLiteral("LXQt")}, QStringLiteral("LXQt"), ifAvailable<LxqtDesktopPicture>},
    };
    return desktops;
}

// The first of the desktops above that the session runs; nothing when it runs none of them.
const OwnPictureDesktop* sessionsDesktop(const QStringList& desktops)
{
    // The table's order decides, not the session's: for "X-Cinnamon" followed by "GNOME", the
    // GNOME row is tried against both names first and wins. Moving a row can thus change the
    // backend of a session that lists several desktops.
    for (const OwnPictureDesktop& candidate : ownPictureDesktops()) {
        for (const QString& desktop : desktops) {
            if (candidate.sessions.contains(desktop, Qt::CaseInsensitive))
                return &candidate;
        }
    }
    return nullptr;
}

} // namespace

QString ownPictureDesktop(const QStringList& desktops)
{
    const OwnPictureDesktop* desktop = sessionsDesktop(desktops);
    return desktop ? desktop->name : QString();
}

std::unique_ptr<DesktopPicture> desktopsOwnPicture(const QStringList& desktops, CommandRunner& runner,
                                                   const OwnPictureScreens& screens)
{
    const OwnPictureDesktop* desktop = sessionsDesktop(desktops);
    // Null covers both an unlisted desktop and a tool that does not answer; ownPictureDesktop()
    // tells the two apart.
    return desktop ? desktop->backend(runner, screens) : nullptr;
}
