#include "platform/CurrentDesktopEntries.h"

CurrentDesktopEntries::CurrentDesktopEntries(QStringList dataDirs)
    : m_dataDirs(std::move(dataDirs))
{
}

std::shared_ptr<const DesktopEntries> CurrentDesktopEntries::get() const
{
    std::lock_guard lock(m_mutex);
    // Read at the first use, not when the program starts.
    if (!m_entries)
        m_entries = std::make_shared<const DesktopEntries>(m_dataDirs);
    return m_entries;
}

void CurrentDesktopEntries::replace(std::shared_ptr<const DesktopEntries> entries)
{
    if (!entries)
        return;
    std::shared_ptr<const DesktopEntries> previous;
    {
        std::lock_guard lock(m_mutex);
        previous = std::exchange(m_entries, std::move(entries));
    }
    // The old list, when no reader holds it any more, goes outside the lock.
}
