#include "platform/StoredFile.h"

#include "platform/UnreadableFileCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Error = StoredFile::Error;
using Failure = StoredFile::Failure;

Error systemError(int error)
{
    const Failure failure = error == ENOENT || error == ENOTDIR ? Failure::missing : Failure::unreadable;
    return Error{failure, QString::fromStdString(std::generic_category().message(error))};
}

// Nothing when `status` is that of a regular file of at most `limit` bytes.
std::optional<Error> misfit(const struct stat& status, qint64 limit)
{
    if (!S_ISREG(status.st_mode))
        return Error{Failure::notRegular, QStringLiteral("not a regular file")};
    if (status.st_size > limit)
        return Error{Failure::tooLarge, QStringLiteral("larger than %1 bytes").arg(limit)};
    return std::nullopt;
}

class Descriptor {
public:
    Descriptor() = default;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int fd = -1;
};

// Opens the regular file of at most `limit` bytes at `path` with `flags`, never blocking (a
// pipe with no one at the other end would hold open() forever), and checks it before and
// after opening. `status` is then that of the open file.
std::optional<Error> openRegular(const QString& path, int flags, qint64 limit, Descriptor& file,
                                 struct stat& status)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return Error{Failure::unreadable, QStringLiteral("no usable path")};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &status) != 0)
        return systemError(errno);
    if (std::optional<Error> error = misfit(status, limit))
        return error;
    file.fd = ::open(native.constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file.fd < 0)
        return systemError(errno);
    if (::fstat(file.fd, &status) != 0)
        return systemError(errno);
    return misfit(status, limit);
}

QString reasonOf(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// The file a save at `path` replaces: that of a link there, followed as far as it goes, so
// that a link kept in place of the file stays a link; `path` itself when the chain of links
// does not end.
QString replacedPath(const QString& path)
{
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink(); ++depth) {
        if (depth == 40)
            return path;
        info.setFile(info.symLinkTarget());
    }
    return info.filePath();
}

// A new file takes a name beside the file it replaces (in its folder, so that the rename that
// puts it in the file's place stays on one file system) before it takes that file's place: the
// file's name, freshMarker and this many letters or digits ("modes.json.quorvant-new-Ab12Cd").
// The marker makes the name the program's own: a person does not name a copy so, nor another
// program its temporary files (QSaveFile and QTemporaryFile take "<file>.XXXXXX"), so removing
// leftovers by their name takes no one else's file.
constexpr std::string_view freshMarker = ".quorvant-new-";
constexpr int freshLetters = 6;
constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Whether `entry` is a name a new file of `file` takes.
bool isFreshName(std::string_view entry, std::string_view file)
{
    if (entry.size() != file.size() + freshMarker.size() + freshLetters || !entry.starts_with(file)
        || entry.substr(file.size(), freshMarker.size()) != freshMarker)
        return false;
    return std::all_of(entry.end() - freshLetters, entry.end(),
                       [](char c) { return c != 0 && std::strchr(letters, c) != nullptr; });
}

// The new content of a file while it is being written: unnamed (so that a crash meanwhile
// leaves nothing behind) where the file system allows, else under a name of its own beside
// the file. Whatever is not put in the file's place is removed when this goes. It is locked
// (flock) from its making until it has the file's place or is gone, so that removing what a
// killed save left behind never takes one that a save is still writing.
class Replacement {
public:
    explicit Replacement(QByteArray target)
        : m_target(std::move(target))
    {
    }
    ~Replacement()
    {
        if (!m_name.isEmpty())
            ::unlink(m_name.constData());
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Nothing when the new file is open in `folder`, the target's, else why not. `mode` as
    // for open().
    std::optional<QString> open(const QByteArray& folder, mode_t mode)
    {
        m_file.fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (m_file.fd < 0) {
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return reasonOf(errno);
            if (std::optional<QString> failed = nameFresh([this, mode](const QByteArray& name) {
                    m_file.fd = ::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
                    return m_file.fd >= 0;
                }))
                return failed;
        }
        // Kept for as long as the file is open here: by a copy of the descriptor once the
        // file is closed, until it has its place. A file system without locks goes without.
        ::flock(m_file.fd, LOCK_EX | LOCK_NB);
        return std::nullopt;
    }

    int fd() const { return m_file.fd; }

    // Gives an unnamed file a name beside the target (a named one has it already) and closes
    // it: what close() reports is the last word on whether the bytes were written.
    std::optional<QString> finish()
    {
        if (m_name.isEmpty()) {
            const QByteArray own = "/proc/self/fd/" + QByteArray::number(m_file.fd);
            const std::optional<QString> failed = nameFresh([&](const QByteArray& name) {
                if (::linkat(AT_FDCWD, own.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                    return true;
                // Without /proc; this needs a privilege that ordinary users lack.
                return errno == ENOENT && ::linkat(m_file.fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0;
            });
            if (failed)
                return failed;
        }
        m_lock.fd = ::fcntl(m_file.fd, F_DUPFD_CLOEXEC, 0);
        if (::close(std::exchange(m_file.fd, -1)) != 0 && errno != EINTR)
            return reasonOf(errno);
        return std::nullopt;
    }

    // Puts the finished file in the target's place.
    std::optional<QString> commit()
    {
        if (::rename(m_name.constData(), m_target.constData()) != 0)
            return reasonOf(errno);
        m_name.clear();
        return std::nullopt;
    }

private:
    // Calls `make` with fresh names beside the target until it succeeds (the name is then
    // kept) or fails for another reason than the name being taken.
    std::optional<QString> nameFresh(const std::function<bool(const QByteArray&)>& make)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray name = m_target;
            name.append(freshMarker.data(), qsizetype(freshMarker.size()));
            for (int k = 0; k < freshLetters; ++k)
                name += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
            if (make(name)) {
                m_name = name;
                return std::nullopt;
            }
            if (errno != EEXIST)
                return reasonOf(errno);
        }
        return reasonOf(EEXIST);
    }

    const QByteArray m_target;
    Descriptor m_file;
    Descriptor m_lock; // holds the lock once m_file is closed; closed after the name is gone
    QByteArray m_name; // the new file's name, until it is the target's
};

// Removes the entry `name` of the open folder `folder` when it is a regular file of this user
// that no save holds locked. Never through a link.
void removeLeftover(int folder, const char* name)
{
    struct stat entry {};
    if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(entry.st_mode)
        || entry.st_uid != ::geteuid())
        return;
    Descriptor file;
    file.fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened {};
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || opened.st_dev != entry.st_dev || opened.st_ino != entry.st_ino)
        return;
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0)
        return; // a save is writing it (or its file system cannot tell)
    // Still the file that was checked: not put in its place meanwhile by the save that had it.
    struct stat named {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev
        && named.st_ino == opened.st_ino)
        ::unlinkat(folder, name, 0);
}

} // namespace

// The thread that writes what saveLater() hands it, one save at a time, and keeps the outcomes
// for the main thread. Made and destroyed on the main thread.
class StoredFile::Writer {
public:
    using Outcome = std::optional<QString>; // nothing: written; else why not

    // `written` is called on the main thread, in a later turn of the event loop, when outcomes
    // wait to be taken.
    Writer(QString path, std::function<void()> written)
        : m_path(std::move(path))
        , m_written(std::move(written))
        , m_thread([this] { run(); })
    {
    }

    // Writes what is still waiting, then ends the thread.
    ~Writer()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void put(QByteArray bytes)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_pending = std::move(bytes);
        }
        m_wake.notify_one();
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
    }

    std::deque<Outcome> takeOutcomes()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_outcomes, {});
    }

    bool busy() const
    {
        const std::lock_guard lock(m_mutex);
        return m_pending || m_writing || !m_outcomes.empty();
    }

private:
    void run()
    {
        for (;;) {
            QByteArray bytes;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_pending || m_stopping; });
                if (!m_pending)
                    return;
                bytes = std::move(*m_pending);
                m_pending.reset();
                m_writing = true;
            }
            Outcome outcome = replace(m_path, bytes);
            bool first = false;
            {
                const std::lock_guard lock(m_mutex);
                m_writing = false;
                first = m_outcomes.empty();
                m_outcomes.push_back(std::move(outcome));
            }
            m_idle.notify_all();
            // One call for however many outcomes gather before the main thread takes them. Gone
            // with the context when the writer is destroyed first.
            if (first)
                QMetaObject::invokeMethod(&m_context, m_written, Qt::QueuedConnection);
        }
    }

    const QString m_path;
    const std::function<void()> m_written;
    QObject m_context; // lives on the main thread, which runs m_written

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<QByteArray> m_pending; // the latest bytes, not yet begun
    bool m_writing = false;
    bool m_stopping = false;
    std::deque<Outcome> m_outcomes;

    std::thread m_thread; // last: starts once the rest is ready
};

std::variant<QByteArray, Error> StoredFile::read(const QString& path, qint64 limit)
{
    Descriptor file;
    struct stat status {};
    if (std::optional<Error> error = openRegular(path, O_RDONLY, limit, file, status))
        return *error;

    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(status.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > limit)
                break;
            bytes.resize(std::min<qsizetype>(bytes.size() * 2 + 4096, limit + 1));
        }
        const ssize_t got = ::read(file.fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Error{Failure::unreadable, systemError(errno).reason};
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > limit)
        return Error{Failure::tooLarge, QStringLiteral("larger than %1 bytes").arg(limit)};
    bytes.truncate(filled);
    return bytes;
}

std::optional<Error> StoredFile::append(const QString& path, const QByteArray& bytes)
{
    Descriptor file;
    struct stat status {};
    if (std::optional<Error> error =
            openRegular(path, O_WRONLY | O_APPEND, std::numeric_limits<qint64>::max(), file, status))
        return error;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(file.fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return Error{Failure::unreadable, systemError(errno).reason};
        }
        written += put;
    }
    return std::nullopt;
}

StoredFile::StoredFile(QString path, qint64 limit, Reporter reporter)
    : m_path(std::move(path))
    , m_limit(limit)
    , m_reporter(std::move(reporter))
{
}

StoredFile::~StoredFile() = default;

std::optional<QByteArray> StoredFile::load()
{
    std::variant<QByteArray, Error> result = read(m_path, m_limit);
    if (QByteArray* bytes = std::get_if<QByteArray>(&result))
        return std::move(*bytes);
    const Error& error = std::get<Error>(result);
    if (error.failure == Failure::missing)
        return std::nullopt;
    leaveAlone(Event::Kind::leftAlone, error.reason,
               QStringLiteral("left as it is since it could not be read (%1)").arg(error.reason));
    return std::nullopt;
}

void StoredFile::undecodable(const QByteArray& bytes, const QDateTime& moment)
{
    if (bytes.isEmpty())
        return;
    const UnreadableFileCopy copy(m_path, moment);
    if (copy.write(bytes)) {
        report(Event::Kind::copiedAside, copy.path());
        return;
    }
    // The file is now the only copy of whatever it held.
    leaveAlone(Event::Kind::copyFailed, copy.path(),
               QStringLiteral("left as it is since it could not be decoded nor copied to %1").arg(copy.path()));
}

void StoredFile::leaveAlone(Event::Kind kind, const QString& detail, QString why)
{
    m_leftAlone = true;
    m_leftAloneWhy = std::move(why);
    report(kind, detail);
}

std::optional<QString> StoredFile::replace(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return QStringLiteral("no usable path");
    const QString replaced = replacedPath(path);
    const QByteArray target = QFile::encodeName(replaced);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return QStringLiteral("a folder is in its place");
    // A file that already holds these bytes needs no write, which a full disk or a read-only
    // folder would refuse although nothing changes.
    if (exists && S_ISREG(existing.st_mode) && existing.st_size == bytes.size()) {
        const std::variant<QByteArray, Error> held = read(replaced, bytes.size());
        if (const QByteArray* current = std::get_if<QByteArray>(&held); current && *current == bytes)
            return std::nullopt;
    }
    if (exists && ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)
        return reasonOf(errno);

    // Readable by no one else until it has the old file's permissions; a new file gets those
    // the umask leaves.
    Replacement replacement(target);
    if (std::optional<QString> failed = replacement.open(QFile::encodeName(QFileInfo(replaced).absolutePath()), exists ? 0600 : 0666))
        return failed;
    if (exists)
        ::fchmod(replacement.fd(), existing.st_mode & 07777); // failing, it stays private
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t put =
            ::write(replacement.fd(), bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (put < 0 && errno != EINTR)
            return reasonOf(errno);
        if (put > 0)
            written += put;
    }
    // A file system that keeps written bytes in memory may find only now that it has no room
    // for them.
    if (::fsync(replacement.fd()) != 0)
        return reasonOf(errno);
    if (std::optional<QString> failed = replacement.finish())
        return failed;
    return replacement.commit();
}

void StoredFile::removeLeftovers(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return;
    const QFileInfo replaced(replacedPath(path));
    const QByteArray file = QFile::encodeName(replaced.fileName());
    const int folder = ::open(QFile::encodeName(replaced.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    DIR* const listing = ::fdopendir(folder); // takes the descriptor
    if (!listing) {
        ::close(folder);
        return;
    }
    // Listed first, removed after: a listing need not go on as before once an entry is gone.
    std::vector<QByteArray> found;
    while (const dirent* entry = ::readdir(listing)) {
        if (isFreshName(entry->d_name, std::string_view(file.constData(), size_t(file.size()))))
            found.emplace_back(entry->d_name);
    }
    for (const QByteArray& name : found)
        removeLeftover(folder, name.constData());
    ::closedir(listing);
}

bool StoredFile::save(const QByteArray& bytes)
{
    // A write still waiting on the writer thread must not land after these newer bytes.
    finishSaving();
    if (m_leftAlone) {
        report(Event::Kind::saveFailed, m_leftAloneWhy);
        return false;
    }
    if (const std::optional<QString> error = replace(m_path, bytes)) {
        m_lastSaveFailed = true;
        report(Event::Kind::saveFailed, *error);
        return false;
    }
    if (std::exchange(m_lastSaveFailed, false))
        report(Event::Kind::savedAgain, QString());
    return true;
}

void StoredFile::saveLater(QByteArray bytes)
{
    if (m_leftAlone) {
        report(Event::Kind::saveFailed, m_leftAloneWhy);
        return;
    }
    if (!m_writer)
        m_writer = std::make_unique<Writer>(m_path, [this] { reportWritten(); });
    m_writer->put(std::move(bytes));
}

bool StoredFile::finishSaving()
{
    if (m_writer) {
        m_writer->waitUntilIdle();
        reportWritten();
    }
    return !m_leftAlone && !m_lastSaveFailed;
}

bool StoredFile::saving() const
{
    return m_writer && m_writer->busy();
}

void StoredFile::reportWritten()
{
    if (!m_writer)
        return;
    for (const Writer::Outcome& outcome : m_writer->takeOutcomes()) {
        if (outcome) {
            m_lastSaveFailed = true;
            report(Event::Kind::saveFailed, *outcome);
        } else if (std::exchange(m_lastSaveFailed, false)) {
            report(Event::Kind::savedAgain, QString());
        }
    }
}

void StoredFile::report(Event::Kind kind, const QString& detail) const
{
    if (m_reporter)
        m_reporter(Event{kind, m_path, detail});
}
