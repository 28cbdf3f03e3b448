/*
 * Opens the file, checks its kind, locks it and then confirms that the path still names it,
 * starting over when it does not. On success the caller owns the descriptor and must keep it open
 * as long as it wants the lock; failed attempts close theirs.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileLock::Taken FileLock::take(const QByteArray& path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (descriptor < 0) {
            const int error = errno;
            if (error == ELOOP)
                return {-1, false, QStringLiteral("a link"), {}};
            return {-1, false, {}, QStringLiteral("cannot be written (%1)").arg(QString::fromLocal8Bit(strerror(error)))};
        }
        struct stat opened {};
        if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(descriptor);
            return {-1, false, QStringLiteral("not a regular file"), {}};
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            // Saved before close(), which may overwrite errno.
            const int error = errno;
            ::close(descriptor);
            if (error == EWOULDBLOCK)
                return {-1, true, {}, {}};
            return {-1, false, {}, QStringLiteral("cannot be locked (%1)").arg(QString::fromLocal8Bit(strerror(error)))};
        }
        // A holder may remove the file between the open and the lock here. Another taker could
        // then create and lock a new file at the same path, and both would seem to hold the lock.
        // Equal device and inode numbers rule that out.
        struct stat named {};
        if (::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            return {descriptor, false, {}, {}};
        ::close(descriptor);
    }
    return {-1, false, {}, QStringLiteral("cannot be locked (it is replaced again and again)")};
}
