/*
 * Keeps an application's data, preferences and autostart entry under one folder; the paths are
 * only put together, nothing is created.
 */
#include "support/ApplicationOptions.h"

#include <QDir>

Application::Options optionsIn(const QString& folder)
{
    Application::Options options;
    options.dataFolder = folder;
    options.preferencesFile = QDir(folder).filePath(QStringLiteral("preferences.json"));
    options.autostartEntry = QDir(folder).filePath(QStringLiteral("autostart/quorvant.desktop"));
    return options;
}
