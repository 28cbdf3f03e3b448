// A desktop whose picture tool stops answering while the program switches: the session's own
// service (dconf-service behind gsettings, KDE Plasma's shell) is stopped with SIGSTOP during a
// switch by hot key, as a hung service would be, and resumed with SIGCONT. The program's own
// application object over the X11 platform of a private display with openbox, in a desktop
// session of the test's own (DesktopSession); hot keys typed by xdotool and grabbed by the
// program's HotKeys.

#include "support/DesktopSession.h"
#include "support/DesktopTestKit.h"
#include "support/EnvironmentChange.h"
#include "support/ProcessControl.h"
#include "support/X11CommandStack.h"

#include "modes/ModeStore.h"
#include "modes/RememberedPictures.h"
#include "platform/GSettingsDesktopPicture.h"
#include "platform/x11/X11HotKeyGrabber.h"
#include "shell/HotKeys.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>
#include <QUuid>
#include <QWidget>

#include <signal.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Whether a program of that name started by this process still runs (waits for its answer).
bool childRunning(const QString& name)
{
    for (const ProcessControl::ProcessEntry& process : ProcessControl::processes()) {
        if (process.name == name.toUtf8() && process.parent == ::getpid())
            return true;
    }
    return false;
}

// Resumes the process when it goes out of scope, whatever the test's outcome.
class Stopped {
public:
    explicit Stopped(qint64 pid)
        : m_pid(static_cast<pid_t>(pid))
    {
        ::kill(m_pid, SIGSTOP);
    }
    ~Stopped() { resume(); }
    Stopped(const Stopped&) = delete;
    Stopped& operator=(const Stopped&) = delete;

    void resume()
    {
        if (m_pid > 0)
            ::kill(m_pid, SIGCONT);
        m_pid = 0;
    }

private:
    pid_t m_pid;
};

class DesktopPictureStallTest : public ::testing::Test, protected X11CommandStack {
protected:
    DesktopPictureStallTest()
        : X11CommandStack(PrivateDesktop::Options{true, QSize(1600, 1000), PrivateDesktop::WindowManager::openbox},
                          QStringLiteral("data"))
    {
    }

    void TearDown() override
    {
        keys.reset();
        grabber.reset();
        stop();
    }

    // Starts the program in a session of `desktop` ($XDG_CURRENT_DESKTOP), with the hot keys
    // grabbed: ⌃⌥1 shows the picture `modePicture`, ⌃⌥2 is a mode without a picture, ⌃⌥3 no mode.
    void startProgram(const char* desktop)
    {
        PrivateDesktop::widgetApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_TRUE(session.isRunning()) << session.problem().toStdString();
        const QProcessEnvironment variables = session.environment();
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR", "GSETTINGS_BACKEND"})
            environment.set(name, variables.value(QLatin1String(name)).toUtf8());
        environment.set("XDG_CURRENT_DESKTOP", desktop);
        ASSERT_TRUE(readScreens());
        start(AppActions::Hooks{[] {}, [](const QString&, const QString&) {},
                                [](const QList<WindowSnapshot>&, AppActions::SaveHandler, std::function<void()>) {
                                    return std::make_unique<QWidget>();
                                }});
        grabber = std::make_unique<X11HotKeyGrabber>(display.displayName());
        ASSERT_TRUE(grabber->isOpen());
        keys = std::make_unique<HotKeys>(*grabber, log, preferences);
        keys->onPress = [this](int identifier) {
            if (identifier == 3)
                pictureWaitedAtPress = focus->pictureChangesPending() > 0;
            dispatched.append(identifier);
            dispatcher->dispatch(identifier);
        };

        QImage image(QSize(32, 20), QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        modePicture = folder.filePath(QStringLiteral("mode picture.png"));
        ASSERT_TRUE(image.save(modePicture));
        Mode withPicture;
        withPicture.id = QUuid::createUuid();
        withPicture.name = QStringLiteral("Picture");
        withPicture.wallpaper = modePicture;
        Mode without;
        without.id = QUuid::createUuid();
        without.name = QStringLiteral("Plain");
        store->setModes({withPicture, without});
        keys->registerKeys(true);
        ASSERT_TRUE(keys->failures().isEmpty()) << keys->failures().join(u' ').toStdString();
    }

    // Types the key and waits until its press was handed to the dispatcher.
    bool type(const QString& combination, int identifier)
    {
        const qsizetype before = dispatched.count(identifier);
        display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), combination});
        return pumpUntil([&] { return dispatched.count(identifier) > before; });
    }
    // Waits until every picture change asked for has ended.
    bool picturesDone()
    {
        return pumpUntil([this] { return focus->pictureChangesPending() == 0 && dispatcher->pendingPresses() == 0; },
                         DesktopSession::startTimeoutMs);
    }

    // Switches to the mode without a picture while the program `pid` is stopped, and types
    // ⌃⌥3 while that switch's picture change waits for it: the key is heard meanwhile. Then
    // resumes the program and switches to the mode without a picture again.
    void switchWithoutPictureWhileStopped(qint64 pid)
    {
        {
            Stopped stopped(pid);
            ASSERT_TRUE(type(QStringLiteral("ctrl+alt+2"), 2));
            ASSERT_TRUE(pumpUntil([this] { return focus->pictureChangesPending() > 0; }));
            bool toolSeen = false; // a quick read may end before the wait looks again
            ASSERT_TRUE(pumpUntil([&] { return toolSeen = toolSeen || childRunning(waitingTool); }));
            ASSERT_TRUE(type(QStringLiteral("ctrl+alt+3"), 3));
            EXPECT_TRUE(pictureWaitedAtPress);
            ASSERT_TRUE(picturesDone());
        }
        ASSERT_TRUE(type(QStringLiteral("ctrl+alt+2"), 2));
        ASSERT_TRUE(picturesDone());
    }

    DesktopSession session{&display};
    EnvironmentChange environment;
    std::unique_ptr<X11HotKeyGrabber> grabber;
    std::unique_ptr<HotKeys> keys;
    QList<int> dispatched;
    QString modePicture;
    QString waitingTool; // the program the desktop picture waits for while the service is stopped
    bool pictureWaitedAtPress = false;
};

// GNOME with dconf-service stopped while a switch puts the user's pictures back: gsettings
// waits for it in vain. Meanwhile hot keys are heard; once the service runs again, the light
// and the dark picture come back, at the latest at the next switch to a mode without a
// picture.
TEST_F(DesktopPictureStallTest, GnomeGetsBothOwnPicturesBackAfterItsSettingsServiceHung)
{
    startProgram("GNOME");
    const QString schema = QStringLiteral("org.gnome.desktop.background");
    auto uri = [](const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); };
    auto values = [&] {
        QStringList found;
        for (const char* key : {"picture-uri", "picture-uri-dark"}) {
            const CommandRunner::Result result =
                session.run(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, QLatin1String(key)});
            found.append(GSettingsDesktopPicture::parseVariantString(QString::fromUtf8(result.output).trimmed())
                             .value_or(QStringLiteral("?")));
        }
        return found.join(u' ').toStdString();
    };
    const QString own = folder.filePath(QStringLiteral("own.png"));
    const QString ownDark = folder.filePath(QStringLiteral("own-dark.png"));
    for (const QString& path : {own, ownDark}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Setting them starts dconf-service on the session's bus.
    ASSERT_TRUE(session.run(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-uri"),
                                                          GSettingsDesktopPicture::variantString(uri(own))})
                    .succeeded());
    ASSERT_TRUE(session.run(QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-uri-dark"),
                                                          GSettingsDesktopPicture::variantString(uri(ownDark))})
                    .succeeded());
    const std::string ownValues = uri(own).toStdString() + ' ' + uri(ownDark).toStdString();
    ASSERT_EQ(values(), ownValues);
    const qint64 service = session.processId(QStringLiteral("dconf-service"));
    ASSERT_NE(service, 0);
    waitingTool = QStringLiteral("gsettings");

    ASSERT_TRUE(type(QStringLiteral("ctrl+alt+1"), 1));
    ASSERT_TRUE(picturesDone());
    EXPECT_EQ(values(), uri(modePicture).toStdString() + ' ' + uri(modePicture).toStdString());

    ASSERT_NO_FATAL_FAILURE(switchWithoutPictureWhileStopped(service));

    EXPECT_EQ(values(), ownValues);
    EXPECT_TRUE(RememberedPictures::read(preferences).places.isEmpty());
}

// KDE Plasma with its shell stopped while a switch puts the user's picture back: dbus-send
// waits for it in vain. Meanwhile hot keys are heard; once the shell runs again, the user's
// own picture comes back at the next switch to a mode without a picture.
TEST_F(DesktopPictureStallTest, PlasmaGetsTheOwnPictureBackAfterItsShellHung)
{
    startProgram("KDE");
    ASSERT_TRUE(session.startPlasmaShell()) << session.problem().toStdString();
    const QString own = folder.filePath(QStringLiteral("own.png"));
    {
        QFile file(own);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString imageGroup = QStringLiteral(
        "var d = desktops().filter(function(d) { return d.screen >= 0; })[0];\n"
        "d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n");
    ASSERT_TRUE(session.plasmaScript(imageGroup + QStringLiteral("d.writeConfig(\"Image\", \"")
                                     + QUrl::fromLocalFile(own).toString() + QStringLiteral("\");")));
    auto image = [&] {
        return session.plasmaScript(imageGroup + QStringLiteral("print(d.readConfig(\"Image\"));"))
            .value_or(QString())
            .toStdString();
    };
    const qint64 shell = session.processId(QStringLiteral("plasmashell"));
    ASSERT_NE(shell, 0);
    waitingTool = QStringLiteral("dbus-send");

    ASSERT_TRUE(type(QStringLiteral("ctrl+alt+1"), 1));
    ASSERT_TRUE(picturesDone());
    EXPECT_EQ(image(), QUrl::fromLocalFile(modePicture).toString().toStdString());

    ASSERT_NO_FATAL_FAILURE(switchWithoutPictureWhileStopped(shell));

    EXPECT_EQ(image(), QUrl::fromLocalFile(own).toString().toStdString());
    EXPECT_TRUE(RememberedPictures::read(preferences).places.isEmpty());
}

} // namespace
