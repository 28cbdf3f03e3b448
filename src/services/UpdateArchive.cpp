/*
 * Unpacks a zip archive into an existing folder through libarchive, in two passes over the same
 * file. The first pass reads the headers and refuses bad paths, hard links, special files,
 * excessive sizes and links that lead outside, before anything is written. The second pass opens
 * the archive again, compares each path with the list from the first and writes the entries below
 * the folder's resolved path. The helpers call libarchive through la(), so unpack() must have
 * found the library usable before any of them runs.
 */
#include "services/UpdateArchive.h"

#include "platform/LazyLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>

namespace {

// The functions of libarchive an unpacking uses. The library is opened at the first unpacking,
// so that the program's start does not load it.
struct LibArchive {
    decltype(&::archive_entry_filetype) archive_entry_filetype = nullptr;
    decltype(&::archive_entry_hardlink) archive_entry_hardlink = nullptr;
    decltype(&::archive_entry_pathname_utf8) archive_entry_pathname_utf8 = nullptr;
    decltype(&::archive_entry_perm) archive_entry_perm = nullptr;
    decltype(&::archive_entry_set_perm) archive_entry_set_perm = nullptr;
    decltype(&::archive_entry_size) archive_entry_size = nullptr;
    decltype(&::archive_entry_size_is_set) archive_entry_size_is_set = nullptr;
    decltype(&::archive_entry_symlink_utf8) archive_entry_symlink_utf8 = nullptr;
    decltype(&::archive_entry_update_pathname_utf8) archive_entry_update_pathname_utf8 = nullptr;
    decltype(&::archive_errno) archive_errno = nullptr;
    decltype(&::archive_error_string) archive_error_string = nullptr;
    decltype(&::archive_read_data_block) archive_read_data_block = nullptr;
    decltype(&::archive_read_free) archive_read_free = nullptr;
    decltype(&::archive_read_new) archive_read_new = nullptr;
    decltype(&::archive_read_next_header) archive_read_next_header = nullptr;
    decltype(&::archive_read_open_filename) archive_read_open_filename = nullptr;
    decltype(&::archive_read_support_format_zip) archive_read_support_format_zip = nullptr;
    decltype(&::archive_write_close) archive_write_close = nullptr;
    decltype(&::archive_write_data_block) archive_write_data_block = nullptr;
    decltype(&::archive_write_disk_new) archive_write_disk_new = nullptr;
    decltype(&::archive_write_disk_set_options) archive_write_disk_set_options = nullptr;
    decltype(&::archive_write_finish_entry) archive_write_finish_entry = nullptr;
    decltype(&::archive_write_free) archive_write_free = nullptr;
    decltype(&::archive_write_header) archive_write_header = nullptr;
};

// The chain ends at the first function the library lacks, which makes the whole table unusable. A
// new member must be added both above and here, or it would be called through a null pointer.
bool resolveAll(QLibrary& library, LibArchive& table)
{
    return QUORVANT_LAZY_RESOLVE(library, table, archive_entry_filetype)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_entry_hardlink)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_entry_pathname_utf8)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_entry_perm)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_entry_set_perm)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_entry_size)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_entry_size_is_set)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_entry_symlink_utf8)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_entry_update_pathname_utf8)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_errno)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_error_string)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_read_data_block)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_read_free)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_read_new)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_read_next_header)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_read_open_filename)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_read_support_format_zip)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_write_close)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_write_data_block)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_write_disk_new)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_write_disk_set_options)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_write_finish_entry)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_write_free)
        && QUORVANT_LAZY_RESOLVE(library, table, archive_write_header);
}

LazyLibrary<LibArchive>& archiveLibrary()
{
    static LazyLibrary<LibArchive> library(QStringLiteral("archive"), 13, resolveAll);
    return library;
}

// The library, once unpack() has found it usable.
const LibArchive& la()
{
    return *archiveLibrary().functions();
}

// Bounds the walk through links that point at each other, which would otherwise never end.
constexpr int maxLinkHops = 40;
constexpr size_t readBlockSize = 64 * 1024;

// Runs only for a non-null handle, which la() must have supplied, so the table is present. The
// same holds for the writer below.
struct ReaderFree {
    void operator()(archive* reader) const { la().archive_read_free(reader); }
};
struct WriterFree {
    void operator()(archive* writer) const { la().archive_write_free(writer); }
};
using Reader = std::unique_ptr<archive, ReaderFree>;
using Writer = std::unique_ptr<archive, WriterFree>;

// Whether the writer failed for a reason of this computer's (a full or read-only disk, no
// permission, no memory) rather than for what the archive holds.
bool failedHere(archive* writer)
{
    // The error number is that of the writer's last failure, so ask before making another call on
    // it.
    switch (la().archive_errno(writer)) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EIO:
    case EACCES:
    case EPERM:
    case ENOMEM:
    case EMFILE:
    case ENFILE:
        return true;
    // What is not listed counts against the archive, for instance a path that needs a folder where
    // the archive put a file.
    default:
        return false;
    }
}

// The text belongs to the handle and goes with it, so it is copied into a QString while the handle
// still lives.
QString errorOf(archive* handle)
{
    const char* text = la().archive_error_string(handle);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

// The path's pieces without empty ones and "."; none for an absolute path or one with "..".
std::optional<QStringList> cleanPieces(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    QStringList pieces;
    for (const QString& piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Refused even where it would stay inside: "a/../b" gives nothing, while "./a//b" gives
        // "a" and "b". A path such as "./" gives an empty list, which is not the same as a
        // refusal.
        if (piece == QLatin1String(".."))
            return std::nullopt;
        if (piece != QLatin1String("."))
            pieces.append(piece);
    }
    return pieces;
}

// Returns null and fills `problem` on failure; otherwise `problem` is left alone. Both passes open
// the archive through here, so they read it with the same settings.
Reader openArchive(const QString& path, QString& problem)
{
    Reader reader(la().archive_read_new());
    if (!reader) {
        problem = QStringLiteral("no memory for the archive reader");
        return nullptr;
    }
    // No other format is enabled, so a tar file, for example, fails to open or to read.
    la().archive_read_support_format_zip(reader.get());
    // The reader is still alive when the message is built, since errorOf() asks it for the reason;
    // returning null then frees it.
    if (la().archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), readBlockSize) != ARCHIVE_OK) {
        problem = QStringLiteral("the archive cannot be opened: %1").arg(errorOf(reader.get()));
        return nullptr;
    }
    return reader;
}

struct Checked {
    QString path; // clean, relative
};

// The first pass: every entry's header, nothing written. The clean paths in archive order.
std::optional<QString> checkEntries(const QString& archivePath, const UpdateArchive::Limits& limits,
                                    QList<Checked>& entries)
{
    QString problem;
    const Reader reader = openArchive(archivePath, problem);
    if (!reader)
        return problem;
    // Link paths and their targets as they will stand once everything is unpacked: a later entry
    // with the same path replaces an earlier one.
    QMap<QString, QString> links;
    qint64 announced = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = la().archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // A mere warning from libarchive is refused as well, because only ARCHIVE_OK passes.
        if (status != ARCHIVE_OK)
            return QStringLiteral("the archive cannot be read: %1").arg(errorOf(reader.get()));
        // Tested before the entry is added, so exactly maxEntries are allowed: with a limit of 3,
        // the fourth header is refused.
        if (entries.size() >= limits.maxEntries)
            return QStringLiteral("the archive holds more than %1 entries").arg(limits.maxEntries);

        const char* name = la().archive_entry_pathname_utf8(entry);
        const QString written = name ? QString::fromUtf8(name) : QString();
        // An entry without a readable name becomes an empty text, has no pieces and is refused
        // below, as is one that names only the folder itself.
        const std::optional<QStringList> pieces = cleanPieces(written);
        if (!pieces || pieces->isEmpty())
            return QStringLiteral("the entry \"%1\" leaves the folder").arg(written);
        const QString path = pieces->join(QLatin1Char('/'));

        if (la().archive_entry_hardlink(entry))
            return QStringLiteral("the entry \"%1\" is a hard link").arg(written);
        switch (la().archive_entry_filetype(entry)) {
        case AE_IFLNK: {
            const char* target = la().archive_entry_symlink_utf8(entry);
            // A missing target is stored as an empty text, which linkLeavingFolder() treats as
            // leading out.
            links.insert(path, target ? QString::fromUtf8(target) : QString());
            break;
        }
        case AE_IFREG:
        case AE_IFDIR:
            // A file or folder at this path takes the place of an earlier link, so that link must
            // no longer be followed.
            links.remove(path);
            break;
        default:
            return QStringLiteral("the entry \"%1\" is neither a file, a folder nor a link").arg(written);
        }
        // A zip entry may leave its size out of the header, so this sum is only an early refusal;
        // copyData() counts the bytes that really come out.
        if (la().archive_entry_size_is_set(entry)) {
            announced += la().archive_entry_size(entry);
            if (la().archive_entry_size(entry) < 0 || announced > limits.maxBytes)
                return QStringLiteral("the archive unpacks to more than %1 bytes").arg(limits.maxBytes);
        }
        entries.append(Checked{path});
    }
    // Done only after the last header, because a link may run through another link that comes
    // later in the archive.
    if (const std::optional<QString> leaving = UpdateArchive::linkLeavingFolder(links))
        return QStringLiteral("the link \"%1\" leads out of the folder").arg(*leaving);
    return std::nullopt;
}

// Copies one entry's data block by block. `written` runs on across the entries, so the limit holds
// for the whole archive and not for each file. `here` is set only when the writer fails, as
// reading errors and excess size lie with the archive.
std::optional<QString> copyData(archive* reader, archive* writer, qint64& written, qint64 maxBytes, bool& here)
{
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = la().archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return std::nullopt;
        if (status != ARCHIVE_OK)
            return QStringLiteral("the archive cannot be read: %1").arg(errorOf(reader));
        written += qint64(size);
        // Tested before the block is written. With a limit of 100, a block of 60 passes and a
        // following one of 50 makes 110 and is refused, leaving 60 on the disk.
        if (written > maxBytes)
            return QStringLiteral("the archive unpacks to more than %1 bytes").arg(maxBytes);
        if (la().archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) {
            here = failedHere(writer);
            return QStringLiteral("cannot write: %1").arg(errorOf(writer));
        }
    }
}

// The second pass: the same entries written below `folder` (a path without links). `here` is
// set when it failed for a reason of this computer's.
std::optional<QString> writeEntries(const QString& archivePath, const QString& root, const QList<Checked>& entries,
                                    const UpdateArchive::Limits& limits, bool& here)
{
    QString problem;
    const Reader reader = openArchive(archivePath, problem);
    if (!reader)
        return problem;
    Writer writer(la().archive_write_disk_new());
    if (!writer) {
        here = true;
        return QStringLiteral("no memory for the archive writer");
    }
    // The paths are made absolute below the folder, which is why the flag against absolute
    // paths cannot be used: the entries' own paths were checked for that in the first pass.
    la().archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME
                                                          | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                                          | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    qint64 written = 0;
    archive_entry* entry = nullptr;
    // Goes by the list from the first pass, so entries appended to the archive since then are not
    // written. An archive that has become shorter ends early, which is not ARCHIVE_OK and fails.
    for (const Checked& checked : entries) {
        if (la().archive_read_next_header(reader.get(), &entry) != ARCHIVE_OK)
            return QStringLiteral("the archive cannot be read: %1").arg(errorOf(reader.get()));
        const char* name = la().archive_entry_pathname_utf8(entry);
        const std::optional<QStringList> pieces = cleanPieces(name ? QString::fromUtf8(name) : QString());
        // The first pass judged paths, so a different path at the same position means that its
        // verdict no longer applies.
        if (!pieces || pieces->join(QLatin1Char('/')) != checked.path)
            return QStringLiteral("the archive changed while it was unpacked");
        // The clean path is used instead of the written one, so "./a//b" lands at "a/b" below the
        // folder, the same path that the link check used.
        la().archive_entry_update_pathname_utf8(entry, (root + QLatin1Char('/') + checked.path).toUtf8().constData());
        // Folders stay the owner's to change, or a later update could not remove this one.
        const bool folder = la().archive_entry_filetype(entry) == AE_IFDIR;
        // The mask drops write access for group and others and the set-user-ID bit: 0666 becomes
        // 0644 and 04755 becomes 0755. A folder stored as 0555 becomes 0755, so its owner can
        // still remove what is in it.
        la().archive_entry_set_perm(entry, (la().archive_entry_perm(entry) & 0755) | (folder ? 0700 : 0));
        if (la().archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
            here = failedHere(writer.get());
            return QStringLiteral("cannot write \"%1\": %2").arg(checked.path, errorOf(writer.get()));
        }
        // Folders and links are complete with their header; only files have data to copy.
        if (la().archive_entry_filetype(entry) == AE_IFREG) {
            if (std::optional<QString> failed = copyData(reader.get(), writer.get(), written, limits.maxBytes, here))
                return failed;
        }
        if (la().archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
            here = failedHere(writer.get());
            return QStringLiteral("cannot write \"%1\": %2").arg(checked.path, errorOf(writer.get()));
        }
    }
    // Closing applies the permissions and times of folders that libarchive put off until their
    // contents were written. Called explicitly because the deleter would discard a failure.
    if (la().archive_write_close(writer.get()) != ARCHIVE_OK) {
        here = failedHere(writer.get());
        return QStringLiteral("cannot finish writing: %1").arg(errorOf(writer.get()));
    }
    return std::nullopt;
}

} // namespace

// Follows each link on the text of the paths alone, without touching the disk, and returns the
// first one in the map's order that leads out. Keys must be clean relative paths, as cleanPieces()
// makes them. A link to something absent inside the folder is accepted.
std::optional<QString> UpdateArchive::linkLeavingFolder(const QMap<QString, QString>& links)
{
    for (auto link = links.begin(); link != links.end(); ++link) {
        // `at` is the place reached so far, as pieces below the folder; empty means the folder
        // itself. For "App/lib/x" it starts as "App", "lib", and the target "../../../etc" removes
        // both, then meets ".." with nothing left and leaves.
        QStringList at = link.key().split(QLatin1Char('/'));
        at.removeLast(); // the folder holding the link
        QString target = link.value();
        QStringList pending;
        int hops = 0;
        bool leaves = false;
        for (;;) {
            // The link's own target counts as the first hop, so 40 targets are followed and the
            // 41st is refused. Two links that point at each other end here.
            if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || ++hops > maxLinkHops) {
                leaves = true;
                break;
            }
            // The new target's pieces go before what was still to be walked. If "a" links to
            // "b/c", the path "a/d" continues as "b", "c", "d".
            pending = target.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
            target.clear();
            // Stops when the pieces run out or when another link supplies a new target.
            while (!pending.isEmpty() && target.isEmpty()) {
                const QString piece = pending.takeFirst();
                if (piece == QLatin1String("."))
                    continue;
                if (piece == QLatin1String("..")) {
                    if (at.isEmpty()) {
                        leaves = true;
                        break;
                    }
                    at.removeLast();
                    continue;
                }
                at.append(piece);
                // Looked up after each piece and not just at the end, since a link in the middle
                // of a path changes what a following ".." means.
                const auto next = links.constFind(at.join(QLatin1Char('/')));
                if (next != links.constEnd()) {
                    // Through another link: its target takes its place.
                    at.removeLast();
                    target = next.value();
                }
            }
            // No new target here means that every piece was walked without leaving, so this link
            // stays inside.
            if (leaves || target.isEmpty())
                break;
        }
        if (leaves)
            return link.key();
    }
    return std::nullopt;
}

// Returns nothing on success. The first value of a failure tells whether the reason lies with this
// computer (true) or with the archive (false). A failure in the second pass leaves the files
// written so far in the folder; nothing here removes them.
std::optional<UpdateArchive::Failure> UpdateArchive::unpack(const QString& archivePath, const QString& folder,
                                                            const Limits& limits)
{
    if (!archiveLibrary().functions())
        return Failure{true, QStringLiteral("libarchive cannot be used: %1").arg(archiveLibrary().problem())};
    QList<Checked> entries;
    // Whatever the first pass reports counts against the archive, including that it cannot be
    // opened. The folder is still untouched at this point.
    if (std::optional<QString> refused = checkEntries(archivePath, limits, entries))
        return Failure{false, *refused};
    // Nothing is written through a link, not even one on the way to the folder.
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so the folder must be created
    // before the call.
    if (resolved.isEmpty())
        return Failure{true, QStringLiteral("%1 does not exist").arg(folder)};
    // Stays false unless the second pass meets a failure of this computer's, so a changed or
    // damaged archive is still reported as the archive's fault.
    bool here = false;
    if (std::optional<QString> failed = writeEntries(archivePath, resolved, entries, limits, here))
        return Failure{here, *failed};
    return std::nullopt;
}
