#include "platform/LxqtDesktopPicture.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString pcmanfmQt = QStringLiteral("pcmanfm-qt");

} // namespace

LxqtDesktopPicture::LxqtDesktopPicture(CommandRunner& runner, QString settingsFile)
    : m_runner(runner)
    , m_settingsFile(settingsFile.isEmpty()
                         ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                               + QStringLiteral("/pcmanfm-qt/lxqt/settings.conf")
                         : std::move(settingsFile))
{
}

bool LxqtDesktopPicture::available(CommandRunner& runner)
{
    // pcmanfm-qt answers on the bus as a file manager too, and then takes a picture without
    // showing or keeping it.
    const CommandRunner::Result result = runner.run(
        QStringLiteral("dbus-send"),
        {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"), QStringLiteral("--dest=org.pcmanfm.PCManFM"),
         QStringLiteral("/Application"), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
         QStringLiteral("string:org.pcmanfm.Application"), QStringLiteral("string:desktopManagerEnabled")});
    // "   variant       boolean true"
    return result.succeeded() && result.output.simplified() == "variant boolean true";
}

QString LxqtDesktopPicture::monitor(int /*screen*/)
{
    return {}; // one picture for all screens
}

std::optional<QString> LxqtDesktopPicture::picture(int /*screen*/)
{
    if (!QFileInfo::exists(m_settingsFile))
        return std::nullopt;
    const QSettings settings(m_settingsFile, QSettings::IniFormat);
    const QString path = settings.value(QStringLiteral("Desktop/Wallpaper")).toString();
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

bool LxqtDesktopPicture::setPicture(int /*screen*/, const QString& path)
{
    // Absolute, so the value can never be read as an option of the tool.
    return m_runner.run(pcmanfmQt, {QStringLiteral("--set-wallpaper"), QFileInfo(path).absoluteFilePath()}).succeeded();
}
