#include "platform/DesktopPicture.h"
#include "platform/ProcessCommandRunner.h"
#include "platform/x11/X11Platform.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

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

// LXQt's desktop as far as its picture goes: --set-wallpaper keeps the picture in the LXQt
// profile's settings file, as the running pcmanfm-qt does.
const QByteArray pcmanfmQt = R"(#!/bin/sh
case "$1" in
--version) echo "pcmanfm-qt 1.2.0" ;;
--set-wallpaper)
    mkdir -p "$XDG_CONFIG_HOME/pcmanfm-qt/lxqt" &&
    printf '[Desktop]\nWallpaper=%s\nWallpaperMode=stretch\n' "$2" >"$XDG_CONFIG_HOME/pcmanfm-qt/lxqt/settings.conf" ;;
*) exit 1 ;;
esac
)";

// Plasma's shell reached through dbus-send: a script that writes the image keeps the literal
// it gives; a script that reads answers with one screen showing it.
const QByteArray dbusSend = R"(#!/bin/sh
for last; do :; done
case "$last" in
*writeConfig*) printf '%s\n' "$last" | sed -n 's/^var image = \(.*\);$/\1/p' >"$XDG_CONFIG_HOME/plasma-image" ;;
*readConfig*)
    image=$(cat "$XDG_CONFIG_HOME/plasma-image" 2>/dev/null)
    printf '   [{"screen":0,"x":0,"y":0,"width":1920,"height":1080,"image":%s}]\n' "${image:-\"\"}" ;;
*) exit 1 ;;
esac
)";

// The platform chooses the session's own desktop picture by $XDG_CURRENT_DESKTOP, and the
// picture it sets is found in that desktop's own settings. gsettings keeps its values in a key
// file of the test's own; Plasma's and LXQt's tools are stand-ins earlier in PATH. The display
// does not exist, so the root window can take no picture.
TEST(SessionDesktopPicture, EachDesktopKeepsThePictureInItsOwnSettings)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString tools = folder.filePath(QStringLiteral("bin"));
    for (const auto& [name, script] : {std::pair{"pcmanfm-qt", pcmanfmQt}, std::pair{"dbus-send", dbusSend}}) {
        const QString path = tools + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(TestFiles::writeAll(path, script));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString config = folder.filePath(QStringLiteral("config"));
    EnvironmentChange environment;
    environment.set("XDG_CONFIG_HOME", config.toUtf8());
    environment.set("GSETTINGS_BACKEND", "keyfile");
    environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    environment.set("PATH", tools.toUtf8() + ':' + qgetenv("PATH"));

    ProcessCommandRunner runner;
    auto gsettings = [&runner](const char* schema, const char* key) {
        const CommandRunner::Result result = runner.run(
            QStringLiteral("gsettings"), {QStringLiteral("get"), QLatin1String(schema), QLatin1String(key)});
        return QString::fromUtf8(result.output).trimmed();
    };
    const QString picture = folder.filePath(QStringLiteral("Pictures/sea.png"));
    const QString uri = QStringLiteral("'file://") + picture + QLatin1Char('\'');
    const struct {
        const char* session;
        std::function<QString()> stored; // what the desktop's settings hold afterwards
        QString expected;
    } cases[] = {
        {"MATE", [&] { return gsettings("org.mate.background", "picture-filename"); }, QLatin1Char('\'') + picture + QLatin1Char('\'')},
        {"X-Cinnamon", [&] { return gsettings("org.cinnamon.desktop.background", "picture-uri"); }, uri},
        {"ubuntu:GNOME", [&] { return gsettings("org.gnome.desktop.background", "picture-uri"); }, uri},
        {"KDE",
         [&] { return QString::fromUtf8(TestFiles::readAll(config + QStringLiteral("/plasma-image"))).trimmed(); },
         QStringLiteral("\"file\\u003a//") + picture + QLatin1Char('"')},
        {"LXQt",
         [&] { return QString::fromUtf8(TestFiles::readAll(config + QStringLiteral("/pcmanfm-qt/lxqt/settings.conf"))); },
         QStringLiteral("[Desktop]\nWallpaper=") + picture + QStringLiteral("\nWallpaperMode=stretch\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        environment.set("XDG_CURRENT_DESKTOP", c.session);
        X11Platform platform({QByteArrayLiteral(":65534"), {}});
        DesktopPicture& desktopPicture = platform.desktopPicture();

        EXPECT_TRUE(desktopPicture.setPicture(0, picture));
        EXPECT_EQ(c.stored().toStdString(), c.expected.toStdString());
        EXPECT_EQ(desktopPicture.picture(0).value_or(QString()).toStdString(), picture.toStdString());
    }
}

} // namespace
