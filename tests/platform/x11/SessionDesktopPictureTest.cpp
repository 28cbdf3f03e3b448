#include "app/Application.h"
#include "core/DiagnosticLog.h"
#include "modes/Focus.h"
#include "platform/Desktop.h"
#include "platform/x11/X11DesktopPicture.h"
#include "platform/x11/X11Platform.h"
#include "support/ApplicationOptions.h"
#include "support/DesktopSession.h"
#include "support/DesktopTestKit.h"
#include "support/PrivateDesktop.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

// Sets environment variables for the test's lifetime and puts the old values back after it.
class EnvironmentChange {
public:
    void set(const char* name, const QByteArray& value)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    ~EnvironmentChange()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

// The program (its application object over the X11 platform) in a session of `desktop`
// ($XDG_CURRENT_DESKTOP) on a private display, with the desktops' own programs of that session.
// The platform runs the desktops' tools with the program's environment, which is the session's
// for the fixture's life.
class PictureSession {
public:
    explicit PictureSession(const char* desktop)
    {
        // The desktop's connections read their events in the event loop.
        PrivateDesktop::guiApplication();
        if (!session.isRunning())
            return;
        const QProcessEnvironment variables = session.environment();
        for (const char* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "GSETTINGS_BACKEND"})
            environment.set(name, variables.value(QLatin1String(name)).toUtf8());
        environment.set("XDG_CURRENT_DESKTOP", desktop);
        const ScreenList screens = screensFromOutside(display);
        platform = std::make_unique<X11Platform>(X11Platform::Options{display.displayName(), [screens] { return screens; }});
        application = std::make_unique<Application>(*platform, optionsIn(folder.path()));
    }

    bool isRunning() const { return session.isRunning() && folder.isValid() && platform; }
    QString problem() const { return session.problem(); }
    Focus& focus() { return application->focus(); }

    // A picture file of that colour.
    QString picture(const QString& name, const QColor& colour)
    {
        QImage image(QSize(32, 20), QImage::Format_RGB32);
        image.fill(colour);
        const QString path = QDir(folder.path()).filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // The picture of ours the root window shows, as another client reads it; empty when none.
    std::string rootWindowPicture() const
    {
        return X11DesktopPicture(display.displayName()).picture(0).value_or(QString()).toStdString();
    }
    QStringList logLines() const
    {
        return QString::fromUtf8(TestFiles::readAll(application->log().filePath())).split(u'\n', Qt::SkipEmptyParts);
    }
    // Whether a line of the log ends with `text` (the lines begin with their date).
    bool logged(const QString& text) const
    {
        for (const QString& line : logLines()) {
            if (line.endsWith(text))
                return true;
        }
        return false;
    }

    PrivateDesktop display{PrivateDesktop::Options{.windowManager = false}};
    DesktopSession session{&display};
    EnvironmentChange environment;
    QTemporaryDir folder;
    std::unique_ptr<X11Platform> platform;
    std::unique_ptr<Application> application;
};

// The settings file of a profile of LXQt's desktop.
QString lxqtSettingsFile(const DesktopSession& session, const QString& profile = QStringLiteral("lxqt"))
{
    return session.configFolder() + QStringLiteral("/pcmanfm-qt/") + profile + QStringLiteral("/settings.conf");
}

// The picture LXQt's desktop keeps in the settings file of that profile.
std::string lxqtWallpaper(const DesktopSession& session, const QString& profile = QStringLiteral("lxqt"))
{
    const QSettings settings(lxqtSettingsFile(session, profile), QSettings::IniFormat);
    return settings.value(QStringLiteral("Desktop/Wallpaper")).toString().toStdString();
}

// The platform chooses the session's own desktop picture by $XDG_CURRENT_DESKTOP, and the
// picture a switch sets is found in that desktop's own settings, not on the root window.
TEST(SessionDesktopPicture, EachDesktopKeepsThePictureInItsOwnSettings)
{
    auto gsettings = [](DesktopSession& session, const char* schema, const char* key) {
        const CommandRunner::Result result =
            session.run(QStringLiteral("gsettings"), {QStringLiteral("get"), QLatin1String(schema), QLatin1String(key)});
        return QString::fromUtf8(result.output).trimmed();
    };
    const struct {
        const char* session;
        bool lxqtDesktop;                               // pcmanfm-qt's desktop runs
        std::function<QString(DesktopSession&)> stored; // what the desktop's settings hold afterwards
        std::function<QString(const QString&)> expected;
    } cases[] = {
        {"MATE", false, [&](DesktopSession& s) { return gsettings(s, "org.mate.background", "picture-filename"); },
         [](const QString& picture) { return QLatin1Char('\'') + picture + QLatin1Char('\''); }},
        {"X-Cinnamon", false,
         [&](DesktopSession& s) { return gsettings(s, "org.cinnamon.desktop.background", "picture-uri"); },
         [](const QString& picture) { return QStringLiteral("'file://") + picture + QLatin1Char('\''); }},
        {"ubuntu:GNOME", false,
         [&](DesktopSession& s) {
             return gsettings(s, "org.gnome.desktop.background", "picture-uri") + QLatin1Char(' ')
                  + gsettings(s, "org.gnome.desktop.background", "picture-uri-dark");
         },
         [](const QString& picture) {
             const QString uri = QStringLiteral("'file://") + picture + QLatin1Char('\'');
             return uri + QLatin1Char(' ') + uri;
         }},
        {"LXQt", true, [](DesktopSession& s) { return QString::fromStdString(lxqtWallpaper(s)); },
         [](const QString& picture) { return picture; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        PictureSession session(c.session);
        ASSERT_TRUE(session.isRunning()) << session.problem().toStdString();
        if (c.lxqtDesktop) {
            ASSERT_TRUE(session.session.startLxqtDesktop()) << session.session.problem().toStdString();
        }
        const QString picture = session.picture(QStringLiteral("sea.png"), Qt::darkCyan);

        session.focus().setWallpaper(picture);

        EXPECT_EQ(c.stored(session.session).toStdString(), c.expected(picture).toStdString());
        EXPECT_EQ(session.rootWindowPicture(), "");
    }
}

// A start at log-in comes before the desktop's shell answers: the first picture goes to the root
// window, the next ones to the shell once it answers, and the user's own picture comes back.
TEST(SessionDesktopPicture, ThePlasmaShellStartedAfterTheProgramTakesTheNextPictures)
{
    PictureSession session("KDE");
    ASSERT_TRUE(session.isRunning()) << session.problem().toStdString();
    const QString early = session.picture(QStringLiteral("early.png"), Qt::darkRed);
    const QString own = session.picture(QStringLiteral("own.png"), Qt::darkGreen);
    const QString mode = session.picture(QStringLiteral("mode picture.png"), Qt::darkBlue);

    session.focus().setWallpaper(early);
    EXPECT_EQ(session.rootWindowPicture(), early.toStdString());
    EXPECT_TRUE(session.logged(QStringLiteral("desktop picture: KDE Plasma does not answer; ") + early
                               + QStringLiteral(" goes to the X root window")))
        << session.logLines().join(u'\n').toStdString();
    session.focus().setWallpaper(std::nullopt);

    ASSERT_TRUE(session.session.startPlasmaShell()) << session.session.problem().toStdString();
    // The user's own picture, as Plasma's settings set it.
    const QString readImage = QStringLiteral(
        "var d = desktops().filter(function(d) { return d.wallpaperPlugin == \"org.kde.image\"; })[0];\n"
        "d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n");
    ASSERT_TRUE(session.session.plasmaScript(readImage + QStringLiteral("d.writeConfig(\"Image\", \"")
                                             + QUrl::fromLocalFile(own).toString() + QStringLiteral("\");")));
    auto plasmaImage = [&] {
        return session.session.plasmaScript(readImage + QStringLiteral("print(d.readConfig(\"Image\"));"))
            .value_or(QString())
            .toStdString();
    };

    session.focus().setWallpaper(mode);
    EXPECT_EQ(plasmaImage(), QUrl::fromLocalFile(mode).toString().toStdString());
    EXPECT_EQ(session.rootWindowPicture(), early.toStdString()); // untouched since

    session.focus().setWallpaper(std::nullopt);
    EXPECT_EQ(plasmaImage(), QUrl::fromLocalFile(own).toString().toStdString());
}

// Without pcmanfm-qt's desktop, LXQt shows no picture of its own: the root window shows the
// mode's, and the log says why. Once the desktop runs, it takes the next one and gives the
// user's own back.
TEST(SessionDesktopPicture, LxqtWithoutItsDesktopShowsThePictureOnTheRootWindowAndSaysSo)
{
    PictureSession session("LXQt");
    ASSERT_TRUE(session.isRunning()) << session.problem().toStdString();
    const QString early = session.picture(QStringLiteral("early.png"), Qt::darkRed);
    const QString own = session.picture(QStringLiteral("own.png"), Qt::darkGreen);
    const QString mode = session.picture(QStringLiteral("mode picture.png"), Qt::darkBlue);
    // The user's LXQt profile.
    ASSERT_TRUE(TestFiles::writeAll(lxqtSettingsFile(session.session),
                                    "[Desktop]\nWallpaper=" + own.toUtf8() + "\nWallpaperMode=stretch\n"));

    session.focus().setWallpaper(early);
    EXPECT_EQ(session.rootWindowPicture(), early.toStdString());
    EXPECT_EQ(lxqtWallpaper(session.session), own.toStdString());
    EXPECT_TRUE(session.logged(QStringLiteral("desktop picture: LXQt does not answer; ") + early
                               + QStringLiteral(" goes to the X root window")))
        << session.logLines().join(u'\n').toStdString();
    session.focus().setWallpaper(std::nullopt);

    ASSERT_TRUE(session.session.startLxqtDesktop()) << session.session.problem().toStdString();
    session.focus().setWallpaper(mode);
    EXPECT_EQ(lxqtWallpaper(session.session), mode.toStdString());
    EXPECT_EQ(session.rootWindowPicture(), early.toStdString()); // untouched since

    session.focus().setWallpaper(std::nullopt);
    EXPECT_EQ(lxqtWallpaper(session.session), own.toStdString());
}

// pcmanfm-qt's desktop run on another profile than LXQt's (its default one, as beside openbox,
// or one named on its command line) keeps the picture in that profile's settings: the mode's
// picture is read back from there, the root window is left alone, and the user's own comes back.
TEST(SessionDesktopPicture, LxqtDesktopOnAnotherProfileKeepsThePictureInThatProfile)
{
    const struct {
        QStringList arguments; // after --desktop
        QString profile;
    } cases[] = {
        {{}, QStringLiteral("default")},
        {{QStringLiteral("-p"), QStringLiteral("openbox")}, QStringLiteral("openbox")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        PictureSession session("LXQt");
        ASSERT_TRUE(session.isRunning()) << session.problem().toStdString();
        const QString own = session.picture(QStringLiteral("own.png"), Qt::darkGreen);
        const QString mode = session.picture(QStringLiteral("mode picture.png"), Qt::darkBlue);
        ASSERT_TRUE(TestFiles::writeAll(lxqtSettingsFile(session.session, c.profile),
                                        "[Desktop]\nWallpaper=" + own.toUtf8() + "\nWallpaperMode=stretch\n"));
        ASSERT_TRUE(session.session.startLxqtDesktop(c.arguments)) << session.session.problem().toStdString();

        session.focus().setWallpaper(mode);
        EXPECT_EQ(lxqtWallpaper(session.session, c.profile), mode.toStdString());
        EXPECT_EQ(session.rootWindowPicture(), "");
        EXPECT_TRUE(session.logLines().filter(QStringLiteral("did not take")).isEmpty())
            << session.logLines().join(u'\n').toStdString();

        session.focus().setWallpaper(std::nullopt);
        EXPECT_EQ(lxqtWallpaper(session.session, c.profile), own.toStdString());
        EXPECT_EQ(session.rootWindowPicture(), "") << session.logLines().join(u'\n').toStdString();
    }
}

} // namespace
