#include "app/Application.h"
#include "core/DiagnosticLog.h"
#include "modes/Focus.h"
#include "modes/RememberedPictures.h"
#include "platform/Desktop.h"
#include "platform/x11/X11DesktopPicture.h"
#include "platform/x11/X11Platform.h"
#include "support/ApplicationOptions.h"
#include "support/DesktopSession.h"
#include "support/DesktopTestKit.h"
#include "support/EnvironmentChange.h"
#include "support/PrivateDesktop.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// The program (its application object over the X11 platform) in a session of `desktop`
// ($XDG_CURRENT_DESKTOP) on a private display, with the desktops' own programs of that session.
// The platform runs the desktops' tools with the program's environment, which is the session's
// for the fixture's life.
class PictureSession {
public:
    explicit PictureSession(const char* desktop, bool windowManager = false)
        : display(PrivateDesktop::Options{.windowManager = windowManager})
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
    // Switches the picture as a switch to a mode with that picture (or none) does, and waits
    // until the change has ended.
    void setWallpaper(const std::optional<QString>& path)
    {
        focus().setWallpaper(path);
        EXPECT_TRUE(pumpUntil([this] { return focus().pictureChangesPending() == 0; }, DesktopSession::startTimeoutMs));
    }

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

    PrivateDesktop display;
    DesktopSession session{&display};
    EnvironmentChange environment;
    QTemporaryDir folder;
    std::unique_ptr<X11Platform> platform;
    std::unique_ptr<Application> application;
};

// The root window's pixels at its top left corner, and whether the pixmap still exists, as
// another client sees them.
class RootWindow {
public:
    explicit RootWindow(const QByteArray& displayName)
        : m_connection(xcb_connect(displayName.constData(), nullptr))
    {
        if (!xcb_connection_has_error(m_connection))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~RootWindow() { xcb_disconnect(m_connection); }
    RootWindow(const RootWindow&) = delete;
    RootWindow& operator=(const RootWindow&) = delete;

    QByteArray pixels() const
    {
        std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0, 64, 64, ~0u), nullptr),
            &std::free);
        if (!reply)
            return {};
        return QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(reply.get())),
                          xcb_get_image_data_length(reply.get()));
    }
    bool exists(quint32 pixmap) const
    {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, pixmap), nullptr), &std::free);
        return reply != nullptr;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

// What a root property holds, as xprop prints it ("NAME(TYPE) = value", or "NAME:  not found."
// and the like when the root window has none).
QString rootProperty(const PrivateDesktop& display, const char* name)
{
    return display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QLatin1String(name)}).trimmed();
}

bool rootHas(const PrivateDesktop& display, const char* name)
{
    return rootProperty(display, name).startsWith(QLatin1String(name) + QLatin1Char('('));
}

// How Plasma's settings name a picture file.
QString plasmaImageEntry(const QString& path)
{
    return QStringLiteral("\"image\":\"") + QUrl::fromLocalFile(path).toString() + QLatin1Char('"');
}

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

        session.setWallpaper(picture);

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

    session.setWallpaper(early);
    EXPECT_EQ(session.rootWindowPicture(), early.toStdString());
    EXPECT_TRUE(session.logged(QStringLiteral("desktop picture: KDE Plasma does not answer; ") + early
                               + QStringLiteral(" goes to the X root window")))
        << session.logLines().join(u'\n').toStdString();
    // The root window showed no picture before: the program's goes again.
    session.setWallpaper(std::nullopt);
    EXPECT_EQ(session.rootWindowPicture(), "");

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

    session.setWallpaper(mode);
    EXPECT_EQ(plasmaImage(), QUrl::fromLocalFile(mode).toString().toStdString());
    EXPECT_EQ(session.rootWindowPicture(), ""); // untouched since

    session.setWallpaper(std::nullopt);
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

    session.setWallpaper(early);
    EXPECT_EQ(session.rootWindowPicture(), early.toStdString());
    EXPECT_EQ(lxqtWallpaper(session.session), own.toStdString());
    EXPECT_TRUE(session.logged(QStringLiteral("desktop picture: LXQt does not answer; ") + early
                               + QStringLiteral(" goes to the X root window")))
        << session.logLines().join(u'\n').toStdString();
    session.setWallpaper(std::nullopt);
    EXPECT_EQ(session.rootWindowPicture(), "");

    ASSERT_TRUE(session.session.startLxqtDesktop()) << session.session.problem().toStdString();
    session.setWallpaper(mode);
    EXPECT_EQ(lxqtWallpaper(session.session), mode.toStdString());
    EXPECT_EQ(session.rootWindowPicture(), ""); // untouched since

    session.setWallpaper(std::nullopt);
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

        session.setWallpaper(mode);
        EXPECT_EQ(lxqtWallpaper(session.session, c.profile), mode.toStdString());
        EXPECT_EQ(session.rootWindowPicture(), "");
        EXPECT_TRUE(session.logLines().filter(QStringLiteral("did not take")).isEmpty())
            << session.logLines().join(u'\n').toStdString();

        session.setWallpaper(std::nullopt);
        EXPECT_EQ(lxqtWallpaper(session.session, c.profile), own.toStdString());
        EXPECT_EQ(session.rootWindowPicture(), "") << session.logLines().join(u'\n').toStdString();
    }
}

// KDE Plasma on its default wallpaper (org.kde.image with no image set, the most common
// setting) or on a plain colour (org.kde.color) shows no picture file: the switches to two modes
// with pictures and then to one without give back the wallpaper plugin and its setting as they
// were, the empty image too.
TEST(SessionDesktopPicture, PlasmaWithoutAPictureFileGetsItsOwnWallpaperBackAfterTwoModePictures)
{
    // Each desktop's plugin, org.kde.image's image and org.kde.color's colour.
    const QString readWallpapers = QStringLiteral(
        "var out = [];\n"
        "desktops().forEach(function(d) {\n"
        "    if (d.screen < 0) return;\n"
        "    var entry = {screen: d.screen, plugin: String(d.wallpaperPlugin)};\n"
        "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
        "    entry.image = String(d.readConfig(\"Image\", \"\"));\n"
        "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.color\", \"General\"];\n"
        "    entry.color = String(d.readConfig(\"Color\", \"\"));\n"
        "    out.push(entry);\n"
        "});\n"
        "print(JSON.stringify(out));\n");
    const struct {
        const char* what;
        QString setUp; // a script that makes the user's own setting
        const char* plugin;
    } cases[] = {
        {"the default wallpaper", QString(), "org.kde.image"},
        {"a plain colour",
         QStringLiteral("desktops().forEach(function(d) {\n"
                        "    if (d.screen < 0) return;\n"
                        "    d.wallpaperPlugin = \"org.kde.color\";\n"
                        "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.color\", \"General\"];\n"
                        "    d.writeConfig(\"Color\", \"#40a060\");\n"
                        "});\n"),
         "org.kde.color"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureSession session("KDE");
        ASSERT_TRUE(session.isRunning()) << session.problem().toStdString();
        ASSERT_TRUE(session.session.startPlasmaShell()) << session.session.problem().toStdString();
        if (!c.setUp.isEmpty()) {
            ASSERT_TRUE(session.session.plasmaScript(c.setUp));
        }
        const std::optional<QString> own = session.session.plasmaScript(readWallpapers);
        ASSERT_TRUE(own);
        ASSERT_TRUE(own->contains(QStringLiteral("\"plugin\":\"") + QLatin1String(c.plugin))) << own->toStdString();
        ASSERT_TRUE(own->contains(QLatin1String("\"image\":\"\""))) << own->toStdString();
        const QString a = session.picture(QStringLiteral("a.png"), Qt::darkRed);
        const QString b = session.picture(QStringLiteral("b.png"), Qt::darkBlue);

        session.setWallpaper(a);
        EXPECT_TRUE(session.session.plasmaScript(readWallpapers)
                        .value_or(QString())
                        .contains(plasmaImageEntry(a)));
        session.setWallpaper(b);
        EXPECT_TRUE(session.session.plasmaScript(readWallpapers)
                        .value_or(QString())
                        .contains(plasmaImageEntry(b)));
        session.setWallpaper(std::nullopt);

        EXPECT_EQ(session.session.plasmaScript(readWallpapers).value_or(QString()).toStdString(), own->toStdString());
        EXPECT_EQ(session.rootWindowPicture(), "");
        EXPECT_TRUE(RememberedPictures::read(session.application->preferences()).places.isEmpty());
    }
}

// A window manager alone, whose root window shows no picture: after two mode pictures, the
// switch to a mode without one takes the program's picture off again. Its properties go, its
// pixmap is freed and the root window shows the server's own background again.
TEST(SessionDesktopPicture, ABareRootWindowGetsNoPictureBackAfterTwoModePictures)
{
    PictureSession session("", true);
    ASSERT_TRUE(session.isRunning()) << session.problem().toStdString();
    ASSERT_TRUE(session.display.windowManagerRunning());
    const RootWindow root(session.display.displayName());
    const QByteArray bare = root.pixels();
    ASSERT_FALSE(bare.isEmpty());
    for (const char* property : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
        ASSERT_FALSE(rootHas(session.display, property)) << property;
    const QString a = session.picture(QStringLiteral("a.png"), Qt::darkRed);
    const QString b = session.picture(QStringLiteral("b.png"), Qt::darkBlue);

    session.setWallpaper(a);
    EXPECT_EQ(session.rootWindowPicture(), a.toStdString());
    session.setWallpaper(b);
    EXPECT_EQ(session.rootWindowPicture(), b.toStdString());
    EXPECT_NE(root.pixels(), bare);
    const QString shown = rootProperty(session.display, "_XROOTPMAP_ID");
    const quint32 pixmap = shown.section(QLatin1Char('#'), 1).trimmed().toUInt(nullptr, 16);
    ASSERT_NE(pixmap, 0u) << shown.toStdString();
    ASSERT_TRUE(root.exists(pixmap));

    session.setWallpaper(std::nullopt);

    EXPECT_EQ(session.rootWindowPicture(), "");
    for (const char* property : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID", "_QUORVANT_PICTURE", "_QUORVANT_PICTURE_PIXMAP"})
        EXPECT_FALSE(rootHas(session.display, property)) << property;
    EXPECT_FALSE(root.exists(pixmap));
    EXPECT_EQ(root.pixels(), bare);
    EXPECT_TRUE(RememberedPictures::read(session.application->preferences()).places.isEmpty());
}

} // namespace
