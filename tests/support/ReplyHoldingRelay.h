#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A display of its own that relays one client's connection to a real X display byte for byte,
// and can hold the display's answers to that client back: each reply (with everything the display
// sends after it) waits while a test's function runs, and is passed on when it returns. While a
// client waits for a reply, every request it sent before has been carried out by the display, so
// the test acts at a chosen point of the client's work, not at a moment raced for.
//
//     ReplyHoldingRelay relay(display.displayName());
//     X11HotKeyGrabber grabber(relay.displayName()); // its one connection runs through the relay
//     relay.holdEachReply([&] { display.run("xdotool", {"key", "ctrl+alt+1"}); });
//
// The relay listens on a display number that no server uses (its lock file is taken as a
// server's would be), on the abstract socket xcb tries first, and relays the first client that
// connects; it runs on a thread of its own.
class ReplyHoldingRelay {
public:
    // `target`: the display to relay to (":N", as PrivateDesktop names it).
    explicit ReplyHoldingRelay(const QByteArray& target);
    ~ReplyHoldingRelay();
    ReplyHoldingRelay(const ReplyHoldingRelay&) = delete;
    ReplyHoldingRelay& operator=(const ReplyHoldingRelay&) = delete;

    bool isRunning() const { return m_listener >= 0; }
    QString problem() const { return m_problem; }
    // The relay's own display (":N").
    QByteArray displayName() const { return m_displayName; }

    // From now on `whileHeld` runs on the relay's thread for each reply the display sends the
    // client, before the reply is passed on; an empty function lets replies pass at once again.
    void holdEachReply(std::function<void()> whileHeld);

private:
    bool listen();
    void run();
    bool connectTarget();
    // Passes on what the display sent, message by message, holding replies as asked.
    bool passToClient();

    QByteArray m_target;
    QByteArray m_displayName;
    QString m_lockFile;
    QString m_problem;
    int m_listener = -1;
    int m_client = -1;
    int m_server = -1;
    int m_stop[2] = {-1, -1}; // a pipe whose write end wakes the thread to end

    QByteArray m_fromServer;  // read from the display, not yet passed on
    bool m_setupDone = false; // the display's answer to the connection setup has been passed on
    bool m_bigEndian = false; // the byte order the client chose

    std::mutex m_mutex;
    std::function<void()> m_whileHeld;
    std::thread m_thread;
};
