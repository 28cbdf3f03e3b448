/*
 * Builds the application on the simulated platform, with its files in a temporary folder and a URL
 * opener that only records, and hands its parts on to AppActions.
 */
#include "support/SimCommandServices.h"

// `folder` and `platform` are declared before `application` because its construction uses them.
SimCommandServices::SimCommandServices()
    : application(platform, Application::Options{folder.path(), folder.filePath(QStringLiteral("preferences.json")),
                                                 [this](const QUrl& url) {
                                                     opened.append(url);
                                                     return true;
                                                 },
                                                 [](const QString&) { return QStringList(); },
                                                 folder.filePath(QStringLiteral("autostart/quorvant.desktop"))})
{
}

AppActions::Services SimCommandServices::services()
{
    return AppActions::Services{sim, engine, windows, store, focus, extras, autoSwitch, hud, host,
                                log, problems, preferences, queues, installed};
}
