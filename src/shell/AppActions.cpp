#include "shell/AppActions.h"

#include "core/Banner.h"
#include "core/DiagnosticLog.h"
#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "modes/Focus.h"
#include "modes/InstalledAppCache.h"
#include "modes/Layout.h"
#include "modes/ModeExtras.h"
#include "modes/ModeRecipe.h"
#include "modes/ModeStore.h"
#include "modes/WindowEngine.h"
#include "modes/WindowService.h"
#include "platform/Desktop.h"
#include "platform/Preferences.h"
#include "platform/WorkQueues.h"
#include "services/ProblemReport.h"
#include "shell/AutoSwitch.h"
#include "shell/WindowHost.h"

#include <QApplication>
#include <QUuid>
#include <QWidget>

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The mode as banners name it: its symbol and name, or the name alone.
QString label(const Mode& mode)
{
    if (mode.symbol && !mode.symbol->isEmpty())
        return *mode.symbol + QLatin1Char(' ') + mode.name;
    return mode.name;
}

// A snap is the user's latest word about that one window: a switch still at work must not
// move it back, but goes on with everything else (a snap during its retries must not leave a
// just-launched application unplaced).
Layout::SnapTarget releaseFrom(WindowEngine& engine)
{
    return [&engine](const AppHandle& app, WindowId window) { engine.release(app, window); };
}

} // namespace

AppActions::AppActions(const Services& services, Hooks hooks)
    : m_services(services)
    , m_hooks(std::move(hooks))
{
}

AppActions::~AppActions()
{
    *m_alive = false;
}

QString AppActions::caseName(SnapAction action)
{
    switch (action.value()) {
    case SnapAction::leftHalf:
        return QStringLiteral("leftHalf");
    case SnapAction::rightHalf:
        return QStringLiteral("rightHalf");
    case SnapAction::maximize:
        return QStringLiteral("maximize");
    case SnapAction::center:
        return QStringLiteral("center");
    case SnapAction::leftThird:
        return QStringLiteral("leftThird");
    case SnapAction::middleThird:
        return QStringLiteral("middleThird");
    case SnapAction::rightThird:
        return QStringLiteral("rightThird");
    }
    return QString::number(action.rawValue());
}

void AppActions::apply(const Mode& mode, bool viaShortcut)
{
    switchTo(mode, viaShortcut, true);
}

void AppActions::switchTo(const Mode& mode, bool viaShortcut, bool announce)
{
    Services& s = m_services;
    // One check serves both the log line and the decision, so the line tells what happened.
    const bool trusted = s.desktop.trusted();
    s.log.append(QStringLiteral("apply ") + mode.name + QStringLiteral(" trusted=") + flag(trusted));
    if (!trusted) {
        showOnboarding();
        return;
    }

    s.autoSwitch.holdOffLaunches();
    const bool wasActive = s.store.lastApplied() == mode.id;
    s.store.setLastApplied(mode.id);

    const quint64 command = ++m_command;
    m_awaitingCapture = command;
    const std::weak_ptr<bool> alive = m_alive;
    // The banner waits for what the switch read back (a moment after the windows moved), so
    // that it counts what the window manager did rather than what was asked of it.
    WindowEngine::ResultCallback onResult;
    if (announce) {
        onResult = [this, alive, command, title = localized(QStringLiteral("%@ mode is on"), label(mode))](
                       const WindowService::ApplyResult& result) {
            if (alive.lock() && command == m_command)
                showSwitched(title, result);
        };
    }
    s.engine.apply(
        mode,
        [this, alive, command](const QList<WindowSnapshot>& windows) {
            if (alive.lock())
                captured(command, windows);
        },
        std::move(onResult));

    if (!wasActive)
        s.extras.run(mode);
    s.focus.closeApps(mode);
    s.focus.setWallpaper(mode.wallpaper);

    // Written once: saving the preferences again at every switch would hold up the main thread
    // that the switch's capture comes back to.
    if (viaShortcut && !s.store.usedShortcut())
        s.store.setUsedShortcut(true);
}

void AppActions::showSwitched(const QString& title, const WindowService::ApplyResult& result)
{
    const QString subtitle = result.hiddenApps == 0
                               ? localized(QStringLiteral("%d apps arranged"), qint64(result.arrangedApps))
                               : localized(QStringLiteral("%d apps arranged · %d hidden"), qint64(result.arrangedApps),
                                           qint64(result.hiddenApps));
    m_services.banner.show(title, subtitle);
}

void AppActions::captured(quint64 command, const QList<WindowSnapshot>& windows)
{
    // The engine hands over the capture of a superseded switch too: a newer switch or an
    // undo came first, and that capture no longer describes the layout to go back to.
    if (command != m_command)
        return;
    m_awaitingCapture.reset();
    // An empty capture keeps the previous undo layout.
    if (!windows.isEmpty())
        m_services.store.setLayoutBeforeSwitch(windows);
}

void AppActions::apply(int index, bool viaShortcut)
{
    const QList<Mode>& modes = m_services.store.modes();
    if (index < 0 || index >= modes.size()) {
        m_services.banner.show(localized(QStringLiteral("No mode on ⌃⌥%d"), qint64(index) + 1),
                               localized(QStringLiteral("Save a mode first with ⌃⌥S")));
        return;
    }
    const Mode mode = modes.at(index); // a copy: the switch writes to the store
    apply(mode, viaShortcut);
}

void AppActions::saveNewMode()
{
    Services& s = m_services;
    if (!s.desktop.trusted()) {
        showOnboarding();
        return;
    }

    const QList<WindowSnapshot> windows = s.windows.capture(s.windows.visibleApps());
    if (windows.isEmpty()) {
        if (m_hooks.alert) {
            m_hooks.alert(localized(QStringLiteral("No windows to save")),
                          localized(QStringLiteral("Open and arrange the windows you want in this mode, then try again.")));
        }
        return;
    }

    const std::weak_ptr<bool> alive = m_alive;
    SaveHandler onSave = [this, alive](const QString& name, const QList<WindowSnapshot>& chosen,
                                       const std::optional<LayoutTemplate>& layoutTemplate) {
        if (alive.lock())
            save(name, chosen, layoutTemplate);
    };
    std::function<void()> onCancel = [this, alive] {
        if (alive.lock())
            cancelSave();
    };
    const SaveWindowFactory factory = m_hooks.saveWindow;
    s.host.show(saveWindowID, localized(QStringLiteral("Save new mode")), [factory, windows, onSave, onCancel] {
        return factory ? factory(windows, onSave, onCancel) : std::unique_ptr<QWidget>();
    });
}

void AppActions::save(const QString& name, const QList<WindowSnapshot>& windows,
                      const std::optional<LayoutTemplate>& layoutTemplate)
{
    Services& s = m_services;
    QString finalName = name.trimmed();
    if (finalName.isEmpty())
        finalName = localized(QStringLiteral("Mode %d"), qint64(s.store.modes().size()) + 1);

    s.store.addMode(finalName, windows, layoutTemplate);
    const bool written = !s.store.lastSaveFailed();
    // With a template the windows take its arrangement at once; the saved banner below is the
    // one this command shows.
    if (layoutTemplate && !s.store.modes().isEmpty()) {
        const Mode added = s.store.modes().last();
        switchTo(added, false, false);
    }

    s.host.close(saveWindowID);
    showSaved(finalName, written);
}

void AppActions::cancelSave()
{
    m_services.host.close(saveWindowID);
}

void AppActions::showSaved(const QString& name, bool written)
{
    if (!written) {
        const Banner::Text failed = Banner::saveFailed(m_services.store.filePath());
        m_services.banner.showFailure(failed.title, failed.subtitle);
        return;
    }
    const qsizetype count = m_services.store.modes().size();
    const QString subtitle = count <= 9 ? localized(QStringLiteral("Switch to it with ⌃⌥%d"), qint64(count))
                                        : localized(QStringLiteral("Open it from the panel's tray"));
    m_services.banner.show(localized(QStringLiteral("%@ saved"), name), subtitle);
}

void AppActions::undoLastSwitch()
{
    Services& s = m_services;
    if (!s.desktop.trusted()) {
        showOnboarding();
        return;
    }

    // A switch whose capture has not arrived is stopped: when it has not moved a window yet,
    // that is the undo; when it has, the engine hands over its capture to put them back. The
    // slot meanwhile still holds the layout from before an older switch, which must not come
    // back.
    const bool switchPending = m_awaitingCapture.has_value();
    const std::optional<QList<WindowSnapshot>> layout = s.store.layoutBeforeSwitch();
    if (!switchPending && !layout) {
        s.banner.show(localized(QStringLiteral("Nothing to undo")), localized(QStringLiteral("Switch to a mode first")));
        return;
    }

    s.autoSwitch.holdOffLaunches();

    // Never stored: it only carries the windows back (none when the switch is stopped before
    // it moved any).
    Mode restore;
    restore.id = QUuid::createUuid();
    if (!switchPending)
        restore.windows = *layout;
    else if (const std::optional<QList<WindowSnapshot>> moved = s.engine.stop())
        restore.windows = *moved;
    const quint64 command = ++m_command;
    m_awaitingCapture.reset();
    // The banner waits for what the undo read back: it says the windows are back only when
    // every one of them stands where it was, on its own workspace.
    const std::weak_ptr<bool> alive = m_alive;
    s.engine.apply(restore, {}, [this, alive, command](const WindowService::ApplyResult& result) {
        if (alive.lock() && command == m_command)
            showUndone(result);
    });

    s.store.setLayoutBeforeSwitch(std::nullopt);
    s.store.setLastApplied(std::nullopt);
}

void AppActions::showUndone(const WindowService::ApplyResult& result)
{
    if (result.windowsOff == 0)
        m_services.banner.show(localized(QStringLiteral("Switch undone")),
                               localized(QStringLiteral("Your windows are back where they were")));
    else
        m_services.banner.show(localized(QStringLiteral("Some windows could not be put back")),
                               localized(QStringLiteral("The shortcut log names each one")));
}

void AppActions::snap(SnapAction action)
{
    Services& s = m_services;
    const bool trusted = s.desktop.trusted();
    s.log.append(QStringLiteral("snap ") + caseName(action) + QStringLiteral(" trusted=") + flag(trusted));
    if (!trusted) {
        showOnboarding();
        return;
    }

    const std::optional<Layout::SnapMove> move = Layout::snapFocusedWindow(
        action, std::nullopt, s.desktop, s.desktop.screens(), Layout::gap(s.preferences), s.log, releaseFrom(s.engine));
    if (!move) {
        s.log.append(QStringLiteral("snap ") + caseName(action) + QStringLiteral(" moved=false"));
        snapFailed(action);
        return;
    }
    confirmSnap(*move, snapChecks, [this, action](SnapOutcome outcome) {
        m_services.log.append(QStringLiteral("snap ") + caseName(action) + QStringLiteral(" moved=")
                              + flag(outcome == SnapOutcome::moved));
        if (outcome == SnapOutcome::kept)
            snapKept();
        else if (outcome == SnapOutcome::gone)
            snapFailed(action);
    });
}

void AppActions::snapFailed(SnapAction action)
{
    Services& s = m_services;
    beep();
    s.banner.show(localized(QStringLiteral("No window to move here")),
                  localized(QStringLiteral("Keeps happening? Settings → About → Report a problem")));
    s.problems.shortcutFailed(action.title());
}

void AppActions::snapKept()
{
    beep();
    m_services.banner.show(localized(QStringLiteral("This window can't go there")),
                           localized(QStringLiteral("Your window manager keeps its place or size")));
}

void AppActions::confirmSnap(const Layout::SnapMove& move, int checksLeft, std::function<void(SnapOutcome outcome)> done)
{
    const std::optional<QRectF> now = m_services.desktop.frame(move.window);
    if (Layout::snapTook(move, now)) {
        done(SnapOutcome::moved);
        return;
    }
    if (checksLeft <= 0) {
        done(now ? SnapOutcome::kept : SnapOutcome::gone);
        return;
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_services.queues.post(
        WorkQueues::Queue::main,
        [this, alive, move, checksLeft, done = std::move(done)]() mutable {
            if (alive.lock())
                confirmSnap(move, checksLeft - 1, std::move(done));
        },
        snapCheckDelay);
}

void AppActions::snapFromPopover(SnapAction action)
{
    Services& s = m_services;
    if (!s.desktop.trusted()) {
        showOnboarding();
        return;
    }
    if (!m_lastFrontApp || s.desktop.isTerminated(*m_lastFrontApp)) {
        beep();
        return;
    }

    const AppHandle app = *m_lastFrontApp;
    s.desktop.activate(app);
    // The application needs a moment to become frontmost and focus its window.
    const std::weak_ptr<bool> alive = m_alive;
    s.queues.post(
        WorkQueues::Queue::main,
        [this, alive, action, app] {
            if (!alive.lock())
                return;
            Services& services = m_services;
            const std::optional<Layout::SnapMove> move =
                Layout::snapFocusedWindow(action, app, services.desktop, services.desktop.screens(),
                                          Layout::gap(services.preferences), services.log, releaseFrom(services.engine));
            if (!move) {
                beep();
                return;
            }
            confirmSnap(*move, snapChecks, [this](SnapOutcome outcome) {
                if (outcome != SnapOutcome::moved)
                    beep();
            });
        },
        popoverSnapDelay);
}

void AppActions::addRecipe(const ModeRecipe& recipe)
{
    Services& s = m_services;
    const Mode mode = recipe.makeMode(s.installed);
    if (mode.windows.isEmpty())
        return;

    QList<Mode> modes = s.store.modes();
    modes.append(mode);
    s.store.setModes(modes);
    showSaved(label(mode), !s.store.lastSaveFailed());
}

void AppActions::showOnboarding()
{
    if (m_showOnboarding)
        m_showOnboarding();
}

void AppActions::showTemplates()
{
    if (m_showTemplates)
        m_showTemplates();
}

void AppActions::openSettings(SettingsTab tab)
{
    if (m_openSettings)
        m_openSettings(tab);
}

void AppActions::finishOnboarding()
{
    PreferenceKeys::onboarded.write(m_services.preferences, true);
    m_services.host.close(welcomeWindowID);
    if (m_services.store.modes().isEmpty())
        showTemplates();
}

void AppActions::beep()
{
    if (m_hooks.beep)
        m_hooks.beep();
}
