#include "services/BundleSwap.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Runs a reentrant lookup of the user or group database with a buffer that grows until the
// record fits; false when there is no such record or the lookup fails.
template <typename Lookup>
bool lookUp(Lookup lookup)
{
    std::vector<char> buffer(4096);
    for (;;) {
        const int error = lookup(buffer);
        if (error != ERANGE)
            return error == 0;
        if (buffer.size() >= (size_t(1) << 24))
            return false;
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

// $1 the process to wait for, $2 the running bundle, $3 the new bundle, $4 the work folder.
// A process that has ended but was not yet collected by its parent (a zombie, state Z in
// /proc/<pid>/stat, read after the last ") " since the program's name may hold one) counts
// as ended: it holds nothing any more.
QString BundleSwap::script()
{
    return QStringLiteral(R"(ended() { ! kill -0 "$1" 2>/dev/null || { read -r s < "/proc/$1/stat" && s=${s##*") "} && [ "${s%% *}" = Z ]; } 2>/dev/null; }
n=0
until ended "$1"; do
  n=$((n + 1)); if [ "$n" -gt 150 ]; then /bin/rm -rf -- "$4"; exit 1; fi
  /bin/sleep 0.2
done
old="$2"; new="$3"; keep="$2.previous"
/bin/rm -rf -- "$keep"
if /bin/mv -T -- "$old" "$keep"; then
  if /bin/mv -T -- "$new" "$old"; then /bin/rm -rf -- "$keep"; else /bin/mv -T -- "$keep" "$old"; fi
fi
/bin/rm -rf -- "$4"
exec "$old/bin/quorvant")");
}

QStringList BundleSwap::arguments(qint64 processId, const QString& bundle, const QString& newBundle,
                                  const QString& workFolder)
{
    return {QStringLiteral("-c"), script(), QStringLiteral("quorvant-update"), QString::number(processId),
            bundle, newBundle, workFolder};
}

std::optional<gid_t> BundleSwap::privateGroupOf(uid_t user)
{
    if (user == 0)
        return std::nullopt;
    passwd account{};
    passwd* foundAccount = nullptr;
    QByteArray name;
    if (!lookUp([&](std::vector<char>& buffer) {
            const int error = ::getpwuid_r(user, &account, buffer.data(), buffer.size(), &foundAccount);
            if (error == 0 && foundAccount)
                name = QByteArray(account.pw_name);
            return error == 0 && !foundAccount ? ENOENT : error;
        }))
        return std::nullopt;
    const gid_t primary = account.pw_gid;
    bool privateGroup = false;
    group entry{};
    group* foundGroup = nullptr;
    if (!lookUp([&](std::vector<char>& buffer) {
            const int error = ::getgrgid_r(primary, &entry, buffer.data(), buffer.size(), &foundGroup);
            if (error != 0 || !foundGroup)
                return error == 0 ? ENOENT : error;
            privateGroup = name == entry.gr_name;
            for (char** member = entry.gr_mem; privateGroup && member && *member; ++member)
                privateGroup = name == *member;
            return 0;
        }))
        return std::nullopt;
    return privateGroup ? std::optional<gid_t>(primary) : std::nullopt;
}

std::optional<QString> BundleSwap::notReplaceable(const QString& path, uid_t user)
{
    return notReplaceable(path, user, privateGroupOf(user));
}

std::optional<QString> BundleSwap::notReplaceable(const QString& path, uid_t user, std::optional<gid_t> privateGroup)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return QStringLiteral("%1 cannot be examined").arg(path);
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("%1 is a link").arg(path);
    if (user == 0)
        return QStringLiteral("the program runs as the superuser");
    if (info.st_uid != user)
        return QStringLiteral("%1 belongs to another user").arg(path);
    if ((info.st_mode & S_IWUSR) == 0)
        return QStringLiteral("%1 is read-only").arg(path);
    // A group that is the user's alone (a user private group, whose umask of 002 makes new
    // folders group-writable) lets no one else write.
    const bool groupIsTheUser = privateGroup && info.st_gid == *privateGroup;
    if ((info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && !groupIsTheUser))
        return QStringLiteral("others may write to %1").arg(path);
    struct statvfs volume {};
    if (::statvfs(native.constData(), &volume) != 0 || (volume.f_flag & ST_RDONLY) != 0)
        return QStringLiteral("%1 is on a read-only file system").arg(path);
    return std::nullopt;
}
