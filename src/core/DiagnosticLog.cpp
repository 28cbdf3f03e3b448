#include "core/DiagnosticLog.h"

#include "platform/Clock.h"
#include "platform/StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <utility>

DiagnosticLog::DiagnosticLog(QString folderPath, Clock& clock)
    : m_folderPath(std::move(folderPath))
    , m_clock(clock)
{
}

QString DiagnosticLog::filePath() const
{
    return m_folderPath + QStringLiteral("/hotkeys.log");
}

void DiagnosticLog::append(const QString& message)
{
    // One call at a time, from the size check to the end of the write: a deletion or an
    // append of one call never lands in the middle of another's.
    std::lock_guard lock(m_mutex);

    QDir().mkpath(m_folderPath);

    const QString path = filePath();
    const QFileInfo info(path);
    if (info.isFile() && info.size() > sizeLimit)
        QFile::remove(path);

    const QString date = m_clock.now().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QByteArray line = (date + QStringLiteral(" +0000 ") + message + QLatin1Char('\n')).toUtf8();

    std::optional<StoredFile::Error> error = StoredFile::append(path, line);
    if (error && error->failure == StoredFile::Failure::missing) {
        // No file yet: the line becomes the whole file.
        if (const std::optional<QString> failed = StoredFile::replace(path, line))
            error->reason = *failed;
        else
            error.reset();
    }
    if (error && !std::exchange(m_lossTold, true))
        qWarning("%s: lines are not written: %s", qPrintable(path), qPrintable(error->reason));
}
