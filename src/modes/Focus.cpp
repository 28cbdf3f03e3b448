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
        if (!m_preferences.text(savedPictureKey)) {
            const ScreenList screens = m_desktop.screens();
            if (!screens.isEmpty()) {
                const int main = screens.mainIndex >= 0 ? screens.mainIndex : 0;
                if (const std::optional<QString> current = m_picture.picture(main); current && !current->isEmpty())
                    m_preferences.setText(savedPictureKey, *current);
            }
        }
        apply(*path);
        return;
    }
    const std::optional<QString> saved = m_preferences.text(savedPictureKey);
    if (!saved)
        return;
    m_preferences.remove(savedPictureKey);
    if (existingFile(*saved))
        apply(*saved);
}

void Focus::apply(const QString& path)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    const int count = static_cast<int>(m_desktop.screens().screens.size());
    for (int screen = 0; screen < count; ++screen) {
        const std::optional<QString> current = m_picture.picture(screen);
        if (current && QFileInfo(*current).absoluteFilePath() == target)
            continue;
        m_picture.setPicture(screen, target); // a refusal is not reported
    }
}
