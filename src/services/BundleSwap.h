#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include <sys/types.h>

// Putting a new bundle in the running bundle's place. The exchange is done by a small shell
// script that outlives the program: it waits (at most 30 seconds) until the program's process
// has ended, renames the running bundle to "<bundle>.previous", renames the new one into its
// place and only then removes the old one; when the new bundle cannot be moved in, the old one
// is renamed back. It then removes the work folder and starts "<bundle>/bin/quorvant": the new
// program, or the old one again. The new bundle lies in a work folder beside the running one,
// so that both renames stay on one file system. The paths reach the script as arguments,
// never as part of its text.
namespace BundleSwap {

inline const QString shell = QStringLiteral("/bin/sh");

// The script, for `shell -c`.
QString script();
// The arguments of `shell`: "-c", the script, its name and the four values it takes.
QStringList arguments(qint64 processId, const QString& bundle, const QString& newBundle, const QString& workFolder);

// Why `user` may not replace the file or folder at `path`; none when it may: it exists, is
// not a link, belongs to that user (never the superuser), no one else may write to it (its
// group may only when that is `privateGroup`), and its file system is mounted writable.
std::optional<QString> notReplaceable(const QString& path, uid_t user, std::optional<gid_t> privateGroup);
// The same with the user's own private group, as the system's user database gives it.
std::optional<QString> notReplaceable(const QString& path, uid_t user);

// The user's private group: their primary group when it has their name and no member but
// them; none otherwise, for the superuser, and when the user is unknown.
std::optional<gid_t> privateGroupOf(uid_t user);

} // namespace BundleSwap
