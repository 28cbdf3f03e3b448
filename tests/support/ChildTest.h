#pragma once

// Runs one test of this test program in a child process: for what must happen in another
// process (reading back what an earlier one wrote) or as an ordinary user (CI runs as root,
// which writes anywhere and hides permission faults).

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct ChildRun {
    bool finished = false; // ended in time with status 0
    QByteArray output;
    QByteArray errors;
};

// Runs the (disabled) test `testName` ("Suite.DISABLED_Name") of this program with `environment`
// added to its own. `asNobody`: when this program is root, the child runs as nobody/nogroup
// (setpriv); otherwise as this user. `launcher`, when given (and not `asNobody`), is the command
// and arguments that start the program (`unshare` and its options, say). The child is ended
// after `timeoutMs`.
ChildRun runChildTest(const QString& testName, const QMap<QString, QString>& environment, bool asNobody,
                      int timeoutMs = 60000, const QStringList& launcher = {});

// Why the child cannot run as `asNobody` asks: nobody cannot reach this program or what it
// needs, and no copy can be put where it can. Nothing when it can run; a test then skips.
std::optional<QString> childCannotRun(bool asNobody);

// The user and group the child runs as with `asNobody`, for the files the parent prepares.
unsigned childUser(bool asNobody);
unsigned childGroup(bool asNobody);
