#pragma once

#include <QByteArray>
#include <QList>

#include <functional>

class QProcess;

// For tests that start the program itself in a process of its own.
namespace ProcessControl {

// Looks at `condition` every few milliseconds until it holds (true) or `timeoutMs` has passed
// (false). Processes no events: what is awaited happens in the other process.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

// A process of this machine as /proc/<pid>/stat tells it.
struct ProcessEntry {
    qint64 pid = 0;
    QByteArray name; // the program's name, as the kernel keeps it
    qint64 parent = 0;
    qint64 group = 0; // its process group
};

// The processes running now.
QList<ProcessEntry> processes();

// Ends `program` if it still runs: asked first, killed when it does not end within 5 s.
void stop(QProcess& program);

} // namespace ProcessControl
