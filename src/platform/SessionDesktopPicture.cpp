/*
 * Sends each call to the running desktop's own picture or, without one, to the X root window. The
 * choice is made at the first use or by prepareChange() and then kept. Setting a picture counts as
 * done only when reading it back shows the same one; if the desktop fails that test, the root
 * window takes over until the next prepareChange().
 */
#include "platform/SessionDesktopPicture.h"

namespace {

const QString rootWindowPlace = QStringLiteral("the X root window");

bool shows(const std::optional<QString>& shown, const QString& path)
{
    return shown && DesktopPicture::samePicture(*shown, path);
}

QString described(const QString& path)
{
    return path.isEmpty() ? QStringLiteral("no picture") : path;
}

} // namespace

SessionDesktopPicture::SessionDesktopPicture(QStringList desktops, CommandRunner& runner,
                                             std::unique_ptr<DesktopPicture> rootWindow, OwnPictureScreens screens)
    : m_desktops(std::move(desktops))
    , m_desktopName(ownPictureDesktop(m_desktops))
    , m_runner(runner)
    , m_rootWindow(std::move(rootWindow))
    , m_screens(std::move(screens))
{
}

// Decides anew, which replaces m_own: a reference obtained from current() earlier must not be used
// afterwards. Clearing m_rootWindowTold lets the fallback be logged once more for this decision.
void SessionDesktopPicture::prepareChange()
{
    m_own = desktopsOwnPicture(m_desktops, m_runner, m_screens);
    m_decided = true;
    m_rootWindowTold = false;
}

void SessionDesktopPicture::setLog(Log log)
{
    m_log = std::move(log);
}

DesktopPicture& SessionDesktopPicture::current()
{
    if (!m_decided)
        prepareChange();
    return m_own ? *m_own : *m_rootWindow;
}

QString SessionDesktopPicture::monitor(int screen)
{
    return current().monitor(screen);
}

std::optional<QString> SessionDesktopPicture::picture(int screen)
{
    return current().picture(screen);
}

bool SessionDesktopPicture::setPicture(int screen, const QString& path)
{
    DesktopPicture& picture = current();
    if (&picture == m_rootWindow.get())
        return setOnRootWindow(screen, path);
    // A desktop may report success without showing the picture, so the result is read back as
    // well.
    if (picture.setPicture(screen, path) && shows(picture.picture(screen), path))
        return true;
    log(QStringLiteral("desktop picture: %1 did not take %2; it goes to the X root window").arg(m_desktopName, described(path)));
    // Set before setOnRootWindow() runs, which would otherwise log a second line saying that the
    // desktop does not answer.
    m_rootWindowTold = true;
    // Destroys the object `picture` refers to, so it must not be used below this line. From here
    // on, current() gives the root window.
    m_own.reset();
    return setOnRootWindow(screen, path);
}

bool SessionDesktopPicture::setOnRootWindow(int screen, const QString& path)
{
    // An empty name means no desktop with a picture of its own is known, so using the root window
    // is expected and not worth a line.
    if (!m_desktopName.isEmpty() && !m_rootWindowTold) {
        log(QStringLiteral("desktop picture: %1 does not answer; %2 goes to the X root window")
                .arg(m_desktopName, described(path)));
        m_rootWindowTold = true;
    }
    if (m_rootWindow->setPicture(screen, path) && shows(m_rootWindow->picture(screen), path))
        return true;
    log(QStringLiteral("desktop picture: the X root window did not take %1").arg(described(path)));
    return false;
}

std::optional<QString> SessionDesktopPicture::darkPicture()
{
    return current().darkPicture();
}

bool SessionDesktopPicture::setDarkPicture(const QString& path)
{
    DesktopPicture& picture = current();
    if (&picture == m_rootWindow.get())
        return false; // one picture for every style
    // A failure here leaves m_own in place, as the root window has no dark picture to fall back
    // on.
    if (picture.setDarkPicture(path) && shows(picture.darkPicture(), path))
        return true;
    log(QStringLiteral("desktop picture: %1 did not take %2 for its dark style").arg(m_desktopName, described(path)));
    return false;
}

QString SessionDesktopPicture::place()
{
    return &current() == m_rootWindow.get() ? rootWindowPlace : m_desktopName;
}

std::optional<QString> SessionDesktopPicture::setting(int screen)
{
    return current().setting(screen);
}

// There is no fallback to the root window: a setting has meaning only to the desktop that gave it.
bool SessionDesktopPicture::restoreSetting(int screen, const QString& setting)
{
    if (current().restoreSetting(screen, setting))
        return true;
    log(QStringLiteral("desktop picture: %1 did not take back its own setting %2").arg(place(), setting));
    return false;
}

void SessionDesktopPicture::log(const QString& line) const
{
    if (m_log)
        m_log(line);
}
