/*
 * Queues the file lists the program is handed and imports them from the event loop, reporting the
 * outcome through callbacks. open() stores a list and schedules importPending(), which drains the
 * whole queue, so a list that arrives while an alert is still open is picked up by the loop
 * already running. m_importing marks that loop and is cleared once the queue is empty.
 */
#include "shell/HandedFiles.h"

#include "core/Banner.h"
#include "core/Localized.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

HandedFiles::HandedFiles(Import steps)
    : m_import(std::move(steps))
{
}

void HandedFiles::open(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    m_pending.push_back(paths);
    // The caller (the hand-over from a later start, say) is answered before any file is read.
    QTimer::singleShot(0, this, [this] { importPending(); });
}

void HandedFiles::importPending()
{
    // A timer that fires inside an alert's event loop ends here; one that fires after an earlier
    // turn emptied the queue finds nothing to do below.
    if (m_importing)
        return;
    m_importing = true;
    const Import& steps = m_import;
    while (!m_pending.empty()) {
        // The list is copied out and removed before any callback runs, because a nested open() may
        // append to the queue meanwhile.
        const QStringList paths = m_pending.front();
        m_pending.pop_front();
        QStringList failed;
        for (const QString& path : paths) {
            if (QFileInfo(path).suffix().toLower() != QLatin1String("quorvant"))
                continue;
            // A result of 0 is still a success: only an optional without a value puts the file
            // among the failures.
            const std::optional<int> added = steps.importFile ? steps.importFile(path) : std::nullopt;
            if (!added) {
                failed.append(QFileInfo(path).fileName());
                continue;
            }
            const std::optional<QString> unsaved = steps.unsavedFile ? steps.unsavedFile() : std::nullopt;
            if (unsaved) {
                if (steps.failureBanner) {
                    const Banner::Text notSaved = Banner::saveFailed(*unsaved);
                    steps.failureBanner(notSaved.title, notSaved.subtitle);
                }
            } else if (steps.banner) {
                steps.banner(localized(QStringLiteral("%d modes imported"), qint64(*added)),
                             steps.importedNote ? steps.importedNote()
                                                : localized(QStringLiteral("Find them in Settings → Modes.")));
            }
            if (steps.openSettings)
                steps.openSettings(SettingsTab::modes);
        }
        if (failed.isEmpty() || !steps.alert)
            continue;
        const QString advice = localized(QStringLiteral("Choose a .quorvant file exported from Quorvant."));
        if (failed.size() == 1) {
            steps.alert(localized(QStringLiteral("This file can't be imported.")), advice);
            continue;
        }
        // Seven failures give five names and then "and 2 more"; five give just the names.
        QStringList lines = failed.first(std::min(failed.size(), namesShown));
        if (failed.size() > namesShown)
            lines.append(localized(QStringLiteral("and %d more"), qint64(failed.size() - namesShown)));
        steps.alert(localized(QStringLiteral("These files can't be imported.")),
                    advice + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
    }
    m_importing = false;
}

QStringList HandedFiles::fileArguments(const QStringList& arguments)
{
    QStringList files;
    // Starts at 1 because entry 0 is the program's name: [quorvant, -x, a.quorvant] gives
    // [a.quorvant].
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        if (!arguments.at(at).startsWith(QLatin1Char('-')))
            files.append(arguments.at(at));
    }
    return files;
}
