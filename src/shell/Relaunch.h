#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class Clock;

// Starting a fresh copy of the program and quitting this one (after the access to other
// applications' windows was granted).
//
// The new copy is the program's own executable, started detached with an argument list and no
// shell. It must not come up while this instance still runs (a second instance only hands
// over to the first and ends), so it is started with QUORVANT_RELAUNCHED in its environment,
// and the launch calls waitIfRelaunched() before anything else: that copy waits a second,
// by which time this one has quit.
class Relaunch {
public:
    // Starts a program detached; false when it could not be started.
    using Starter = std::function<bool(const QString& program, const QStringList& arguments,
                                       const QProcessEnvironment& environment)>;
    using Quit = std::function<void()>;

    static constexpr std::chrono::milliseconds delay{1000};
    static QString markerVariable() { return QStringLiteral("QUORVANT_RELAUNCHED"); }

    struct Command {
        QString program;
        QStringList arguments;
        QProcessEnvironment environment;
    };

    // `environment` is the one the new copy inherits (the marker is added to it).
    Relaunch(QString programPath, QProcessEnvironment environment, Starter start, Quit quit);

    // This process's executable and environment, started with QProcess::startDetached and
    // quit through QCoreApplication::quit().
    static Relaunch forThisProgram();

    // What run() starts.
    Command command() const;
    // Starts the new copy and quits, whether or not the start succeeded (a copy that could
    // not be started leaves the program closed, as it would be after any quit).
    void run() const;

    // For the launch, first of all: when this process is a relaunched copy, removes the
    // marker (so nothing it starts inherits it) and waits `delay` on the clock.
    static void waitIfRelaunched(Clock& clock);

private:
    QString m_programPath;
    QProcessEnvironment m_environment;
    Starter m_start;
    Quit m_quit;
};
