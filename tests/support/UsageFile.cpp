/*
 * Turns the days into a JSON object keyed by day, each holding an object keyed by mode, and writes
 * it compactly through TestFiles.
 */
#include "support/UsageFile.h"

#include "support/TestFiles.h"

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
    return TestFiles::writeAll(path, QJsonDocument(top).toJson(QJsonDocument::Compact));
}
