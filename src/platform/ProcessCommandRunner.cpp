/*
 * Runs a program to its end while waiting in short slices, so that a stop from another thread or
 * the time-out is noticed between them.
 */
#include "platform/ProcessCommandRunner.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>

namespace {

// How often a wait looks whether the runner was stopped.
constexpr int stopCheckMs = 100;

} // namespace

CommandRunner::Result ProcessCommandRunner::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    Result result;
    if (m_stopped)
        return result;
    QProcess process;
    if (m_environment)
        process.setProcessEnvironment(*m_environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs))
        return result;
    // Counted from the successful start; waiting for the start has its own allowance of the same
    // length.
    const QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning) {
        if (m_stopped || deadline.hasExpired()) {
            process.kill();
            process.waitForFinished(1000);
            return result;
        }
        // With 30 ms left it waits 30, with 4000 left only 100. The lower bound of 1 keeps out
        // negative values, which would wait without end.
        process.waitForFinished(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, stopCheckMs)));
    }
    // A program that crashed also counts as not started.
    result.started = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    return result;
}
