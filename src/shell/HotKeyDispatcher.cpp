#include "shell/HotKeyDispatcher.h"

#include "modes/SnapAction.h"
#include "platform/WorkQueues.h"
#include "shell/AppActions.h"
#include "shell/HotKeyId.h"

#include <QApplication>

HotKeyDispatcher::HotKeyDispatcher(AppActions& actions, WorkQueues& queues, std::function<void()> toggleQuickSwitcher)
    : m_actions(actions)
    , m_queues(queues)
    , m_toggleQuickSwitcher(std::move(toggleQuickSwitcher))
{
}

HotKeyDispatcher::~HotKeyDispatcher()
{
    *m_alive = false;
}

void HotKeyDispatcher::dispatch(int identifier)
{
    m_presses.push_back(identifier);
    const std::weak_ptr<bool> alive = m_alive;
    m_queues.post(WorkQueues::Queue::main, [this, alive] {
        if (alive.lock())
            runPresses();
    });
}

bool HotKeyDispatcher::modalDialogOpen()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::activeModalWidget();
}

void HotKeyDispatcher::runPresses()
{
    // Inside a running command (its dialog's event loop): that command's own loop below
    // takes the next press once the command is over.
    if (m_running)
        return;
    while (!m_presses.empty()) {
        if (modalDialogOpen()) {
            // The dialog belongs to something else that is waiting for the user; look again
            // shortly rather than run a command behind it or inside its event loop.
            if (!m_retryPosted) {
                m_retryPosted = true;
                const std::weak_ptr<bool> alive = m_alive;
                m_queues.post(
                    WorkQueues::Queue::main,
                    [this, alive] {
                        if (!alive.lock())
                            return;
                        m_retryPosted = false;
                        runPresses();
                    },
                    modalRetryDelay);
            }
            return;
        }
        const int identifier = m_presses.front();
        m_presses.pop_front();
        const std::weak_ptr<bool> alive = m_alive;
        m_running = true;
        run(identifier);
        if (!alive.lock())
            return;
        m_running = false;
    }
}

void HotKeyDispatcher::run(int identifier)
{
    if (identifier >= raw(HotKeyId::firstMode) && identifier <= raw(HotKeyId::lastMode)) {
        m_actions.apply(identifier - raw(HotKeyId::firstMode), true);
    } else if (identifier == raw(HotKeyId::save)) {
        m_actions.saveNewMode();
    } else if (identifier == raw(HotKeyId::undo)) {
        m_actions.undoLastSwitch();
    } else if (identifier == raw(HotKeyId::quickSwitcher)) {
        if (m_toggleQuickSwitcher)
            m_toggleQuickSwitcher();
    } else if (const std::optional<SnapAction> action = SnapAction::fromRawValue(identifier)) {
        m_actions.snap(*action);
    }
}
