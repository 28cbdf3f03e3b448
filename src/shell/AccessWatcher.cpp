/*
 * Follows the desktop's answer through a chain of single delayed posts: the constructor posts the
 * first poll, and poll() posts the next one after it has compared the answers. A poll that
 * returned without posting again would end the updates.
 */
#include "shell/AccessWatcher.h"

#include "platform/Desktop.h"
#include "platform/WorkQueues.h"
#include "shell/Relaunch.h"

#include <QPointer>

AccessWatcher::AccessWatcher(Desktop& desktop, WorkQueues& queues)
    : m_desktop(desktop)
    , m_queues(queues)
    , m_trusted(desktop.trusted())
{
    if (qEnvironmentVariableIsSet("QUORVANT_SNAPSHOT_DIR")) {
        m_trusted = true;
        return;
    }
    m_polling = true;
    schedulePoll();
}

AccessWatcher::~AccessWatcher() = default;

void AccessWatcher::schedulePoll()
{
    // A pending poll must not reach a watcher that is gone.
    QPointer<AccessWatcher> self(this);
    m_queues.post(
        WorkQueues::Queue::main,
        [self] {
            if (self)
                self->poll();
        },
        pollInterval);
}

void AccessWatcher::poll()
{
    const bool now = m_desktop.trusted();
    if (now != m_trusted) {
        // Stored before the signal, so that a slot calling trusted() reads the new answer.
        m_trusted = now;
        Q_EMIT trustedChanged(now);
    }
    schedulePoll();
}

void AccessWatcher::openSystemSettings()
{
    Q_EMIT explanationRequested();
}

void AccessWatcher::relaunch()
{
    Relaunch::forThisProgram().run();
}
