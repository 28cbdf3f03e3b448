#pragma once

#include "core/SettingsTab.h"
#include "services/UpdateRelease.h"
#include "shell/AppActions.h"

#include <functional>
#include <memory>

class AppCatalog;
class AppIcons;
class SettingsState;
class Updates;
class WindowHost;

// The windows the commands open, built from the views of the interface and settings layers.
namespace CommandWindows {

// What the save window reads besides the captured windows; empty members read as no screens,
// the default gap and the generic application picture.
struct SaveWindowSources {
    std::function<ScreenList()> screens;
    std::function<double()> gap;
    std::function<QIcon(const QString& bundleID)> icon;
};

// The save window's content: a save model of the captured windows and its view.
std::unique_ptr<QWidget> saveWindow(const QList<WindowSnapshot>& captured, AppActions::SaveHandler onSave,
                                    std::function<void()> onCancel, const SaveWindowSources& sources = {});

// The settings window on a tab: makes the tab the model's page, then shows the window
// "settings" with a new view of that model.
std::function<void(SettingsTab)> settingsOpener(WindowHost& host, SettingsState& state);

// The update window for a release: shows the window "update" with a new view of it, whose
// install runs `updates`, download opens the archive's address with `open` and closes the
// window, later closes it, and skip remembers the version and closes it.
std::function<void(const UpdateRelease&)> updatePresenter(WindowHost& host, Updates& updates,
                                                          std::function<void(const QUrl&)> open);

} // namespace CommandWindows
