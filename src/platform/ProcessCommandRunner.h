#pragma once

#include "platform/CommandRunner.h"

#include <QProcessEnvironment>

#include <optional>

// CommandRunner on QProcess: the program is looked up in PATH and started with its arguments
// as they are, in this process's environment or the one given. A program that outlives the
// time-out is killed and counts as not started.
class ProcessCommandRunner final : public CommandRunner {
public:
    ProcessCommandRunner() = default;
    explicit ProcessCommandRunner(QProcessEnvironment environment)
        : m_environment(std::move(environment))
    {
    }

    Result run(const QString& program, const QStringList& arguments, int timeoutMs = 5000) override;

private:
    std::optional<QProcessEnvironment> m_environment;
};
