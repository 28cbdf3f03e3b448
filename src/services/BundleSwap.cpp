#include "services/BundleSwap.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/statvfs.h>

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

std::optional<QString> BundleSwap::notReplaceable(const QString& path, uid_t user)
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
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return QStringLiteral("others may write to %1").arg(path);
    struct statvfs volume {};
    if (::statvfs(native.constData(), &volume) != 0 || (volume.f_flag & ST_RDONLY) != 0)
        return QStringLiteral("%1 is on a read-only file system").arg(path);
    return std::nullopt;
}
