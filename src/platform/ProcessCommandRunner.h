#pragma once

#include "platform/CommandRunner.h"

#include <QProcessEnvironment>

#include <atomic>
#include <optional>

// CommandRunner on QProcess: the program is looked up in PATH and started with its arguments
// as they are, in this process's environment or the one given. A program that outlives the
// time-out is killed and counts as not started. Runs may come from any thread, one thread at a
// time.
class ProcessCommandRunner final : public CommandRunner {
public:
    ProcessCommandRunner() = default;
    explicit ProcessCommandRunner(QProcessEnvironment environment)
        : m_environment(std::move(environment))
    {
    }

    Result run(const QString& program, const QStringList& arguments, int timeoutMs = 5000) override;

    // For good: the program running now is killed within a tenth of a second and counts as not
    // started, and no later one starts. Any thread; for a program that is quitting.
    void stop() { m_stopped = true; }

private:
    std::optional<QProcessEnvironment> m_environment;
    std::atomic<bool> m_stopped = false;
};
