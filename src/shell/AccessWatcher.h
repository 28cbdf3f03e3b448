#pragma once

#include <QObject>

#include <chrono>

class Desktop;
class WorkQueues;

// Whether Quorvant may read and move other applications' windows (the desktop's trusted():
// an X11 display whose window manager speaks EWMH), kept as a value that follows the desktop
// so that the popover and the welcome guide update themselves when it changes.
//
// The value is read again every 1.5 seconds on the main queue; trustedChanged() is sent only
// when the answer differs from the last one. In the screenshot run (QUORVANT_SNAPSHOT_DIR
// present in the environment, whatever its value) the watcher reports trusted and never
// polls, so every snapshot shows the granted state.
//
// Main thread only.
class AccessWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds pollInterval{1500};

    // Reads the desktop's answer once and, outside the screenshot run, starts polling on
    // `queues`' main queue. Both must outlive the watcher.
    AccessWatcher(Desktop& desktop, WorkQueues& queues);
    ~AccessWatcher() override;

    // The program's watcher (the application object's).
    static AccessWatcher& shared();

    bool trusted() const { return m_trusted; }
    bool isPolling() const { return m_polling; }

    // What the "Allow access" buttons call. This desktop has no settings page that grants
    // the access (a running EWMH window manager does), so instead of opening one this asks
    // for the welcome guide's explanation: it sends explanationRequested(), which the launch
    // connects to showing the guide. Nothing happens while nothing is connected.
    void openSystemSettings();

    // Starts a new copy of the program (see Relaunch) and quits this one.
    static void relaunch();

Q_SIGNALS:
    void trustedChanged(bool trusted);
    void explanationRequested();

private:
    void schedulePoll();
    void poll();

    Desktop& m_desktop;
    WorkQueues& m_queues;
    bool m_trusted = false;
    bool m_polling = false;
};
