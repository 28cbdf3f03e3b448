/*
 * Writes a short plain-text report on this run, so that a person can see which build ran and
 * whether it could read another application's windows. write() prepares the folder, then takes the
 * text from lines(), which combines the program facts given at construction with fresh answers
 * from the clock and the desktop. Those answers are not cached, so each write reflects the desktop
 * at that moment.
 */
#include "shell/DiagnosticsFile.h"

#include "platform/AppAliases.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/StoredFile.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The file manager is always running on a desktop session, which makes it the application
// whose windows are read as a test.
const QString fileManager = QStringLiteral("com.apple.finder");

} // namespace

DiagnosticsFile::DiagnosticsFile(QString folderPath, Clock& clock, Desktop& desktop, Program program)
    : m_folderPath(std::move(folderPath))
    , m_clock(clock)
    , m_desktop(desktop)
    , m_program(std::move(program))
{
}

DiagnosticsFile::Program DiagnosticsFile::thisProgram()
{
    return Program{QCoreApplication::applicationFilePath(), QStringLiteral(QUORVANT_VERSION),
                   QCoreApplication::applicationPid()};
}

QString DiagnosticsFile::filePath() const
{
    return m_folderPath + QStringLiteral("/diagnostics.txt");
}

QStringList DiagnosticsFile::lines() const
{
    // Asked once, so the trusted line and the ending of a failed test read can't contradict each
    // other.
    const bool trusted = m_desktop.trusted();
    // Converting to UTC is what makes the literal +0000 true: 09:15:42 in a zone one hour ahead is
    // written as 08:15:42 +0000.
    QStringList lines{
        QStringLiteral("time: ") + m_clock.now().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000"),
        QStringLiteral("program: ") + m_program.path,
        QStringLiteral("version: ") + m_program.version,
        QStringLiteral("pid: ") + QString::number(m_program.pid),
        QStringLiteral("trusted: ") + (trusted ? QStringLiteral("true") : QStringLiteral("false")),
    };
    if (const std::optional<QString> windowManager = m_desktop.windowManagerName())
        lines.append(QStringLiteral("window manager: ") + *windowManager);

    const QList<RunningApp> apps = m_desktop.runningApps();
    const auto manager = std::find_if(apps.begin(), apps.end(), [](const RunningApp& app) {
        return AppAliases::matches(fileManager, app.bundleID());
    });
    if (manager != apps.end()) {
        // Only success counts here: an empty window list still gives "ok", since the optional
        // holds a value.
        const bool read = m_desktop.windows(manager->handle).has_value();
        QString line = QStringLiteral("read file manager windows (%1): ").arg(manager->bundleID());
        if (read)
            line += QStringLiteral("ok");
        else
            line += trusted ? QStringLiteral("failed") : QStringLiteral("failed (not trusted)");
        lines.append(line);
    }
    return lines;
}

void DiagnosticsFile::write() const
{
    QDir().mkpath(m_folderPath);
    StoredFile::removeLeftovers(filePath());
    StoredFile::replace(filePath(), (lines().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}
