#include "platform/DesktopEntriesWatcher.h"

#include "platform/CurrentDesktopEntries.h"
#include "platform/WorkQueues.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>

namespace {

// The closest folder on the way up from `path` that exists; "/" at the latest.
QString nearestExisting(const QString& path)
{
    QString folder = QDir::cleanPath(path);
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

} // namespace

DesktopEntriesWatcher::DesktopEntriesWatcher(std::shared_ptr<CurrentDesktopEntries> entries, WorkQueues& queues,
                                             QObject* parent)
    : QObject(parent)
    , m_entries(std::move(entries))
    , m_queues(queues)
{
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DesktopEntriesWatcher::changed);
    follow();
}

bool DesktopEntriesWatcher::follow()
{
    QSet<QString> applications;
    QSet<QString> wanted;
    for (const QString& dataDir : m_entries->dataDirs()) {
        const QString folder = QDir::cleanPath(QDir(dataDir).filePath(QStringLiteral("applications")));
        if (!QFileInfo(folder).isDir()) {
            wanted.insert(nearestExisting(folder));
            continue;
        }
        applications.insert(folder);
        // The same walk as the reading's, so every folder an entry can come from is followed.
        QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            applications.insert(QDir::cleanPath(it.next()));
    }
    wanted.unite(applications);

    const QStringList followed = m_watcher.directories();
    QStringList gone;
    for (const QString& folder : followed) {
        if (!wanted.contains(folder))
            gone.append(folder);
    }
    QStringList added;
    for (const QString& folder : std::as_const(wanted)) {
        if (!followed.contains(folder))
            added.append(folder);
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    // A folder that cannot be followed (no permission, no watches left) is skipped; its
    // entries are still read whenever another folder changes.
    if (!added.isEmpty())
        m_watcher.addPaths(added);

    const bool foldersChanged = applications != m_applicationFolders;
    m_applicationFolders = std::move(applications);
    return foldersChanged;
}

void DesktopEntriesWatcher::changed(const QString& folder)
{
    if (m_applicationFolders.contains(folder))
        m_entriesChanged = true;
    if (m_settling)
        return;
    m_settling = true;
    QPointer<DesktopEntriesWatcher> self(this);
    m_queues.post(
        WorkQueues::Queue::main,
        [self] {
            if (self)
                self->settle();
        },
        settleTime);
}

void DesktopEntriesWatcher::settle()
{
    m_settling = false;
    // Following first: whatever changes after this point starts another burst, and whatever
    // changed before it is in the reading below.
    const bool foldersChanged = follow();
    if (!foldersChanged && !m_entriesChanged)
        return;
    m_entriesChanged = false;
    rescan();
}

void DesktopEntriesWatcher::rescan()
{
    // The engine queue runs one task at a time, so readings replace the list in the order
    // they were asked for.
    WorkQueues& queues = m_queues;
    std::weak_ptr<CurrentDesktopEntries> target = m_entries;
    m_queues.post(WorkQueues::Queue::engine, [&queues, target, dataDirs = m_entries->dataDirs()] {
        auto fresh = std::make_shared<const DesktopEntries>(dataDirs);
        queues.post(WorkQueues::Queue::main, [target, fresh = std::move(fresh)]() mutable {
            if (const auto entries = target.lock())
                entries->replace(std::move(fresh));
        });
    });
}
