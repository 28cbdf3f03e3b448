#pragma once

// The program itself, started by the tests of its developer switches: in throw-away folders of
// its own, in the C locale, offscreen unless a display is given, with no developer switch but
// the ones a test sets.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The folders the program finds as the user's: config, data, cache and runtime below one
// temporary folder, and an empty system data folder (no installed application) unless a test
// names another.
class ProgramHome {
public:
    ProgramHome();

    bool isValid() const { return m_root.isValid(); }
    QString path(const QString& relative = {}) const;
    QString modesFile() const { return path(QStringLiteral("data/Quorvant/modes.json")); }
    QString logFile() const { return path(QStringLiteral("data/Quorvant/hotkeys.log")); }

    // The environment the program runs in; `display` adds that display's variables and leaves
    // the toolkit to use it.
    QProcessEnvironment environment(const QProcessEnvironment& display = {}) const;

private:
    QTemporaryDir m_root;
};

struct ProgramRun {
    bool finished = false; // ended by itself before the deadline
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;

    bool endedWith(int status) const { return finished && exitStatus == QProcess::NormalExit && exitCode == status; }
    // What the program wrote to its standard error, for failure messages.
    std::string why() const { return "standard error:\n" + errors.toStdString(); }
};

// Runs `program` (the build's by default) with `environment` until it ends or `timeoutMs` have
// passed (it is then killed).
ProgramRun runProgram(const QProcessEnvironment& environment, int timeoutMs = 60000,
                      const QString& program = QStringLiteral(QUORVANT_PROGRAM), const QStringList& prefix = {});

// The program running beside the test, for a switch that lets the launch go on; stopped when
// this object goes.
class RunningProgram {
public:
    explicit RunningProgram(const QProcessEnvironment& environment);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QByteArray errors();

private:
    QProcess m_process;
};
