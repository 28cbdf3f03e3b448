#pragma once

#include "platform/DataPaths.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class QTimer;

// Keeps the program to one running instance per data folder. The first start holds a lock file
// in the data folder, which two instances would otherwise overwrite in turn, and listens on a
// local socket in the runtime folder; a later start finds the lock taken and hands its file
// arguments over the socket to the running instance, then exits.
//
// The message is a JSON array of at most pathLimit absolute paths followed by a newline, at most
// messageLimit bytes; the running instance answers "ok\n". It only listens to peers of its own
// user and reads without blocking, so a slow or stuck peer never holds up the main thread. A
// peer that sends nothing for idleMs is dropped, so idle connections cannot keep a later start
// out for long; the later start tries again until timeoutMs has passed.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // Longest message accepted, newline included.
    static constexpr qint64 messageLimit = 1024 * 1024;
    // How long a hand-over waits for the running instance's answer, and how long the running
    // instance gives a peer to deliver its message.
    static constexpr int timeoutMs = 3000;
    // Peers served at the same time; more are turned away until one is done.
    static constexpr int peerLimit = 16;
    // How long a peer may send nothing before it is dropped. A hand-over writes its message at
    // once.
    static constexpr int idleMs = 500;
    // Most files one hand-over carries.
    static constexpr qsizetype pathLimit = 100;
    // Largest lock file taken for one: a lock holds a process id and two names, far below.
    static constexpr qint64 lockSizeLimit = 4096;
    // How long a hand-over that got through waits for the answer: a running instance whose
    // thread is busy (reading a long mode list at its start, say) answers once it is free.
    static constexpr int answerMs = 30000;

    // The lock goes into lockFolder and the socket into runtimeFolder, each created (0700) when
    // missing. Both may be the same folder.
    explicit SingleInstance(QString lockFolder = DataPaths::dataFolder(),
                            QString runtimeFolder = defaultRuntimeFolder(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // $XDG_RUNTIME_DIR; where that is unset, "quorvant-<uid>" in the temporary folder.
    static QString defaultRuntimeFolder();

    QString lockPath() const;
    QString socketPath() const;

    // True when this is the first instance: it now holds the lock and listens for later starts,
    // unless the runtime folder is not the user's alone (then nothing can be handed to it). A
    // lock file that no running instance holds (empty, garbled, another computer's, a process's
    // that has gone) is taken over. False when it must not run: another running instance holds
    // the lock (hand the files over with handOver() unless problem() says otherwise), or the
    // lock cannot be taken at all (also when the lock file is not a regular file of a lock's
    // size: a pipe, a link, a folder, something unreadable; problem() then names it for the user
    // to remove).
    bool claim();

    // After claim() returned false: why this start can neither run nor hand its files over, in
    // one line for standard error. Empty when a hand-over is worth trying.
    QString problem() const { return m_problem; }

    // Sends the files (made absolute) to the running instance, connecting again for at most
    // timeoutMs while it turns the connection away unanswered, and waits at most answerMs for
    // its answer once the files are sent. True when the
    // running instance acknowledged them; false at once for more than pathLimit files. Blocks the calling thread
    // and touches no member, so it may run on any thread.
    bool handOver(const QStringList& files) const;

Q_SIGNALS:
    // A later start handed these absolute paths over; empty when it was started without files.
    void filesReceived(const QStringList& files);

private:
    void acceptConnections();
    void readFrom(QLocalSocket* peer);
    void drop(QLocalSocket* peer, const QString& reason);

    QString m_lockFolder;
    QString m_runtimeFolder;
    QString m_problem;
    // The lock file, locked, while this is the first instance; -1 before.
    int m_lock = -1;
    QLocalServer* m_server = nullptr;
    struct Peer {
        QByteArray received;
        // Restarted whenever the peer sends something.
        QTimer* idle = nullptr;
    };
    QHash<QLocalSocket*, Peer> m_peers;
};
