#include "platform/ThreadWorkQueues.h"

#include <QMetaObject>
#include <QTimer>

ThreadWorkQueues::ThreadWorkQueues(std::function<void()> interrupt)
    : m_engineContext(new QObject)
    , m_pictureContext(new QObject)
    , m_interrupt(std::move(interrupt))
{
    m_engineThread.setObjectName(QStringLiteral("window-engine"));
    m_engineContext->moveToThread(&m_engineThread);
    m_engineThread.start();
    m_pictureThread.setObjectName(QStringLiteral("desktop-picture"));
    m_pictureContext->moveToThread(&m_pictureThread);
    m_pictureThread.start();
}

ThreadWorkQueues::~ThreadWorkQueues()
{
    stopWorker();
    // Their threads have ended, so nothing uses them any more.
    delete m_engineContext;
    delete m_pictureContext;
}

void ThreadWorkQueues::stopWorker()
{
    m_engineThread.quit();
    m_pictureThread.quit();
    if (m_interrupt && m_pictureThread.isRunning())
        m_interrupt();
    m_engineThread.wait();
    m_pictureThread.wait();
}

void ThreadWorkQueues::post(Queue queue, Task task, std::chrono::milliseconds delay)
{
    QObject* context = queue == Queue::main   ? &m_mainContext
                     : queue == Queue::engine ? m_engineContext
                                              : m_pictureContext;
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
