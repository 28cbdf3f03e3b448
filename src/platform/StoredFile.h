#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// One of the program's own data files ("modes.json", "usage.json", "preferences.json"): read
// once, when its owner is made, and rewritten whole at every change.
//
// Nothing in the file can stall or exhaust the program: it is opened without blocking, read
// only when it is a regular file and never past a size limit. A file that is there but cannot
// be read is the user's and is left alone for the rest of the run; so is one that cannot be
// decoded when its bytes cannot be copied aside first (UnreadableFileCopy). Changes then stay
// in memory, and each save says it failed.
//
// A file that changes often and may be large is better saved with saveLater(): the bytes go to
// a thread of the file's own, which writes them while the caller goes on; bytes given again
// before the thread has begun the previous ones replace them, so the file always ends with the
// latest.
//
// What happens to the file goes to the reporter, for the diagnostic log and, when a save
// fails, the user. Main thread only; the reporter is called on the main thread, inside load(),
// undecodable(), save(), saveLater() (for a file left alone) and finishSaving(), and, for the
// outcome of saveLater(), in a later turn of the event loop.
class StoredFile {
public:
    enum class Failure {
        missing,    // nothing at the path (a link to nothing too)
        notRegular, // a folder, a device, a pipe, a socket, ...
        tooLarge,   // more bytes than the limit
        unreadable, // there, but it could not be opened or read
    };
    struct Error {
        Failure failure;
        QString reason; // plain English, for the diagnostic log
    };

    struct Event {
        enum class Kind {
            leftAlone,   // there but unreadable; `detail` says why
            copiedAside, // undecodable; `detail` is the copy's path
            copyFailed,  // undecodable, and no copy could be made at `detail`: left alone
            saveFailed,  // `detail` says why; the file is as it was
            savedAgain,  // the first save that worked after one that failed
        };
        Kind kind;
        QString path;
        QString detail;
    };
    using Reporter = std::function<void(const Event&)>;

    // The bytes of the regular file at `path` (links followed), at most `limit` of them. The
    // kind is checked before the file is opened, since opening a device can have effects of
    // its own, and again on the open file; the read stops one byte past the limit, so a file
    // swapped or growing meanwhile cannot make it read more.
    static std::variant<QByteArray, Error> read(const QString& path, qint64 limit);

    // Appends `bytes` to the regular file at `path`, opened the same way as by read(); nothing
    // is written anywhere else. Nothing on success; `missing` when there is no file yet.
    static std::optional<Error> append(const QString& path, const QByteArray& bytes);

    // Replaces the file at `path` (the file a link there leads to) with `bytes` in one piece:
    // they go to a new file in the same folder, which takes the old one's place only once every
    // byte is written and synced to the disk. Nothing when `bytes` now fill the file; else why
    // not (plain English, for the log), and the old file, if any, is as it was, with no other
    // file left behind. A file that already holds exactly `bytes` is left as it is, and that
    // counts as written. An existing file the program may not write is not replaced. The new
    // file keeps the old one's permissions. Any thread; every file the program writes whole
    // is written this way.
    static std::optional<QString> replace(const QString& path, const QByteArray& bytes);

    // Removes what saves of the file at `path` that were cut short (the program killed between
    // naming the new file and putting it in the file's place) left beside the file replace()
    // writes: the regular files of this user named as replace() names its new files (the file's
    // name, ".quorvant-new-" and six letters or digits), and only those. Links, folders, other
    // users' files and other names (a person's "modes.json.backup") stay, and so does a new
    // file that a save, of this process or another, is still writing. For the start, before the
    // file's first save. Any thread.
    static void removeLeftovers(const QString& path);

    // `reporter` may be empty.
    StoredFile(QString path, qint64 limit, Reporter reporter);
    // Waits for the bytes given to saveLater() to be written, so that the file ends with the
    // latest of them, but reports nothing: the reporter's owner may already be gone.
    ~StoredFile();
    StoredFile(const StoredFile&) = delete;
    StoredFile& operator=(const StoredFile&) = delete;

    const QString& path() const { return m_path; }

    // The file's bytes; nothing when it is missing, or when it cannot be read (reported, and
    // the file is left alone from now on).
    std::optional<QByteArray> load();
    // For bytes from load() that do not decode: copies them aside, the copy named after
    // `moment`, so that the next save may replace the file; when the copy fails, the file is
    // left alone from now on. Empty bytes need no copy.
    void undecodable(const QByteArray& bytes, const QDateTime& moment);
    // Replaces the file with `bytes` in one piece (replace()), unless it is left alone. A
    // failure is reported and leaves the file as it was; the next save tries again. True when
    // the bytes are now in the file: false after a failure, and always while the file is left
    // alone, when every save is reported as failed (the change stays in memory only).
    bool save(const QByteArray& bytes);
    // save() on the file's writer thread: returns at once. Bytes not yet begun when newer ones
    // come are never written. Its failure is reported like that of save(), in a later turn of
    // the event loop or by finishSaving(), whichever comes first; that of a file left alone at
    // once.
    void saveLater(QByteArray bytes);
    // Waits until the bytes last given to saveLater() are written or have failed, and reports
    // what is still to be reported. Then answers as save() would have for them: true when the
    // latest bytes are in the file.
    bool finishSaving();
    // True while bytes given to saveLater() are waiting or being written, or their outcome is
    // not yet reported.
    bool saving() const;
    bool leftAlone() const { return m_leftAlone; }

private:
    class Writer;

    void report(Event::Kind kind, const QString& detail) const;
    void leaveAlone(Event::Kind kind, const QString& detail, QString why);
    // Reports the outcomes of the writer's finished saves, oldest first.
    void reportWritten();

    QString m_path;
    qint64 m_limit;
    Reporter m_reporter;
    bool m_leftAlone = false;
    QString m_leftAloneWhy; // for the failed saves of a file left alone
    bool m_lastSaveFailed = false;
    std::unique_ptr<Writer> m_writer; // made by the first saveLater()
};
