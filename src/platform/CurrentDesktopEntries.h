#pragma once

#include "platform/DesktopEntries.h"

#include <QStringList>

#include <memory>
#include <mutex>

// The installed desktop entries as last read from a fixed list of data folders. A new reading
// replaces the whole list at once; a reader takes the list that is current when it asks and
// keeps it for the rest of its work, so one answer never mixes two readings. Any thread.
class CurrentDesktopEntries {
public:
    // The folders are read at the first get(), on the thread that asks.
    explicit CurrentDesktopEntries(QStringList dataDirs);

    CurrentDesktopEntries(const CurrentDesktopEntries&) = delete;
    CurrentDesktopEntries& operator=(const CurrentDesktopEntries&) = delete;

    const QStringList& dataDirs() const { return m_dataDirs; }

    std::shared_ptr<const DesktopEntries> get() const;
    void replace(std::shared_ptr<const DesktopEntries> entries);

private:
    const QStringList m_dataDirs;
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<const DesktopEntries> m_entries;
};
