#pragma once

#include <QMap>
#include <QString>

#include <optional>

// Unpacking a release archive (zip, through libarchive, in this process).
//
// Every entry is checked before anything is written, and nothing is written when one fails:
// its path must be relative and free of ".." (a leading "./" and doubled slashes are
// harmless); it must be a file, a folder or a symbolic link; a link must be relative and
// resolve inside the folder, also through the archive's other links; the archive may hold at
// most `maxEntries` entries and announce at most `maxBytes`. While writing, the bytes
// actually written are counted and the unpacking stops past `maxBytes`; nothing is written
// through a link. Permissions are kept, less the set-id and sticky bits and write access for
// group and others; folders stay open to their owner, so that the bundle can later be removed.
//
// Blocking; any thread (a worker: an archive of 100 MB takes seconds).
namespace UpdateArchive {

struct Limits {
    int maxEntries = 20000;
    qint64 maxBytes = 1'000'000'000; // unpacked, all entries together
};

struct Failure {
    // True when this computer could not unpack (a full or read-only disk, no permission,
    // libarchive missing); false when the archive itself is refused or unreadable.
    bool here = false;
    QString why; // for the log

    bool operator==(const Failure&) const = default;
};

// Unpacks the archive at `archivePath` into `folder`, which must exist and be empty. None on
// success, otherwise why not (`folder` may then hold part of the archive).
std::optional<Failure> unpack(const QString& archivePath, const QString& folder, const Limits& limits);

// The links of an archive, each link's clean relative path to its target as written; none
// when each resolves inside the folder, otherwise the first link that does not. A chain of
// more than 40 links counts as leaving.
std::optional<QString> linkLeavingFolder(const QMap<QString, QString>& links);

} // namespace UpdateArchive
