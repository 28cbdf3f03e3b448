/*
 * Supplies the batch operations a desktop inherits when it has nothing quicker, each built from
 * the one-window calls. Listing runs from windowsOfEach through standardWindowsOfEach to
 * sendListedReads, which splits the reads into two sets to be taken separately. Results are
 * matched to requests by position alone, so every step keeps the order and length of its input.
 */
#include "platform/Desktop.h"

std::optional<QString> Desktop::WorkspacePlace::name() const
{
    // An empty name names nothing: the workspace is known by its number.
    if (workspace < 0 || workspace >= names.size() || names.at(workspace).isEmpty())
        return std::nullopt;
    return names.at(workspace);
}

QList<Desktop::WindowReading> Desktop::readWindows(const QList<WindowId>& windows, int parts)
{
    QList<WindowRead> reads;
    reads.reserve(windows.size());
    for (WindowId window : windows)
        reads.append(WindowRead{window, parts});
    return readWindows(reads);
}

QList<Desktop::WindowReading> Desktop::readWindows(const QList<WindowRead>& reads)
{
    QList<WindowReading> readings;
    readings.reserve(reads.size());
    for (const auto& [window, parts] : reads) {
        WindowReading reading;
        // The parts are bit flags: 5 asks for standard and frame, and the other fields stay empty.
        // movePart has no branch here, so moveBasis stays null.
        if (parts & standardPart)
            reading.standard = isStandard(window);
        if (parts & minimizedPart)
            reading.minimized = isMinimized(window);
        if (parts & framePart)
            reading.frame = frame(window);
        if (parts & titlePart)
            reading.title = title(window);
        if (parts & workspacePart)
            reading.workspace = workspace(window);
        // Appended even when nothing could be read, so that reading i belongs to read i.
        readings.append(reading);
    }
    return readings;
}

namespace {

// Reads when the answers are taken.
class ReadWhenTaken final : public Desktop::PendingReadings {
public:
    ReadWhenTaken(Desktop& desktop, const QList<Desktop::WindowRead>& reads)
        : m_desktop(desktop)
        , m_reads(reads)
    {
    }
    QList<Desktop::WindowReading> take() override { return m_desktop.readWindows(m_reads); }

private:
    Desktop& m_desktop;
    // Kept as a value because the caller's list may be gone by the time take() runs, while the
    // desktop is only referenced and must outlive this object.
    QList<Desktop::WindowRead> m_reads;
};

} // namespace

std::unique_ptr<Desktop::PendingReadings> Desktop::sendReads(const QList<WindowRead>& reads)
{
    return std::make_unique<ReadWhenTaken>(*this, reads);
}

QList<std::optional<QList<WindowId>>> Desktop::windowsOfEach(const QList<QList<AppHandle>>& groups)
{
    QList<std::optional<QList<WindowId>>> lists;
    lists.reserve(groups.size());
    for (const QList<AppHandle>& group : groups)
        lists.append(group.size() == 1 ? windows(group.first()) : pooledWindows(group));
    return lists;
}

QList<QList<WindowId>> Desktop::standardWindowsOfEach(const QList<QList<AppHandle>>& groups)
{
    const QList<std::optional<QList<WindowId>>> listed = windowsOfEach(groups);
    QList<WindowId> all;
    // A list that could not be read adds nothing here and is walked as empty again below, which
    // keeps the two passes in step.
    for (const std::optional<QList<WindowId>>& windows : listed)
        all.append(windows.value_or(QList<WindowId>{}));
    const QList<WindowReading> kinds = readWindows(all, standardPart);

    QList<QList<WindowId>> result;
    // Runs on across the groups: with groups of 2 and 3 windows, the second group's kinds are at 2
    // to 4.
    qsizetype next = 0;
    for (const std::optional<QList<WindowId>>& windows : listed) {
        QList<WindowId> standard;
        for (WindowId window : windows.value_or(QList<WindowId>{})) {
            // The index must advance for every window, standard or not, or later windows would get
            // their neighbours' kinds.
            if (kinds.at(next++).standard.value_or(false))
                standard.append(window);
        }
        result.append(standard);
    }
    return result;
}

Desktop::ListedReads Desktop::sendListedReads(const QList<QList<AppHandle>>& groups, const QList<int>& parts,
                                              qsizetype split)
{
    ListedReads listed;
    listed.windows = standardWindowsOfEach(groups);
    QList<WindowRead> first;
    QList<WindowRead> others;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        for (WindowId window : listed.windows.at(g))
            (g < split ? first : others).append(WindowRead{window, parts.at(g)});
    }
    listed.first = sendReads(first);
    listed.others = sendReads(others);
    return listed;
}

void Desktop::setFrames(const QList<std::pair<WindowId, QRectF>>& frames, const QList<WindowReading>& asRead)
{
    // Earlier readings only save work, and setFrame takes nothing but the window and its frame.
    Q_UNUSED(asRead);
    for (const auto& [window, frame] : frames)
        setFrame(window, frame);
}

void Desktop::setWorkspaces(const QList<std::pair<WindowId, qint64>>& workspaces)
{
    for (const auto& [window, workspace] : workspaces)
        setWorkspace(window, workspace);
}

void Desktop::unhideAll(const QList<AppHandle>& apps)
{
    for (const AppHandle& app : apps)
        unhide(app);
}
