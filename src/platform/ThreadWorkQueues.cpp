#include "platform/ThreadWorkQueues.h"

#include <QMetaObject>
#include <QTimer>

ThreadWorkQueues::ThreadWorkQueues(const QString& engineThreadName)
    : m_engineContext(new QObject)
{
    m_engineThread.setObjectName(engineThreadName);
    m_engineContext->moveToThread(&m_engineThread);
    m_engineThread.start();
}

ThreadWorkQueues::~ThreadWorkQueues()
{
    stopWorker();
    delete m_engineContext; // its thread has ended, so nothing uses it any more
}

void ThreadWorkQueues::stopWorker()
{
    m_engineThread.quit();
    m_engineThread.wait();
}

void ThreadWorkQueues::post(Queue queue, Task task, std::chrono::milliseconds delay)
{
    QObject* context = queue == Queue::main ? &m_mainContext : m_engineContext;
    if (delay.count() <= 0) {
        QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
        return;
    }
    // A timer belongs to the thread that starts it, so the timer is started on the
    // queue's own thread; the delay counts from the post all the same within a few
    // microseconds.
    QMetaObject::invokeMethod(
        context,
        [context, delay, task = std::move(task)]() mutable {
            QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(task));
        },
        Qt::QueuedConnection);
}
