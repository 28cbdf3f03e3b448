/*
 * Quits applications and changes the desktop picture on behalf of a mode. The quitting side talks
 * to the desktop directly on the calling thread. The picture side posts each change to the picture
 * queue, where one shared PictureSwitch carries it out; its record, its log lines and the end of
 * the change come back as tasks on the main queue. Those tasks hold a weak pointer to m_alive and
 * touch this object only while it can still be locked.
 */
#include "modes/Focus.h"

#include "modes/PictureSwitch.h"
#include "platform/AppAliases.h"
#include "platform/Desktop.h"
#include "platform/DesktopPicture.h"
#include "platform/Preferences.h"
#include "platform/WorkQueues.h"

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
    // A folder fails isFile(), while a link to an existing file passes.
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && info.isFile();
}

} // namespace

Focus::Focus(Desktop& desktop, DesktopPicture& picture, Preferences& preferences, WorkQueues& queues,
             DesktopPicture::Log log)
    : m_desktop(desktop)
    , m_picture(picture)
    , m_preferences(preferences)
    , m_queues(queues)
    , m_log(std::move(log))
{
    // m_alive has its initial value before this body runs, so the logger can already take a weak
    // pointer to it.
    m_picture.setLog(mainThreadLog());
}

Focus::~Focus()
{
    // Without a picture change there is no PictureSwitch, and the preferences stay as they are.
    // The write is made directly, because updates still waiting on the main queue do nothing once
    // m_alive is gone.
    if (m_pictures)
        m_pictures->remembered().write(m_preferences);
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
        // Arranging wins over quitting: with windows of A and a quit list of A and B, only B is
        // asked to quit.
        if (arranged.contains(app.bundleID))
            continue;
        // The loop goes on after a match, since several running entries can share one identity.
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
        // closeApps() compares identities, so an empty one on the quit list would match all
        // running entries without an identity.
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
    // Qt's screens are the main thread's to read.
    const ScreenList screens = m_desktop.screens();
    // The file is checked at the time of the call; no path, an empty one, a folder or a missing
    // file all lead to putBack().
    const std::optional<QString> shown = path && existingFile(*path) ? path : std::nullopt;
    ++m_pending;
    const std::weak_ptr<char> alive = m_alive;
    // pictures() is called here, on the main thread, because its first call reads the preferences.
    // The task gets its own share of the PictureSwitch and its own reference to the queues, so it
    // needs neither through this object.
    m_queues.post(WorkQueues::Queue::picture, [this, alive, &queues = m_queues, work = pictures(), shown, screens] {
        if (shown)
            work->show(*shown, screens);
        else
            work->putBack(screens);
        // The count is lowered on the main thread, where it was raised, so it needs no lock.
        queues.post(WorkQueues::Queue::main, [this, alive] {
            if (alive.lock())
                --m_pending;
        });
    });
}

std::shared_ptr<PictureSwitch> Focus::pictures()
{
    if (!m_pictures) {
        const std::weak_ptr<char> alive = m_alive;
        m_pictures = std::make_shared<PictureSwitch>(
            m_picture, RememberedPictures::read(m_preferences),
            [this, alive, &queues = m_queues](const RememberedPictures& remembered) {
                // Called on the picture queue, so a copy of the record travels to the main thread,
                // where the preferences are written.
                queues.post(WorkQueues::Queue::main, [this, alive, remembered] {
                    if (alive.lock())
                        remembered.write(m_preferences);
                });
            },
            mainThreadLog());
    }
    return m_pictures;
}

DesktopPicture::Log Focus::mainThreadLog()
{
    // The picture tells from its own queue; the log is the main thread's.
    return [this, alive = std::weak_ptr<char>(m_alive), &queues = m_queues](const QString& line) {
        queues.post(WorkQueues::Queue::main, [this, alive, line] {
            // The lock is tested first, as m_log may be read only while the object exists; without
            // a log function the line is dropped.
            if (alive.lock() && m_log)
                m_log(line);
        });
    };
}
