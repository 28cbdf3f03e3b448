#pragma once

#include <QtGlobal>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

class AppActions;
class WorkQueues;

// Runs the command of each pressed hot key (HotKeyId): 1 to 9 switch to the mode at that
// position, save, undo and the quick switcher, and the snap actions; any other identifier does
// nothing.
//
// Each press is queued on the main queue and the commands run one at a time in press order,
// always after dispatch() has returned. A command never runs inside another command: while a
// modal dialog is open (the save command's alert, say) or a command is still running in a
// nested event loop, the presses stay queued and run once it is over. Main thread only.
class HotKeyDispatcher {
public:
    // While another command's modal dialog is open, queued presses look again this often.
    static constexpr std::chrono::milliseconds modalRetryDelay{100};

    // `toggleQuickSwitcher` opens or closes the quick switcher; nothing happens while it is
    // empty. `actions` and `queues` must outlive the dispatcher.
    HotKeyDispatcher(AppActions& actions, WorkQueues& queues, std::function<void()> toggleQuickSwitcher = {});
    ~HotKeyDispatcher();
    HotKeyDispatcher(const HotKeyDispatcher&) = delete;
    HotKeyDispatcher& operator=(const HotKeyDispatcher&) = delete;

    void dispatch(int identifier);
    // Presses received and not yet run.
    qsizetype pendingPresses() const { return qsizetype(m_presses.size()); }

private:
    void runPresses();
    void run(int identifier);
    static bool modalDialogOpen();

    AppActions& m_actions;
    WorkQueues& m_queues;
    std::function<void()> m_toggleQuickSwitcher;
    // Presses in press order, waiting for their turn.
    std::deque<int> m_presses;
    // A command is running (its modal dialog may be pumping events).
    bool m_running = false;
    // A retry is posted for presses held back by a modal dialog.
    bool m_retryPosted = false;
    // Cleared on destruction, so late tasks from the queues find nobody to call.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
