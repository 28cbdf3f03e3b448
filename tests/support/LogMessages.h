#pragma once

#include <QStringList>

class DiagnosticLog;

// The messages in the log's file, in order, without their timestamps; empty when the file
// cannot be read.
QStringList logMessages(const DiagnosticLog& log);
