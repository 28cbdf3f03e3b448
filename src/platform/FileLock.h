#pragma once

#include <QByteArray>
#include <QString>

// A lock that ends with its holder: an exclusive flock() on a file, not the file, so the kernel
// lets it go when the holder's process ends, however it ends. A file that holds no live lock
// (whatever it holds, whoever left it) is taken over as it is; two takers of one file race for
// its flock, which one of them wins. flock() locks belong to an open file, so a second take in
// the same process finds the lock held too.
namespace FileLock {

struct Taken {
    int descriptor = -1; // the open file, locked (close-on-exec); -1 when the lock was not taken
    bool held = false;   // another holder has it
    QString unusable;    // what the entry at the path is, when it can hold no lock ("a link", ...)
    QString problem;     // why the lock cannot be taken otherwise, as a phrase after the path
};

// Takes the lock on the file at `path`, made (0600) when missing. No link is followed and
// nothing blocks (a pipe put there does not hold the caller). The file locked may have been
// removed meanwhile by a holder that ended: what is locked is still what `path` names, else the
// new file is tried.
Taken take(const QByteArray& path);

} // namespace FileLock
