#include "support/UsageFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

bool writeUsageFile(const QString& path, const TimeLog::Days& days)
{
    QJsonObject top;
    for (auto day = days.begin(); day != days.end(); ++day) {
        QJsonObject modes;
        for (auto mode = day->begin(); mode != day->end(); ++mode)
            modes.insert(mode.key(), mode.value());
        top.insert(day.key(), modes);
    }
    QFile file(path);
    const QByteArray bytes = QJsonDocument(top).toJson(QJsonDocument::Compact);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}
