#include "platform/FileLock.h"
#include "platform/JsonText.h"
#include "platform/SingleInstance.h"
#include "platform/StoredFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <optional>
#include <variant>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

enum class Folder {
    Lock,
    Runtime
};

// Why the folder at `path` cannot hold the lock or the socket, as a phrase after its path; empty
// when it can. A missing folder is made for the user alone. Another user who could write there
// could replace the lock or the socket. The lock folder is the data folder, which may be a link
// and may be writable by the user's group: an earlier start made it with the user's umask, and
// the data it guards lies open to that group anyway.
QString unfitFolder(const QString& path, Folder kind)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == Folder::Lock)
        QDir().mkpath(QFileInfo(path).absolutePath()); // a failure shows at the mkdir below
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        return QStringLiteral("cannot be made (%1)").arg(QString::fromLocal8Bit(strerror(error)));
    }
    struct stat info {};
    const int status = kind == Folder::Lock ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info);
    if (status != 0 || !S_ISDIR(info.st_mode))
        return QStringLiteral("is not a folder");
    const mode_t othersWrite = kind == Folder::Lock ? S_IWOTH : S_IWGRP | S_IWOTH;
    if (info.st_uid != ::getuid() || (info.st_mode & othersWrite) != 0)
        return QStringLiteral("is not private to this user");
    return {};
}

// The user of the process at the other end of a connected local socket.
std::optional<uid_t> peerUser(qintptr descriptor)
{
    if (descriptor < 0)
        return std::nullopt;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

// Why a lock file is not taken over, after its path: `reason` says what it is.
QString unusableLock(const QString& reason)
{
    return QStringLiteral("is not a usable lock file (%1); remove it and start Quorvant again").arg(reason);
}

// Who holds the lock, in QLockFile's form, for a person looking at the file and for an earlier
// version that reads it: process id, program name, host name, machine and boot identifiers.
// Only the flock counts, so a write that fails (a full disk) leaves the lock as good.
void writeOwner(int descriptor)
{
    const QByteArray owner = QByteArray::number(qint64(::getpid())) + '\n'
                           + QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), -1)) + '\n'
                           + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
                           + QSysInfo::bootUniqueId() + '\n';
    if (::ftruncate(descriptor, 0) == 0 && ::pwrite(descriptor, owner.constData(), size_t(owner.size()), 0) == owner.size())
        ::fdatasync(descriptor);
}

QString absolutePath(const QString& file)
{
    // Not QDir::isAbsolutePath(), which also takes ":name" for a resource.
    if (file.startsWith(QLatin1Char('/')))
        return file;
    return QDir::currentPath() + QLatin1Char('/') + file;
}

// A JSON array of absolute paths, nothing else.
std::optional<QStringList> decodeFiles(const QByteArray& line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList files;
    const QJsonArray array = document.array();
    if (array.size() > SingleInstance::pathLimit)
        return std::nullopt;
    for (const QJsonValue& value : array) {
        if (!value.isString())
            return std::nullopt;
        const QString path = value.toString();
        if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
            return std::nullopt;
        files.append(path);
    }
    return files;
}

} // namespace

SingleInstance::SingleInstance(QString lockFolder, QString runtimeFolder, QObject* parent)
    : QObject(parent)
    , m_lockFolder(std::move(lockFolder))
    , m_runtimeFolder(std::move(runtimeFolder))
{
}

SingleInstance::~SingleInstance()
{
    // Stop listening (which removes the socket) before giving the lock up, so that this
    // instance never removes the socket of one that starts after it.
    m_peers.clear();
    delete m_server;
    m_server = nullptr;
    if (m_lock >= 0) {
        // Removed while still locked, and only when it is still this instance's file; a start
        // that opened it meanwhile finds it gone once it has the flock, and tries again.
        const QByteArray path = QFile::encodeName(lockPath());
        struct stat locked {};
        struct stat named {};
        if (::fstat(m_lock, &locked) == 0 && ::lstat(path.constData(), &named) == 0 && named.st_dev == locked.st_dev
            && named.st_ino == locked.st_ino)
            ::unlink(path.constData());
        ::close(m_lock);
        m_lock = -1;
    }
}

QString SingleInstance::defaultRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(runtime);
    return QDir::tempPath() + QStringLiteral("/quorvant-") + QString::number(::getuid());
}

QString SingleInstance::lockPath() const
{
    return m_lockFolder + QStringLiteral("/quorvant.lock");
}

QString SingleInstance::socketPath() const
{
    return m_runtimeFolder + QStringLiteral("/quorvant.socket");
}

bool SingleInstance::claim()
{
    if (m_lock >= 0)
        return true;
    m_problem.clear();
    if (const QString unfit = unfitFolder(m_lockFolder, Folder::Lock); !unfit.isEmpty()) {
        m_problem = QStringLiteral("Quorvant cannot lock its data folder: %1 %2").arg(m_lockFolder, unfit);
        return false;
    }

    // A lock file that is there is first checked as every stored file is read: only a regular
    // file of a lock's size is taken over. Anything else (a pipe, a link to a device, a folder,
    // something unreadable, a link to nothing) is left for the user to look at.
    const std::variant<QByteArray, StoredFile::Error> found = StoredFile::read(lockPath(), lockSizeLimit);
    std::optional<StoredFile::Error> unusable;
    if (const StoredFile::Error* error = std::get_if<StoredFile::Error>(&found))
        unusable = *error;
    if (unusable && unusable->failure == StoredFile::Failure::missing) {
        struct stat entry {};
        if (::lstat(QFile::encodeName(lockPath()).constData(), &entry) == 0)
            unusable->reason = QStringLiteral("a link to nothing");
        else
            unusable.reset();
    }
    if (unusable) {
        m_problem = QStringLiteral("Quorvant cannot lock its data folder: %1 %2").arg(lockPath(), unusableLock(unusable->reason));
        return false;
    }

    // A running instance's lock (QLockFile takes the same flock) is seen as held.
    const FileLock::Taken taken = FileLock::take(QFile::encodeName(lockPath()));
    if (taken.descriptor < 0) {
        if (!taken.held)
            m_problem = QStringLiteral("Quorvant cannot lock its data folder: %1 %2")
                            .arg(lockPath(), taken.unusable.isEmpty() ? taken.problem : unusableLock(taken.unusable));
        else if (const QString unfit = unfitFolder(m_runtimeFolder, Folder::Runtime); !unfit.isEmpty())
            m_problem = QStringLiteral("Quorvant is already running, and files cannot be handed over to it: %1 %2")
                            .arg(m_runtimeFolder, unfit);
        return false;
    }
    m_lock = taken.descriptor;
    writeOwner(m_lock);

    if (const QString unfit = unfitFolder(m_runtimeFolder, Folder::Runtime); !unfit.isEmpty()) {
        qWarning("Single instance: later starts cannot hand files over: %s %s", qPrintable(m_runtimeFolder),
                 qPrintable(unfit));
        return true;
    }

    // Holding the lock, a socket left there is taken for that of an instance that has gone. (An
    // instance over another data folder that shares this runtime folder loses its socket.)
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    if (!m_server->listen(socketPath())) {
        qWarning("Single instance: cannot listen on %s: %s", qPrintable(socketPath()),
                 qPrintable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
    }
    return true;
}

bool SingleInstance::handOver(const QStringList& files) const
{
    if (files.size() > pathLimit) {
        qWarning("Single instance: %lld files cannot be handed over at once; at most %lld can",
                 qlonglong(files.size()), qlonglong(pathLimit));
        return false;
    }
    QJsonArray array;
    for (const QString& file : files)
        array.append(absolutePath(file));
    const QByteArray message = JsonText::write(QJsonDocument(array), QJsonDocument::Compact) + '\n';
    if (message.size() > messageLimit) {
        qWarning("Single instance: %lld files are too many to hand over", qlonglong(files.size()));
        return false;
    }

    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QLocalSocket socket;
        // The running instance may have taken the lock a moment ago and not be listening yet.
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            if (peerUser(socket.socketDescriptor()) != ::getuid()) {
                qWarning("Single instance: %s is served by another user", qPrintable(socketPath()));
                return false;
            }
            socket.write(message);
            // The files wait in the connection until the running instance is free to read them.
            const QDeadlineTimer answered(answerMs);
            QByteArray answer;
            while (!answer.contains('\n') && answer.size() <= acknowledgement.size() && !answered.hasExpired()
                   && socket.waitForReadyRead(int(answered.remainingTime())))
                answer += socket.read(acknowledgement.size() + 1);
            if (answer.contains('\n'))
                return answer == acknowledgement;
            if (answer.isEmpty() && socket.state() != QLocalSocket::UnconnectedState) {
                qWarning("Single instance: the running instance is busy and did not answer within %d s",
                         answerMs / 1000);
                return false;
            }
            // Closed without a word: turned away while it serves as many peers as it will.
            if (!answer.isEmpty() || socket.state() != QLocalSocket::UnconnectedState) {
                qWarning("Single instance: the running instance did not take the files");
                return false;
            }
        }
        if (deadline.hasExpired()) {
            qWarning("Single instance: the running instance does not answer");
            return false;
        }
        QThread::msleep(50);
    }
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        const std::optional<uid_t> user = peerUser(peer->socketDescriptor());
        if (user != ::getuid()) {
            qWarning("Single instance: refused a connection from user %lld",
                     user ? qlonglong(*user) : -1LL);
            peer->abort();
            peer->deleteLater();
            continue;
        }
        if (m_peers.size() >= peerLimit) {
            qWarning("Single instance: too many connections at once");
            peer->abort();
            peer->deleteLater();
            continue;
        }
        // Qt reads no further ahead than this, whatever the peer sends.
        peer->setReadBufferSize(64 * 1024);

        auto* timer = new QTimer(peer);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, peer] { drop(peer, QStringLiteral("too slow")); });
        timer->start(timeoutMs);
        auto* idle = new QTimer(peer);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, this, [this, peer] { drop(peer, QStringLiteral("idle")); });
        idle->start(idleMs);
        m_peers.insert(peer, Peer{QByteArray(), idle});

        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readFrom(peer); });
        connect(peer, &QLocalSocket::disconnected, this, [this, peer] {
            readFrom(peer);
            m_peers.remove(peer); // closed before its message was whole
            peer->deleteLater();
        });
        readFrom(peer);
    }
}

void SingleInstance::readFrom(QLocalSocket* peer)
{
    const auto entry = m_peers.find(peer);
    if (entry == m_peers.end())
        return;
    QByteArray& received = entry->received;
    if (peer->bytesAvailable() > 0)
        entry->idle->start(idleMs);
    while (peer->bytesAvailable() > 0) {
        received += peer->read(messageLimit - received.size());
        const qsizetype end = received.indexOf('\n');
        if (end >= 0) {
            const std::optional<QStringList> files = decodeFiles(received.first(end));
            if (!files) {
                drop(peer, QStringLiteral("not a list of absolute paths"));
                return;
            }
            m_peers.erase(entry);
            peer->write(acknowledgement);
            peer->disconnectFromServer(); // after the answer is written
            Q_EMIT filesReceived(*files);
            return;
        }
        if (received.size() >= messageLimit) {
            drop(peer, QStringLiteral("message too long"));
            return;
        }
    }
}

void SingleInstance::drop(QLocalSocket* peer, const QString& reason)
{
    if (!m_peers.remove(peer))
        return;
    qWarning("Single instance: dropped a connection: %s", qPrintable(reason));
    peer->abort();
    peer->deleteLater();
}
