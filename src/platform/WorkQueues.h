#pragma once

#include <chrono>
#include <functional>

// The program's queues: the main thread, where applications are looked up, launched, hidden
// and unhidden; the window engine's own serial queue, where windows are read and moved; and
// the desktop picture's serial queue, where the desktop's picture tools are asked and waited
// for, so a tool that does not answer holds up neither the main thread nor a switch's windows.
// Tasks of one queue run one after another in the order they become due; a delayed task
// becomes due `delay` after it was posted.
//
// ThreadWorkQueues runs them on the main thread's event loop and a worker thread each;
// ManualWorkQueues (sim/) runs them on demand on the test's clock, so a whole timeline of
// retries and checks can be followed without waiting.
class WorkQueues {
public:
    enum class Queue {
        main,
        engine,
        picture
    };
    using Task = std::function<void()>;

    virtual ~WorkQueues() = default;

    // Thread-safe: may be called from any thread, also from a running task.
    virtual void post(Queue queue, Task task, std::chrono::milliseconds delay) = 0;
    void post(Queue queue, Task task) { post(queue, std::move(task), std::chrono::milliseconds{0}); }

    // Stops the workers: the tasks they run end, no later one starts. Main thread; before the
    // objects the workers' tasks use go away. Queues without threads of their own do nothing.
    virtual void stopWorker() {}
};
