#include "core/DiagnosticLog.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    if (info.exists() && info.size() > sizeLimit)
        QFile::remove(path);

    const QString date = m_clock.now().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QByteArray line = (date + QStringLiteral(" +0000 ") + message + QLatin1Char('\n')).toUtf8();

    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly)) {
        file.write(line);
        file.close();
        return;
    }
    // No file yet (or it cannot be opened): the line becomes the whole file.
    QSaveFile fresh(path);
    if (fresh.open(QIODevice::WriteOnly)) {
        fresh.write(line);
        fresh.commit();
    }
}
