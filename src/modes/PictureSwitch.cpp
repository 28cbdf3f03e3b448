#include "modes/PictureSwitch.h"

#include <QFileInfo>

namespace {

// What was remembered and can be put back: a setting, no picture at all, or a file still there.
bool restorable(const OwnPicture& own)
{
    if (own.form == OwnPicture::Form::setting || own.text.isEmpty())
        return true;
    const QFileInfo info(own.text);
    return info.exists() && info.isFile();
}

} // namespace

PictureSwitch::PictureSwitch(DesktopPicture& picture, RememberedPictures remembered, Publish publish,
                             DesktopPicture::Log log)
    : m_picture(picture)
    , m_remembered(std::move(remembered))
    , m_publish(std::move(publish))
    , m_log(std::move(log))
{
}

void PictureSwitch::show(const QString& path, const ScreenList& screens)
{
    if (screens.isEmpty())
        return;
    m_picture.prepareChange();
    const QString place = m_picture.place();
    if (!m_remembered.places.contains(place) && !m_remembered.places.contains(QString()))
        remember(place, screens);
    // Known as the program's before it is set: a desktop that takes it only later (its tool
    // did not answer in time) shows it all the same.
    const QString absolute = DesktopPicture::absolute(path);
    if (m_remembered.programsPicture != absolute) {
        m_remembered.programsPicture = absolute;
        m_publish(m_remembered);
    }
    for (int screen = 0; screen < screens.screens.size(); ++screen)
        showOn(screen, path); // a refusal is logged by the backend
}

void PictureSwitch::remember(const QString& place, const ScreenList& screens)
{
    const int main = screens.mainIndex >= 0 ? screens.mainIndex : 0;
    const std::optional<OwnPicture> mainOwn = ownOf(main);
    if (!mainOwn)
        return;
    OwnPictures own{*mainOwn, {}, {}};
    for (int screen = 0; screen < screens.screens.size(); ++screen) {
        const QString monitor = m_picture.monitor(screen);
        if (monitor.isEmpty() || own.monitors.contains(monitor))
            continue;
        const std::optional<OwnPicture> shown = screen == main ? mainOwn : ownOf(screen);
        if (shown)
            own.monitors.insert(monitor, *shown);
    }
    const std::optional<QString> dark = m_picture.darkPicture();
    if (dark && !isProgramsPicture(*dark))
        own.dark = dark;
    m_remembered.places.insert(place, own);
    m_publish(m_remembered);
}

std::optional<OwnPicture> PictureSwitch::ownOf(int screen)
{
    if (const std::optional<QString> shown = m_picture.picture(screen)) {
        if (isProgramsPicture(*shown))
            return std::nullopt;
        return OwnPicture{OwnPicture::Form::picture, *shown};
    }
    if (const std::optional<QString> setting = m_picture.setting(screen))
        return OwnPicture{OwnPicture::Form::setting, *setting};
    return std::nullopt;
}

bool PictureSwitch::isProgramsPicture(const QString& path) const
{
    return m_remembered.programsPicture && !path.isEmpty()
        && DesktopPicture::samePicture(path, *m_remembered.programsPicture);
}

void PictureSwitch::putBack(const ScreenList& screens)
{
    if (m_remembered.places.isEmpty() || screens.isEmpty())
        return;
    m_picture.prepareChange();
    const QString place = m_picture.place();
    QStringList here{place};
    if (!place.isEmpty())
        here.append(QString()); // what an earlier version saved goes back wherever pictures go
    for (const QString& key : here) {
        const auto found = m_remembered.places.constFind(key);
        if (found == m_remembered.places.cend())
            continue;
        // A picture that went to the root window instead did not go back where it was read.
        if (!restore(*found, screens) || m_picture.place() != place) {
            if (m_log) {
                m_log(QStringLiteral("desktop picture: the pictures before the first mode picture did not all go back; "
                                     "the next switch to a mode without a picture tries again"));
            }
            continue;
        }
        m_remembered.places.remove(key);
        m_remembered.programsPicture.reset();
        m_publish(m_remembered);
    }
}

bool PictureSwitch::restore(const OwnPictures& own, const ScreenList& screens)
{
    // A screen whose monitor's own picture is unknown or gone gets the main screen's, as does
    // every screen of a desktop with one picture for all. Those go first: on a desktop that
    // cannot tell a screen apart, setting it sets every monitor.
    bool restored = true;
    QList<std::pair<int, OwnPicture>> monitors;
    const bool mainRestorable = restorable(own.main);
    for (int screen = 0; screen < screens.screens.size(); ++screen) {
        const auto found = own.monitors.constFind(m_picture.monitor(screen));
        if (found != own.monitors.cend() && restorable(*found))
            monitors.append({screen, *found});
        else if (mainRestorable)
            restored = put(screen, own.main) && restored;
    }
    for (const auto& [screen, picture] : monitors)
        restored = put(screen, picture) && restored;
    // Setting a screen's picture set the dark style's too.
    if (own.dark && restorable(OwnPicture{OwnPicture::Form::picture, *own.dark})) {
        const std::optional<QString> current = m_picture.darkPicture();
        if (!current || !DesktopPicture::samePicture(*current, *own.dark))
            restored = m_picture.setDarkPicture(DesktopPicture::absolute(*own.dark)) && restored;
    }
    return restored;
}

bool PictureSwitch::put(int screen, const OwnPicture& own)
{
    if (own.form == OwnPicture::Form::setting)
        return m_picture.restoreSetting(screen, own.text);
    return showOn(screen, own.text);
}

bool PictureSwitch::showOn(int screen, const QString& path)
{
    const std::optional<QString> current = m_picture.picture(screen);
    if (current && DesktopPicture::samePicture(*current, path))
        return true;
    return m_picture.setPicture(screen, DesktopPicture::absolute(path));
}
