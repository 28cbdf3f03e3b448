#include "app/CommandWindows.h"

#include "core/Localized.h"
#include "core/WindowIds.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "shell/WindowHost.h"
#include "ui/SaveModeView.h"
#include "ui/SaveModel.h"
#include "ui/WeeklyReportView.h"

std::unique_ptr<QWidget> CommandWindows::saveWindow(const QList<WindowSnapshot>& captured,
                                                    AppActions::SaveHandler onSave, std::function<void()> onCancel,
                                                    const SaveWindowSources& sources)
{
    return std::make_unique<SaveModeView>(
        std::make_shared<SaveModel>(captured, sources.icon),
        [onSave = std::move(onSave)](const QString& name, const QList<WindowSnapshot>& windows,
                                     std::optional<LayoutTemplate> layoutTemplate) {
            onSave(name, windows, layoutTemplate);
        },
        std::move(onCancel), sources.screens, sources.gap);
}

std::function<void(SettingsTab)> CommandWindows::settingsOpener(WindowHost& host, SettingsState& state,
                                                                std::function<SettingsPages()> pages)
{
    return [&host, &state, pages = std::move(pages)](SettingsTab tab) {
        // The tab first: an open window switches its page, a new view starts on it.
        state.setTab(tab);
        host.show(WindowIds::settings, localized(QStringLiteral("Quorvant Settings")),
                  [&state, &pages] { return std::make_unique<SettingsView>(state, pages()); });
    };
}

WeeklyReport::Presenter CommandWindows::weeklyReportPresenter(WindowHost& host, WeeklyReport& report)
{
    return [&host, &report](const WeeklyReport::Week& week, WeeklyReport::Opening opening) {
        const WindowHost::Activation activation = opening == WeeklyReport::Opening::byUser
                                                    ? WindowHost::Activation::activate
                                                    : WindowHost::Activation::leaveFocus;
        host.show(
            WindowIds::weekly, localized(QStringLiteral("Your week")),
            [&host, &report, week] {
                return std::make_unique<WeeklyReportView>(
                    week, WeeklyReportView::Actions{[&host] { host.close(WindowIds::weekly); },
                                                    [&report] { report.setOff(true); }});
            },
            activation);
    };
}
