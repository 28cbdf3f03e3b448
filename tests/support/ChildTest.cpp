#include "support/ChildTest.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace {

bool dropsRoot(bool asNobody)
{
    return asNobody && ::geteuid() == 0;
}

} // namespace

unsigned childUser(bool asNobody)
{
    return dropsRoot(asNobody) ? 65534u : unsigned(::geteuid());
}

unsigned childGroup(bool asNobody)
{
    return dropsRoot(asNobody) ? 65534u : unsigned(::getegid());
}

ChildRun runChildTest(const QString& testName, const QMap<QString, QString>& environment, bool asNobody, int timeoutMs)
{
    QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    QStringList arguments{QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + testName};
    if (dropsRoot(asNobody)) {
        arguments = QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                QStringLiteral("--clear-groups"), program}
                  + arguments;
        program = QStringLiteral("setpriv");
    }
    QProcess child;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        variables.insert(it.key(), it.value());
    child.setProcessEnvironment(variables);
    child.setStandardInputFile(QProcess::nullDevice());
    child.start(program, arguments);
    ChildRun run;
    run.finished = child.waitForFinished(timeoutMs) && child.exitStatus() == QProcess::NormalExit
                && child.exitCode() == 0;
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    run.output = child.readAllStandardOutput();
    run.errors = child.readAllStandardError();
    return run;
}
