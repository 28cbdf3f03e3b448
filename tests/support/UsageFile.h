#pragma once

// A time log's usage file with the given days, for tests that need a log with history.

#include "timelog/TimeLog.h"

#include <QString>

// Writes `days` to `path` as the time log stores them; false when the file cannot be written.
bool writeUsageFile(const QString& path, const TimeLog::Days& days);
