#pragma once

#include "platform/WorkQueues.h"

#include <QObject>
#include <QThread>

// The real queues: `main` is the event loop of the thread that created the object (the
// application's main thread), `engine` a worker thread with an event loop of its own.
// Delays are timers started on the queue's own thread.
class ThreadWorkQueues final : public WorkQueues {
public:
    // Create on the main thread; the worker thread starts at once.
    explicit ThreadWorkQueues(const QString& engineThreadName = QStringLiteral("window-engine"));
    // Stops the worker after the task it is running; tasks still queued are dropped.
    ~ThreadWorkQueues() override;

    ThreadWorkQueues(const ThreadWorkQueues&) = delete;
    ThreadWorkQueues& operator=(const ThreadWorkQueues&) = delete;

    void post(Queue queue, Task task, std::chrono::milliseconds delay) override;
    using WorkQueues::post;
    void stopWorker() override;

private:
    QObject m_mainContext; // lives on the main thread
    QThread m_engineThread;
    QObject* m_engineContext; // lives on the worker thread
};
