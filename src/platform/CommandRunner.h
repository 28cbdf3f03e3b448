#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a program with an argument list (never through a shell) and waits for it. Services that
// drive desktop tools take one, so tests can check the exact commands without running them.
class CommandRunner {
public:
    struct Result {
        bool started = false; // the program could be started and ended within the time-out
        int exitCode = -1;
        QByteArray output; // standard output; standard error is discarded

        bool succeeded() const { return started && exitCode == 0; }
    };

    virtual ~CommandRunner() = default;
    virtual Result run(const QString& program, const QStringList& arguments, int timeoutMs = 5000) = 0;
};
