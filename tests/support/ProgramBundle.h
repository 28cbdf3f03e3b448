#pragma once

// The program as the install step lays it out, for tests that run it from its bundle, and
// handing a test's files to the unprivileged user such a test runs the program as.

#include <QJsonObject>
#include <QString>

#include <sys/types.h>

namespace ProgramBundle {

// Lays out this build's bundle at `prefix` (the install step, stripped). Empty when that
// worked, else what went wrong.
QString install(const QString& prefix);

// Changes some keys of a bundle's Info.json; false when it cannot be written.
bool setInfo(const QString& bundle, const QJsonObject& changes);

// Gives `root` and everything below it (links themselves, not their targets) to `user` and
// `group`; false when one of them could not be given.
bool giveTree(const QString& root, uid_t user, gid_t group);

} // namespace ProgramBundle
