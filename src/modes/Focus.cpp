#include "modes/Focus.h"

#include "platform/AppAliases.h"
#include "platform/Desktop.h"
#include "platform/DesktopPicture.h"
#include "platform/Preferences.h"

#include <QCollator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// This program's own identity (its desktop entry). Its windows are not listed as running
// applications anyway; this keeps it out should that ever change.
const QString ownIdentity = QStringLiteral("quorvant");
// The system file manager is never offered for quitting; the alias table maps this identity to
// the desktops' file managers.
const QString fileManager = QStringLiteral("com.apple.finder");

bool existingFile(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

// A saved picture that can be put back: no picture at all, or a file still there.
bool restorable(const QString& path)
{
    return path.isEmpty() || existingFile(path);
}

} // namespace

Focus::Focus(Desktop& desktop, DesktopPicture& picture, Preferences& preferences)
    : m_desktop(desktop)
    , m_picture(picture)
    , m_preferences(preferences)
{
}

void Focus::closeApps(const Mode& mode)
{
    QSet<QString> arranged;
    for (const WindowSnapshot& window : mode.windows)
        arranged.insert(window.bundleID);
    const QList<AppRef> quit = mode.quitApps.value_or(QList<AppRef>{});
    if (quit.isEmpty())
        return;
    const QList<RunningApp> running = m_desktop.runningApps();
    for (const AppRef& app : quit) {
        if (arranged.contains(app.bundleID))
            continue;
        for (const RunningApp& candidate : running) {
            if (candidate.bundleID() == app.bundleID)
                m_desktop.terminate(candidate.handle);
        }
    }
}

QList<AppRef> Focus::closableApps(const Mode& mode)
{
    QSet<QString> excluded;
    for (const WindowSnapshot& window : mode.windows)
        excluded.insert(window.bundleID);
    for (const AppRef& app : mode.quitApps.value_or(QList<AppRef>{}))
        excluded.insert(app.bundleID);

    QList<AppRef> apps;
    for (const RunningApp& app : m_desktop.runningApps()) {
        const QString& id = app.bundleID();
        if (id.isEmpty() || id.compare(ownIdentity, Qt::CaseInsensitive) == 0 || AppAliases::matches(fileManager, id))
            continue;
        if (excluded.contains(id))
            continue;
        apps.append(AppRef{id, app.name.isEmpty() ? id : app.name});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(),
                     [&](const AppRef& a, const AppRef& b) { return collator.compare(a.name, b.name) < 0; });
    return apps;
}

void Focus::setWallpaper(const std::optional<QString>& path)
{
    if (path && existingFile(*path)) {
        m_picture.prepareChange();
        if (!m_preferences.text(savedPictureKey))
            saveOwnPictures();
        apply(*path);
        return;
    }
    const std::optional<QString> saved = m_preferences.text(savedPictureKey);
    const QMap<QString, QString> savedMonitors =
        PreferenceKeys::monitorWallpapersBeforeQuorvant.read(m_preferences).value_or(QMap<QString, QString>{});
    const std::optional<QString> savedDark = m_preferences.text(savedDarkPictureKey);
    for (const QString& key : {savedMonitorPicturesKey, savedDarkPictureKey}) {
        if (m_preferences.contains(key))
            m_preferences.remove(key);
    }
    if (!saved)
        return;
    m_preferences.remove(savedPictureKey);
    m_picture.prepareChange();
    restoreOwnPictures(*saved, savedMonitors, savedDark);
}

void Focus::saveOwnPictures()
{
    const ScreenList screens = m_desktop.screens();
    if (screens.isEmpty())
        return;
    const int main = screens.mainIndex >= 0 ? screens.mainIndex : 0;
    const std::optional<QString> mainPicture = m_picture.picture(main);
    if (!mainPicture)
        return;
    QMap<QString, QString> monitorPictures;
    for (int screen = 0; screen < screens.screens.size(); ++screen) {
        const QString monitor = m_picture.monitor(screen);
        if (monitor.isEmpty() || monitorPictures.contains(monitor))
            continue;
        const std::optional<QString> own = screen == main ? mainPicture : m_picture.picture(screen);
        if (own)
            monitorPictures.insert(monitor, *own);
    }
    const std::optional<QString> dark = m_picture.darkPicture();
    if (!monitorPictures.isEmpty())
        PreferenceKeys::monitorWallpapersBeforeQuorvant.write(m_preferences, monitorPictures);
    else if (m_preferences.contains(savedMonitorPicturesKey))
        m_preferences.remove(savedMonitorPicturesKey);
    if (dark)
        m_preferences.setText(savedDarkPictureKey, *dark);
    else if (m_preferences.contains(savedDarkPictureKey))
        m_preferences.remove(savedDarkPictureKey);
    // The main screen's picture goes last: it marks the saved pictures as in force.
    m_preferences.setText(savedPictureKey, *mainPicture);
}

void Focus::restoreOwnPictures(const QString& mainPicture, const QMap<QString, QString>& monitorPictures,
                               const std::optional<QString>& darkPicture)
{
    // A screen whose monitor's own picture is unknown or gone gets the main screen's, as does
    // every screen of a desktop with one picture for all. Those go first: on a desktop that
    // cannot tell a screen apart, setting it sets every monitor.
    const int count = static_cast<int>(m_desktop.screens().screens.size());
    QList<std::pair<int, QString>> own;
    const bool mainRestorable = restorable(mainPicture);
    for (int screen = 0; screen < count; ++screen) {
        const auto found = monitorPictures.constFind(m_picture.monitor(screen));
        if (found != monitorPictures.cend() && restorable(*found))
            own.append({screen, *found});
        else if (mainRestorable)
            show(screen, mainPicture);
    }
    for (const auto& [screen, picture] : own)
        show(screen, picture);
    // Setting a screen's picture set the dark style's too.
    if (darkPicture && restorable(*darkPicture)) {
        const std::optional<QString> current = m_picture.darkPicture();
        if (!current || !DesktopPicture::samePicture(*current, *darkPicture))
            m_picture.setDarkPicture(DesktopPicture::absolute(*darkPicture));
    }
}

void Focus::apply(const QString& path)
{
    const int count = static_cast<int>(m_desktop.screens().screens.size());
    for (int screen = 0; screen < count; ++screen)
        show(screen, path);
}

void Focus::show(int screen, const QString& path)
{
    const std::optional<QString> current = m_picture.picture(screen);
    if (current && DesktopPicture::samePicture(*current, path))
        return;
    m_picture.setPicture(screen, DesktopPicture::absolute(path)); // a refusal is not reported
}
