#pragma once

#include "core/SettingsTab.h"
#include "services/UpdateRelease.h"
#include "settings/TimePage.h"
#include "shell/AppActions.h"
#include "timelog/WeeklyReport.h"

#include <functional>
#include <memory>

class AppCatalog;
class AppIcons;
class ProblemReport;
class SettingsPages;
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
// "settings" with a new view of that model and of the pages `pages` gives at that opening.
std::function<void(SettingsTab)> settingsOpener(WindowHost& host, SettingsState& state,
                                                std::function<SettingsPages()> pages);

// Opens the window "weekly" with a week's report: activated when the user asked for it, left
// unfocused when the weekly schedule opened it. Its "Don't show weekly reports" switches
// `report`'s automatic opening off.
WeeklyReport::Presenter weeklyReportPresenter(WindowHost& host, WeeklyReport& report);

// Opens the window "report" with a new report holding a note; the window's close button and
// Escape close it. An open window gets the new report and comes forward.
std::function<void(const QString& note)> reportPresenter(WindowHost& host, ProblemReport& reports);

// The update window for a release: shows the window "update" with a new view of it, whose
// install runs `updates`, download opens the archive's address with `open` and closes the
// window, later closes it, and skip remembers the version and closes it.
std::function<void(const UpdateRelease&)> updatePresenter(WindowHost& host, Updates& updates,
                                                          std::function<void(const QUrl&)> open);

} // namespace CommandWindows
