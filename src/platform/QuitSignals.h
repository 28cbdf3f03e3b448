#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the event loop in an orderly way when the session asks the program to end (SIGTERM at
// logout, SIGINT, SIGHUP), as a quit from the tray would: the lock and the socket of the
// single instance are released and the objects are destroyed in order. The signal handler only
// writes to a socket; the quit comes on the main thread. One per process; main thread only.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    QSocketNotifier* m_notifier = nullptr;
};
