/*
 * Starts the program as a child process with folders and a locale of its own, and collects how it
 * ended and what it wrote. ProgramHome makes the folders and builds the environment that is handed
 * to runProgram, which waits for the end, or to RunningProgram, which stops the process in its
 * destructor. That environment holds only paths into the temporary folder, so the ProgramHome must
 * outlive the process.
 */
#include "ProgramRun.h"

#include <QDir>
#include <QFile>

ProgramHome::ProgramHome()
{
    for (const char* folder : {"config", "data", "cache", "runtime", "system"})
        QDir(m_root.path()).mkpath(QString::fromLatin1(folder));
    // The runtime folder is to be open to its owner alone, as XDG asks; mkpath leaves the mode to
    // the umask.
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString ProgramHome::path(const QString& relative) const
{
    return relative.isEmpty() ? m_root.path() : m_root.filePath(relative);
}

QProcessEnvironment ProgramHome::environment(const QProcessEnvironment& display) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a separate list, so names can be removed during the loop. This has to come
    // before the inserts: LC_ALL and QT_QPA_PLATFORM match the prefixes removed here.
    for (const QString& name : environment.keys()) {
        if (name.startsWith(QLatin1String("QUORVANT_")) || name.startsWith(QLatin1String("LC_"))
            || name.startsWith(QLatin1String("QT_")) || name == QLatin1String("LANG")
            || name == QLatin1String("LANGUAGE") || name == QLatin1String("DISPLAY")
            || name == QLatin1String("WAYLAND_DISPLAY"))
            environment.remove(name);
    }
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("HOME"), path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    // Left unset, this would fall back to the system's share folders and their installed
    // applications.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), path(QStringLiteral("system")));
    if (display.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        // The display and its session bus; the folders stay the program's own.
        for (const QString& name : {QStringLiteral("DISPLAY"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS")}) {
            if (display.contains(name))
                environment.insert(name, display.value(name));
        }
        // The inherited value belongs to the session running the tests, not to the given display.
        environment.remove(QStringLiteral("XAUTHORITY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    return environment;
}

ProgramRun runProgram(const QProcessEnvironment& environment, int timeoutMs, const QString& program,
                      const QStringList& prefix)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    // A prefix wraps the program: {"env", "A=1"} starts env with the arguments A=1 and the
    // program's path.
    if (prefix.isEmpty())
        process.start(program, {});
    else
        process.start(prefix.first(), prefix.mid(1) + QStringList{program});
    ProgramRun run;
    // Also false when the program could not be started, not just at the deadline.
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        // kill() only asks for the end; this waits until it has happened.
        process.waitForFinished(5000);
    }
    run.exitStatus = process.exitStatus();
    run.exitCode = process.exitCode();
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

RunningProgram::RunningProgram(const QProcessEnvironment& environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setStandardInputFile(QProcess::nullDevice());
    // Standard error stays a pipe, for errors().
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral(QUORVANT_PROGRAM), {});
    m_process.waitForStarted(20000);
}

RunningProgram::~RunningProgram()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The program first gets ten seconds to close by itself.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QByteArray RunningProgram::errors()
{
    // Reading empties the buffer, so each call gives only what came since the last one.
    return m_process.readAllStandardError();
}
