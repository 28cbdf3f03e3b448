#pragma once

#include "platform/CommandRunner.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class PrivateDesktop;

// A desktop session of a test's own: a session bus (dbus-daemon) and a home with folders of its
// own, on a private display when one is given. What the bus starts on demand (dconf's service
// behind gsettings, Plasma's activity manager) finds that display and keeps nothing of the
// user's; gsettings keeps its values through dconf, as a desktop session does.
//
// It runs programs in the session, as a CommandRunner, and starts the desktops' own programs.
// Everything it started is stopped in its destructor.
//
//     PrivateDesktop display(PrivateDesktop::Options{.windowManager = false});
//     DesktopSession session(&display);
//     ASSERT_TRUE(session.startPlasmaShell()) << session.problem().toStdString();
//     session.run("gsettings", {"get", "org.mate.background", "picture-filename"});
class DesktopSession final : public CommandRunner {
public:
    explicit DesktopSession(const PrivateDesktop* display = nullptr);
    ~DesktopSession() override;
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool isRunning() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }
    // The display's, the bus's, HOME, the XDG folders and GSETTINGS_BACKEND.
    QProcessEnvironment environment() const { return m_environment; }
    QString configFolder() const;

    // Runs the program in the session. The bus starts services on demand, which takes a while
    // on a busy machine: the time-out is at least a minute.
    Result run(const QString& program, const QStringList& arguments, int timeoutMs = 5000) override;

    // Starts KDE Plasma's shell (drawing in software, as Xvfb has no GL) and waits until its
    // scripting interface shows a desktop with a picture wallpaper; false when it does not
    // within the time-out (problem() says why). Needs a display.
    bool startPlasmaShell();
    // What a script run by the Plasma shell prints; nothing when the shell refuses it or does
    // not answer.
    std::optional<QString> plasmaScript(const QString& script);
    // Starts pcmanfm-qt's desktop, with these arguments after --desktop (by default LXQt's
    // profile, as an LXQt session does), and waits until it says it draws the desktop; false
    // otherwise (problem() says why). Needs a display.
    bool startLxqtDesktop(const QStringList& arguments = {QStringLiteral("--profile=lxqt")});

    // The process id of the desktop program started here (plasmashell), or of a service the
    // bus started (dconf-service), by its name; 0 when none runs. For a test that stops and
    // resumes it (SIGSTOP, SIGCONT), as a desktop whose tool hangs.
    qint64 processId(const QString& name) const;

    // Waits at most this long for a desktop program to answer: plasmashell takes seconds to
    // start even on an idle machine.
    static constexpr int startTimeoutMs = 180000;

private:
    bool startBus();
    bool startDesktop(const QString& program, const QStringList& arguments, const QString& session,
                      const std::function<bool()>& answers);

    std::unique_ptr<QTemporaryDir> m_home;
    const PrivateDesktop* m_display = nullptr;
    QProcessEnvironment m_environment;
    QProcess m_bus;
    qint64 m_busProcessGroup = 0;
    QProcess m_desktop;
    QString m_problem;
};
