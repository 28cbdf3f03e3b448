#pragma once

#include "platform/WorkQueues.h"

#include <QObject>
#include <QThread>

#include <functional>

// The real queues: `main` is the event loop of the thread that created the object (the
// application's main thread), `engine` and `picture` worker threads with event loops of their
// own. Delays are timers started on the queue's own thread.
class ThreadWorkQueues final : public WorkQueues {
public:
    // Create on the main thread; the worker threads start at once. `interrupt` is called when
    // the workers are stopped, before they are waited for: it cuts short what a task waits for
    // (a desktop tool that does not answer), so a stop never waits out its time-outs.
    explicit ThreadWorkQueues(std::function<void()> interrupt = {});
    // Stops the workers after the tasks they are running; tasks still queued are dropped.
    ~ThreadWorkQueues() override;

    ThreadWorkQueues(const ThreadWorkQueues&) = delete;
    ThreadWorkQueues& operator=(const ThreadWorkQueues&) = delete;

    void post(Queue queue, Task task, std::chrono::milliseconds delay) override;
    using WorkQueues::post;
    void stopWorker() override;

private:
    QObject m_mainContext; // lives on the main thread
    QThread m_engineThread;
    QObject* m_engineContext; // lives on the engine's worker thread
    QThread m_pictureThread;
    QObject* m_pictureContext; // lives on the desktop picture's worker thread
    std::function<void()> m_interrupt;
};
