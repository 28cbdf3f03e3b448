#pragma once

// What a child run as another user (nobody, when the tests run as root) needs from this test
// program, put where that user can reach it. The checkout, and with it the build folder and the
// sanitizer suppressions file CI names, may sit in a folder only its owner can enter (a private
// home, a `mktemp -d` folder).

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace OtherUser {

// Whether a user who is neither the owner nor in the group of `path` and its folders can enter
// every folder above it and read it (and run it, with `executable`).
bool canReach(const QString& path, bool executable);

// `program` when another user can run it where it is, else a copy of it in a folder any user
// can enter (made once for the whole test program). Nothing when no such copy can be made.
std::optional<QString> reachableProgram(const QString& program);

// A folder any user can enter, for the child's working folder and what it is given; nothing
// when none can be made.
std::optional<QString> reachableFolder();

// `environment` with every sanitizer suppressions file it names (ASAN_OPTIONS, LSAN_OPTIONS,
// UBSAN_OPTIONS) that another user cannot read replaced by a copy that any user can. Nothing
// when such a copy cannot be made.
std::optional<QProcessEnvironment> readableSanitizerOptions(QProcessEnvironment environment);

// Why no child can be given what it needs as another user; nothing when it can.
std::optional<QString> unavailable(const QString& program);

} // namespace OtherUser
