#pragma once

#include <functional>

class QProcess;

// For tests that start the program itself in a process of its own.
namespace ProcessControl {

// Looks at `condition` every few milliseconds until it holds (true) or `timeoutMs` has passed
// (false). Processes no events: what is awaited happens in the other process.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

// Ends `program` if it still runs: asked first, killed when it does not end within 5 s.
void stop(QProcess& program);

} // namespace ProcessControl
