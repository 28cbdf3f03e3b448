#pragma once

#include "platform/CommandRunner.h"

// CommandRunner on QProcess: the program is looked up in PATH and started with its arguments
// as they are. A program that outlives the time-out is killed and counts as not started.
class ProcessCommandRunner final : public CommandRunner {
public:
    Result run(const QString& program, const QStringList& arguments, int timeoutMs = 5000) override;
};
