#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>

class CurrentDesktopEntries;
class WorkQueues;

// Keeps the installed desktop entries current while the program runs, so applications
// installed or removed meanwhile are found, launched and recognised by their windows.
//
// Follows every "applications" folder of the entries' data folders, with its sub-folders; a
// data folder without one yet is followed through its nearest existing parent, so a folder
// created later (~/.local/share/applications on a fresh account) is seen too. The first change
// starts a short wait that gathers the rest of a burst (a package manager writes many files),
// then the folders are read again on the engine queue and the new list replaces the current
// one on the main queue, between two tasks of the main thread rather than in the middle of
// one. Files rewritten in place without a rename are seen at the next change of their folder.
//
// Main thread.
class DesktopEntriesWatcher final : public QObject {
    Q_OBJECT
public:
    // The wait from the first change of a burst to the new reading.
    static constexpr std::chrono::milliseconds settleTime{400};

    DesktopEntriesWatcher(std::shared_ptr<CurrentDesktopEntries> entries, WorkQueues& queues,
                          QObject* parent = nullptr);

private:
    // Follows the folders as they are now; true when the set of "applications" folders (and
    // their sub-folders) differs from the one followed before.
    bool follow();
    void changed(const QString& folder);
    void settle();
    void rescan();

    std::shared_ptr<CurrentDesktopEntries> m_entries;
    WorkQueues& m_queues;
    QFileSystemWatcher m_watcher;
    QSet<QString> m_applicationFolders;
    bool m_settling = false;
    bool m_entriesChanged = false;
};
