/*
 * Builds the program's file locations from the XDG base folders, each taken from its environment
 * variable or from a default below the home folder.
 */
#include "platform/DataPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString xdgFolder(const char* variable, const QString& fallbackBelowHome)
{
    const QString value = qEnvironmentVariable(variable);
    // The XDG rules ignore relative paths.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    // With home /home/a and the variable unset, empty or relative, ".config" gives
    // /home/a/.config.
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + fallbackBelowHome);
}

} // namespace

namespace DataPaths {

QString dataFolder()
{
    return xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + QStringLiteral("/Quorvant");
}

QString preferencesFile()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/Quorvant/preferences.json");
}

QString autostartEntry()
{
    return xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + QStringLiteral("/autostart/quorvant.desktop");
}

} // namespace DataPaths
