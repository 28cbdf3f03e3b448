/*
 * Starts a new copy of the program and quits this one, with an environment variable telling the
 * new copy to wait. In the old process run() takes the marked environment from command(), starts
 * the copy and then quits; in the new one waitIfRelaunched() finds the variable, removes it and
 * sleeps. The start and quit steps are passed in as functions, and an unset one is skipped.
 */
#include "shell/Relaunch.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QProcess>

Relaunch::Relaunch(QString programPath, QProcessEnvironment environment, Starter start, Quit quit)
    : m_programPath(std::move(programPath))
    , m_environment(std::move(environment))
    , m_start(std::move(start))
    , m_quit(std::move(quit))
{
}

Relaunch Relaunch::forThisProgram()
{
    return Relaunch(
        QCoreApplication::applicationFilePath(), QProcessEnvironment::systemEnvironment(),
        [](const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
            QProcess process;
            process.setProgram(program);
            process.setArguments(arguments);
            process.setProcessEnvironment(environment);
            return process.startDetached();
        },
        [] { QCoreApplication::quit(); });
}

Relaunch::Command Relaunch::command() const
{
    QProcessEnvironment environment = m_environment;
    // Set on a local copy, so m_environment stays as given. The launch tests only whether the
    // variable is present, not its value.
    environment.insert(markerVariable(), QStringLiteral("1"));
    // The program takes no arguments; its path is the program itself, never part of a
    // command text.
    return Command{m_programPath, {}, environment};
}

void Relaunch::run() const
{
    const Command next = command();
    if (m_start && !next.program.isEmpty())
        m_start(next.program, next.arguments, next.environment); // a failed start is ignored
    if (m_quit)
        m_quit();
}

void Relaunch::waitIfRelaunched(Clock& clock)
{
    const QByteArray name = markerVariable().toUtf8();
    if (!qEnvironmentVariableIsSet(name.constData()))
        return;
    qunsetenv(name.constData());
    clock.sleepFor(delay);
}
