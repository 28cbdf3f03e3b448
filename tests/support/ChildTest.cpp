/*
 * Runs one test by starting this same executable again: through setpriv as nobody, through the
 * caller's launcher, or directly. The ids reported to the parent, the check for obstacles and the
 * run itself rest on one test of whether root is given up, so they agree.
 */
#include "support/ChildTest.h"

#include "support/OtherUser.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace {

// Only root can switch user; for anyone else `asNobody` changes nothing.
bool dropsRoot(bool asNobody)
{
    return asNobody && ::geteuid() == 0;
}

QString thisProgram()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

} // namespace

unsigned childUser(bool asNobody)
{
    // Has to match what the name nobody means to setpriv below, or files prepared for the child
    // belong to someone else.
    return dropsRoot(asNobody) ? 65534u : unsigned(::geteuid());
}

unsigned childGroup(bool asNobody)
{
    return dropsRoot(asNobody) ? 65534u : unsigned(::getegid());
}

std::optional<QString> childCannotRun(bool asNobody)
{
    if (!dropsRoot(asNobody))
        return std::nullopt;
    return OtherUser::unavailable(thisProgram());
}

ChildRun runChildTest(const QString& testName, const QMap<QString, QString>& environment, bool asNobody, int timeoutMs,
                      const QStringList& launcher)
{
    ChildRun run;
    QString program = thisProgram();
    // Without the first flag a disabled test is skipped and the child still exits with 0, which
    // would pass for success.
    QStringList arguments{QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + testName};
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    QProcess child;
    if (dropsRoot(asNobody)) {
        // nobody may not enter the checkout: the program, the files the sanitizers read and the
        // working folder are ones it can reach.
        const std::optional<QString> reachable = OtherUser::reachableProgram(program);
        const std::optional<QProcessEnvironment> readable = OtherUser::readableSanitizerOptions(variables);
        const std::optional<QString> folder = OtherUser::reachableFolder();
        if (!reachable || !readable || !folder) {
            run.errors = childCannotRun(asNobody).value_or(QString()).toUtf8();
            return run;
        }
        arguments = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                QStringLiteral("--clear-groups"), *reachable}
                  + arguments;
        program = QStringLiteral("setpriv");
        variables = *readable;
        child.setWorkingDirectory(*folder);
    } else if (!launcher.isEmpty()) {
        // A launcher of `unshare -r` gives `unshare -r <program> --gtest_...`.
        arguments = launcher.mid(1) + QStringList{program} + arguments;
        program = launcher.constFirst();
    }
    // Comes after `variables` may have been replaced above, so the caller's entries are kept and
    // win.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        variables.insert(it.key(), it.value());
    child.setProcessEnvironment(variables);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start(program, arguments);
    run.finished = child.waitForFinished(timeoutMs) && child.exitStatus() == QProcess::NormalExit
                && child.exitCode() == 0;
    // Still running here means that the time ran out; output written until then is still returned.
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    run.output = child.readAllStandardOutput();
    run.errors = child.readAllStandardError();
    return run;
}
