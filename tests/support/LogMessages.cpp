/*
 * Reads the whole log file and keeps each line from its fourth space-separated field on, so spaces
 * inside a message survive; empty lines are dropped.
 */
#include "support/LogMessages.h"

#include "core/DiagnosticLog.h"

#include <QFile>

QStringList logMessages(const DiagnosticLog& log)
{
    QFile file(log.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList messages;
    // A line is "<date> <time> <zone> <message>".
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        messages.append(line.section(QLatin1Char(' '), 3));
    return messages;
}
