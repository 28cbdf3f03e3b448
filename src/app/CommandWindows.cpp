/*
 * Joins the program's services to the views shown in its windows. saveWindow() hands its widget
 * straight back; the other functions return a closure to be kept and called later, which passes
 * WindowHost::show() an id, a title and a builder for the view. The host, the settings state and
 * the services are captured by reference and must outlive that closure, while notes, weeks and
 * releases are copied into the builder. Closing goes through the host by window id, so no closure
 * holds a pointer to its window.
 */
#include "app/CommandWindows.h"

#include "core/Localized.h"
#include "core/WindowIds.h"
#include "services/ProblemReport.h"
#include "services/Updates.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "shell/WindowHost.h"
#include "ui/ReportModel.h"
#include "ui/ReportView.h"
#include "ui/SaveModeView.h"
#include "ui/SaveModel.h"
#include "ui/UpdateView.h"
#include "ui/WeeklyReportView.h"

std::unique_ptr<QWidget> CommandWindows::saveWindow(const QList<WindowSnapshot>& captured,
                                                    AppActions::SaveHandler onSave, std::function<void()> onCancel,
                                                    const SaveWindowSources& sources)
{
    // Neither handler closes anything here: what follows a save or a cancel is up to the caller's
    // onSave and onCancel.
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
        // pages() runs inside the builder, so the pages are made when a view is built, not when
        // the opener is. The builder only refers to the closure's own copy of `pages` and must not
        // run once that closure is gone.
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
                // The view gets the builder's own copy of `week`, as the presenter's argument is
                // only a reference.
                return std::make_unique<WeeklyReportView>(
                    week, WeeklyReportView::Actions{[&host] { host.close(WindowIds::weekly); },
                                                    [&report] { report.setOff(true); }});
            },
            activation);
    };
}

std::function<void(const QString&)> CommandWindows::reportPresenter(WindowHost& host, ProblemReport& reports)
{
    return [&host, &reports](const QString& note) {
        host.show(WindowIds::report, localized(QStringLiteral("Report a problem")), [&host, &reports, note] {
            return std::make_unique<ReportView>(std::make_shared<ReportModel>(note, reports),
                                                [&host] { host.close(WindowIds::report); });
        });
    };
}

std::function<void(const UpdateRelease&)> CommandWindows::updatePresenter(WindowHost& host, Updates& updates,
                                                                          std::function<void(const QUrl&)> open)
{
    return [&host, &updates, open](const UpdateRelease& release) {
        const auto close = [&host] { host.close(WindowIds::update); };
        // Filled by position: install, download, later, skip. Install alone leaves the window
        // open.
        UpdateView::Actions actions{[&updates, release] { updates.install(release); },
                                    [open, close, release] {
                                        // Closing comes last, so nothing this closure captured is
                                        // needed once the window goes.
                                        open(release.url);
                                        close();
                                    },
                                    close,
                                    [&updates, close, release] {
                                        updates.skip(release);
                                        close();
                                    }};
        // The product name as the title, not translated.
        host.show(WindowIds::update, QStringLiteral("Quorvant"), [&updates, release, actions] {
            return std::make_unique<UpdateView>(release, updates, actions);
        });
    };
}
