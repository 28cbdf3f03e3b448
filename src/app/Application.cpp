/*
 * Builds the program's services on demand and joins them into one object graph. A part's accessor
 * makes it at the first call, keeps it in Parts and hands out the same object afterwards; what the
 * part needs at construction comes from other accessors, so asking for one part builds the chain
 * below it. Where two parts need each other, one gets a callback that calls the accessor later,
 * which breaks the circle. delegate() ties the parts to the launch steps, and events from the
 * stored files come back through storedFileEvent() to the log and the banner.
 */
#include "app/Application.h"

#include "app/CommandWindows.h"
#include "core/DiagnosticLog.h"
#include "core/Localized.h"
#include "core/ShortcutModifier.h"
#include "core/WindowIds.h"
#include "devtools/SelfTests.h"
#include "devtools/Snapshots.h"
#include "modes/Displays.h"
#include "modes/Focus.h"
#include "modes/InstalledAppCache.h"
#include "modes/Layout.h"
#include "modes/ModeRecipe.h"
#include "modes/ModeStore.h"
#include "modes/ModeTransfer.h"
#include "modes/WindowEngine.h"
#include "modes/WindowService.h"
#include "platform/AppCatalog.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/DataPaths.h"
#include "platform/Desktop.h"
#include "platform/DesktopPicture.h"
#include "platform/LoginItem.h"
#include "platform/OwnWindows.h"
#include "platform/Platform.h"
#include "platform/Preferences.h"
#include "platform/WorkQueues.h"
#include "services/ProblemReport.h"
#include "services/UpdateInstaller.h"
#include "services/Updates.h"
#include "settings/AlsoOpenSection.h"
#include "settings/AutoSwitchSection.h"
#include "settings/DisplaySetupsSection.h"
#include "settings/ExtrasForm.h"
#include "settings/FocusSection.h"
#include "settings/SettingsPages.h"
#include "settings/SettingsState.h"
#include "settings/TimePage.h"
#include "shell/AccessWatcher.h"
#include "shell/AppActions.h"
#include "shell/AppDelegate.h"
#include "shell/AutoSwitch.h"
#include "shell/DiagnosticsFile.h"
#include "shell/HandedFiles.h"
#include "shell/HotKeyDispatcher.h"
#include "shell/HotKeys.h"
#include "shell/Relocate.h"
#include "shell/Shortcuts.h"
#include "shell/WindowHost.h"
#include "timelog/TimeLog.h"
#include "timelog/WeeklyReport.h"
#include "ui/Alert.h"
#include "ui/AppIcons.h"
#include "ui/Appearance.h"
#include "ui/HUD.h"
#include "ui/OnboardingView.h"
#include "ui/Palette.h"
#include "ui/PopoverView.h"
#include "ui/SaveModel.h"
#include "ui/TemplateGalleryView.h"
#include "ui/TrayIcon.h"
#include "ui/WidgetDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QSet>
#include <QTimeZone>
#include <QTimer>

namespace {

// Set by the constructor and cleared by the destructor; it owns nothing and only serves
// instance().
Application* current = nullptr;

// Log lines are not translated.
QString logLine(const StoredFile::Event& event)
{
    // The switch has no default, so a compiler that checks enum switches can point out a new kind
    // without a text. A value outside the named kinds falls through to the bare path below.
    switch (event.kind) {
    case StoredFile::Event::Kind::leftAlone:
        // Both values go into one arg() call, which fills the places in a single pass. With two
        // chained calls, a path that itself contains "%2" would have the detail written into the
        // middle of it.
        return QStringLiteral("%1 cannot be read (%2): left as it is, changes stay in memory")
            .arg(event.path, event.detail);
    case StoredFile::Event::Kind::copiedAside:
        return QStringLiteral("%1 cannot be decoded: copied to %2").arg(event.path, event.detail);
    case StoredFile::Event::Kind::copyFailed:
        return QStringLiteral("%1 cannot be decoded nor copied to %2: left as it is, changes stay in memory")
            .arg(event.path, event.detail);
    case StoredFile::Event::Kind::saveFailed:
        return QStringLiteral("%1 not saved: %2").arg(event.path, event.detail);
    case StoredFile::Event::Kind::savedAgain:
        return QStringLiteral("%1 saved again").arg(event.path);
    }
    return event.path;
}

} // namespace

// Declared in the order they may be built: each is destroyed before what it uses.
struct Application::Parts {
    // The stored files whose failed save the banner has shown and that have not been saved
    // since.
    QSet<QString> failingShown;
    // Members are destroyed in reverse order, so the preferences outlive the other services, many
    // of which hold a reference to them. A new part belongs below everything it takes a reference
    // to.
    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<DiagnosticLog> log;
    std::unique_ptr<WindowHost> host;
    std::unique_ptr<ShortcutsFolder> shortcuts;
    std::unique_ptr<InstalledAppCache> installed;
    std::unique_ptr<AppIcons> icons;
    std::unique_ptr<QNetworkAccessManager> network;
    // Above the engine, which keeps a reference to it for reporting a failed shortcut.
    std::unique_ptr<ProblemReport> problems;
    std::unique_ptr<WidgetDialogs> dialogs;
    std::unique_ptr<LoginItem> loginItem;
    std::unique_ptr<SettingsState> settings;
    std::unique_ptr<HUD> hud;
    std::unique_ptr<WindowService> windows;
    // Below the window service, which it is given at construction.
    std::unique_ptr<ModeStore> store;
    std::unique_ptr<WindowEngine> engine;
    std::unique_ptr<Focus> focus;
    std::unique_ptr<ModeExtras> extras;
    std::unique_ptr<AccessWatcher> access;
    // Stands above the commands although it applies modes through them: it reaches them by a
    // lookup at the time of a switch, while they take a direct reference to it.
    std::unique_ptr<AutoSwitch> autoSwitch;
    std::unique_ptr<TimeLog> timeLog;
    std::unique_ptr<WeeklyReport> weeklyReport;
    // The dispatcher that handles the presses stands further down, because it needs the commands;
    // the link back to it is a callback set in hotKeys().
    std::unique_ptr<HotKeys> hotKeys;
    std::unique_ptr<ModeTransfer> transfer;
    std::unique_ptr<AppActions> actions;
    std::unique_ptr<HotKeyDispatcher> dispatcher;
    std::unique_ptr<Palette> palette;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<HandedFiles> handedFiles;
    // Has no accessor of its own: updates() makes it together with the update service, which holds
    // a reference to it and is therefore declared after it.
    std::unique_ptr<UpdateInstaller> installer;
    std::unique_ptr<Updates> updates;
    std::unique_ptr<AppDelegate> delegate;
};

Application::Application(Platform& platform, Options options)
    : m_platform(platform)
    , m_options(std::move(options))
    , d(std::make_unique<Parts>())
{
    // Only one of these may exist at a time, since instance() knows a single one. The check works
    // in debug builds only.
    Q_ASSERT(!current);
    current = this;
    // An empty option means the default place, while a path set by the caller is kept, so a run
    // can use its own data folder, preferences and autostart entry.
    if (m_options.dataFolder.isEmpty())
        m_options.dataFolder = DataPaths::dataFolder();
    if (m_options.preferencesFile.isEmpty())
        m_options.preferencesFile = DataPaths::preferencesFile();
    if (m_options.autostartEntry.isEmpty())
        m_options.autostartEntry = DataPaths::autostartEntry();
    // This call already builds the preferences, so it has to come after the paths are filled in;
    // earlier, they would be opened with an empty path.
    ShortcutModifier::useForTexts(&preferences());
}

Application::~Application()
{
    // The engine's worker may still run a task that uses the services below.
    m_platform.queues().stopWorker();
    // The texts hold a plain pointer to the preferences, so it is taken back before the parts, and
    // the preferences with them, are destroyed.
    ShortcutModifier::useForTexts(nullptr);
    d.reset();
    current = nullptr;
}

Application& Application::instance()
{
    // Must not be called before the constructor has run or after the destructor; a release build
    // has no check and would dereference null.
    Q_ASSERT(current);
    return *current;
}

Preferences& Application::preferences()
{
    if (!d->preferences)
        d->preferences =
            std::make_unique<Preferences>(m_options.preferencesFile, storedFileReporter(), m_platform.clock());
    return *d->preferences;
}

DiagnosticLog& Application::log()
{
    // The log gets no stored-file reporter, unlike the preferences, the mode list and the time
    // log: their reports end in this very object.
    if (!d->log)
        d->log = std::make_unique<DiagnosticLog>(m_options.dataFolder, m_platform.clock());
    return *d->log;
}

WindowHost& Application::host()
{
    if (!d->host)
        d->host = std::make_unique<WindowHost>();
    return *d->host;
}

ShortcutsFolder& Application::shortcuts()
{
    if (!d->shortcuts)
        d->shortcuts = std::make_unique<ShortcutsFolder>(m_options.dataFolder + QStringLiteral("/Shortcuts"),
                                                         m_options.shortcutLister);
    return *d->shortcuts;
}

InstalledAppCache& Application::installed()
{
    if (!d->installed)
        d->installed = std::make_unique<InstalledAppCache>(m_platform.appCatalog());
    return *d->installed;
}

AppIcons& Application::icons()
{
    if (!d->icons)
        d->icons = std::make_unique<AppIcons>(m_platform.appCatalog());
    return *d->icons;
}

QNetworkAccessManager& Application::network()
{
    if (!d->network)
        d->network = std::make_unique<QNetworkAccessManager>();
    return *d->network;
}

ProblemReport& Application::problems()
{
    if (d->problems)
        return *d->problems;
    // Starts from the program's standard sources and replaces just the facts and the log file.
    ProblemReport::Sources sources = ProblemReport::forThisProgram();
    // Read when a report is prepared; the mode list is reached only then.
    sources.facts = [this] {
        Desktop& desktop = m_platform.desktop();
        ReportDetails::Facts facts;
        facts.model = ReportDetails::machineModel();
        for (const ScreenInfo& screen : desktop.screens().screens)
            facts.screens.append(screen.frame.size());
        facts.trusted = desktop.trusted();
        facts.modifier = ShortcutModifier::current(preferences());
        facts.snapEnabled = Layout::snapEnabled(preferences());
        facts.modeCount = store().modes().size();
        facts.languages = QLocale::system().uiLanguages();
        return facts;
    };
    // Unlike the facts, the path is read right away, so asking for the problem reporter also
    // builds the log.
    sources.logFile = log().filePath();
    d->problems = std::make_unique<ProblemReport>(m_platform.clock(), preferences(), network(), std::move(sources));
    // The presenter refers to the finished object, so it can only be set once the object is
    // stored.
    d->problems->setPresenter(CommandWindows::reportPresenter(host(), *d->problems));
    return *d->problems;
}

WidgetDialogs& Application::dialogs()
{
    if (!d->dialogs)
        d->dialogs = std::make_unique<WidgetDialogs>();
    return *d->dialogs;
}

LoginItem& Application::loginItem()
{
    // The entry is tied to the path of the executable that is running now, read once when this
    // part is made.
    if (!d->loginItem)
        d->loginItem = std::make_unique<LoginItem>(m_options.autostartEntry, QCoreApplication::applicationFilePath());
    return *d->loginItem;
}

SettingsState& Application::settings()
{
    if (!d->settings) {
        // The hot keys and the tray icon are reached when a setting changes, not before.
        d->settings = std::make_unique<SettingsState>(
            SettingsState::Services{preferences(), loginItem(), [this](bool snap) { hotKeys().registerKeys(snap); },
                                    [this] { tray().updateMenuBarTitle(); }});
    }
    return *d->settings;
}

SettingsPages Application::settingsPages()
{
    // The pages are put together anew at each call and returned by value. The callbacks capture
    // references to the desktop and the preferences, not to anything local, so they stay valid
    // after the return for as long as the platform and the parts live.
    Desktop& desktop = m_platform.desktop();
    GeneralTab::Sources general{
        [&desktop] { return Shortcuts::runningTools(desktop); },
        [this] { return hotKeys().failedIds(); },
        [this] { actions().showOnboarding(); },
        [this, &desktop](ShortcutModifier modifier) {
            return Shortcuts::windowManagerAdvice(desktop, hotKeys(), modifier);
        },
    };
    Preferences& prefs = preferences();
    ModesTab::Sources modes{
        store(),
        settings(),
        [&desktop] { return desktop.screens(); },
        [&prefs] { return Layout::gap(prefs); },
        ModesTab::Commands{[this] { actions().saveNewMode(); }, [this] { actions().showTemplates(); },
                           [this] { transfer().exportModes(); }, [this] { transfer().importModes(); }},
        ModeDetail::Hooks{[this](const Mode& mode) { actions().apply(mode, false); }, {}, modeEditorSections()},
    };
    // Nothing when the program does not run from a bundle, so the help address below needs its
    // second source.
    const std::optional<Bundle> bundle = Bundle::running();
    // Run from the build tree, without a bundle, the build's own setting gives the address.
    AboutTab::Sources about{updates(), bundle ? bundle->helpURL() : QStringLiteral(QUORVANT_HELP_URL),
                            [this] { problems().show(QString()); },
                            [this](const QUrl& url) { openLink(url); }};
    return SettingsPages(SettingsPages::Services{settings(), std::move(general),
                                                 TimePage::Sources{timeLog(), store(), weeklyReport()},
                                                 std::move(modes), std::move(about)});
}

ModeDetail::SectionBuilders Application::modeEditorSections()
{
    // Automatic switching, display setups, focus and also-open items: each builder makes its
    // section's body over the change the editor hands it.
    AppIcons& appIcons = icons();
    // Each builder that shows icons keeps its own copy of this function; the copy refers to the
    // icon cache, which outlives the editor's sections only as long as Parts does.
    const AppIconStack::IconSource iconOf = [&appIcons](const QString& bundleID) { return appIcons.icon(bundleID); };
    Desktop& desktop = m_platform.desktop();
    ModeDetail::SectionBuilders sections;
    sections.autoSwitch = [this, iconOf](SectionChange change) {
        return ModeDetail::SectionBody::of(new AutoSwitchSection(m_platform.clock(), iconOf, std::move(change)));
    };
    // The section gets a function rather than a finished signature, so each call works out the
    // signature of the screens connected at that moment.
    sections.displaySetups = [&desktop](SectionChange change) {
        return ModeDetail::SectionBody::of(
            new DisplaySetupsSection([&desktop] { return Displays::signature(desktop.screens()); }, std::move(change)));
    };
    sections.focus = [this, iconOf](SectionChange change) {
        return ModeDetail::SectionBody::of(new FocusSection(focus(), dialogs(), iconOf, std::move(change)));
    };
    // The form of the link field and the shortcut list lives as long as the editor: it keeps
    // what was typed when another mode is selected, and an editor made anew starts empty.
    sections.alsoOpen = [this](SectionChange change) {
        // The form is made first because the section takes a reference to it, and it has no owner
        // until setParent() below. From then on Qt deletes it with the section, after the
        // section's own destructor has run, so the reference holds throughout.
        auto* form = new ExtrasForm(extras());
        auto* section = new AlsoOpenSection(*form, dialogs(), std::move(change));
        form->setParent(section);
        return ModeDetail::SectionBody::of(section);
    };
    return sections;
}

HUD& Application::hud()
{
    // The screens and the compositing state are passed as functions, since both can change while
    // the program runs and the HUD is built only once.
    if (!d->hud) {
        Desktop& desktop = m_platform.desktop();
        OwnWindows& own = m_platform.ownWindows();
        d->hud = std::make_unique<HUD>(
            m_platform.queues(), m_platform.clock(), preferences(), [&desktop] { return desktop.screens(); },
            [&own] { return own.compositing(); });
    }
    return *d->hud;
}

WindowService& Application::windows()
{
    if (!d->windows)
        d->windows = std::make_unique<WindowService>(m_platform.desktop());
    return *d->windows;
}

ModeStore& Application::store()
{
    // Saving is decided here once, at the first call, and holds for the life of the list. For
    // example, a snapshot run gets Saving::off, so its sample modes do not reach modes.json.
    if (!d->store) {
        // The developer runs that fill the list with their own modes leave the user's file as it is.
        const ModeStore::Saving saving = Snapshots::requested() || SelfTests::keepsModeListUnsaved()
                                           ? ModeStore::Saving::off
                                           : ModeStore::Saving::on;
        d->store = std::make_unique<ModeStore>(QDir(m_options.dataFolder).filePath(QStringLiteral("modes.json")),
                                               preferences(), m_platform.clock(), windows(), storedFileReporter(),
                                               saving);
        // main() never destroys this object: an orderly quit (the tray's Quit, the session's
        // signal, an update's restart) writes the list still waiting here, and logs its failure.
        if (QCoreApplication* const app = QCoreApplication::instance()) {
            ModeStore* const store = d->store.get();
            // The store is the context object, so the connection disappears with it and the
            // captured pointer cannot be used after the store is gone. Without an application
            // object there is no quit signal, and no connection is made.
            QObject::connect(app, &QCoreApplication::aboutToQuit, store, [store] { store->finishSaving(); });
        }
    }
    return *d->store;
}

WindowEngine& Application::engine()
{
    if (!d->engine) {
        // The reporter is fetched before the engine is built, and the callback holds the reference
        // itself, so reporting a failed shortcut later needs no lookup through this class.
        ProblemReport& report = problems();
        d->engine = std::make_unique<WindowEngine>(
            m_platform.desktop(), m_platform.engineDesktop(), m_platform.appCatalog(), m_platform.queues(), log(),
            preferences(), [&report](const QString& text) { report.shortcutFailed(text); });
    }
    return *d->engine;
}

Focus& Application::focus()
{
    if (!d->focus) {
        // The callback looks the log up at each line, so the log is built at the first line if
        // nothing has asked for it before.
        d->focus = std::make_unique<Focus>(m_platform.desktop(), m_platform.desktopPicture(), preferences(),
                                           m_platform.queues(), [this](const QString& line) { log().append(line); });
    }
    return *d->focus;
}

ModeExtras& Application::extras()
{
    if (!d->extras)
        d->extras = std::make_unique<ModeExtras>(shortcuts(), m_options.opener);
    return *d->extras;
}

AccessWatcher& Application::access()
{
    if (!d->access) {
        // Stored first and connected afterwards, with the watcher as both sender and context, so
        // the connection ends with it. The commands are looked up only when the explanation is
        // asked for, which keeps this accessor from building them.
        d->access = std::make_unique<AccessWatcher>(m_platform.desktop(), m_platform.queues());
        // The permission explanation is the welcome guide's.
        QObject::connect(d->access.get(), &AccessWatcher::explanationRequested, d->access.get(),
                         [this] { actions().showOnboarding(); });
    }
    return *d->access;
}

AutoSwitch& Application::autoSwitch()
{
    if (!d->autoSwitch) {
        // Each of these is a function over the live desktop, so trust, the number of screens and
        // their signature are read when a decision is made and not frozen at construction.
        Desktop& desktop = m_platform.desktop();
        // The switch goes through the commands, which are looked up when a switch happens:
        // the commands themselves hold this object.
        AutoSwitch::Services services{store(),
                                      [&desktop] { return desktop.trusted(); },
                                      [this](const Mode& mode) { actions().apply(mode, false); },
                                      [&desktop] { return int(desktop.screens().screens.size()); },
                                      [&desktop] { return Displays::signature(desktop.screens()); },
                                      std::nullopt,
                                      std::nullopt};
        d->autoSwitch = std::make_unique<AutoSwitch>(m_platform.clock(), m_platform.queues(), std::move(services));
    }
    return *d->autoSwitch;
}

TimeLog& Application::timeLog()
{
    if (!d->timeLog) {
        // A snapshot run neither stores the usage nor starts the ticking below, so the weekly
        // report check, which hangs on the ticks, does not run from here either.
        const bool persist = !Snapshots::requested();
        ModeStore& modes = store();
        d->timeLog = std::make_unique<TimeLog>(
            QDir(m_options.dataFolder).filePath(QStringLiteral("usage.json")),
            m_platform.clock(), m_platform.idleTime(),
            [&modes] { return modes.lastApplied(); }, QTimeZone::systemTimeZone(),
            persist, storedFileReporter(SaveFailures::firstInARow));
        // The schedule is built at the first tick that asks for it.
        d->timeLog->setWeeklyReportCheck([this](const QDateTime& now) { weeklyReport().showIfDue(now); });
        // Comes after the weekly report check is set, so the first tick already finds it in place.
        if (persist)
            d->timeLog->startTicking();
    }
    return *d->timeLog;
}

WeeklyReport& Application::weeklyReport()
{
    if (!d->weeklyReport) {
        ModeStore& modes = store();
        // Takes the time log directly, while the time log reaches this object only through a
        // callback; that is why either accessor can be called first without the two building each
        // other endlessly.
        d->weeklyReport = std::make_unique<WeeklyReport>(
            timeLog(), [&modes] { return modes.modes(); }, preferences(), m_platform.clock());
        // The presenter needs the finished report, hence a separate step after it is stored.
        d->weeklyReport->setPresenter(CommandWindows::weeklyReportPresenter(host(), *d->weeklyReport));
    }
    return *d->weeklyReport;
}

HotKeys& Application::hotKeys()
{
    // Building this object grabs no key yet: registerKeys() does that, called by a launch step and
    // again when the snapping setting changes.
    if (!d->hotKeys) {
        d->hotKeys = std::make_unique<HotKeys>(m_platform.hotKeyGrabber(), log(), preferences());
        // The dispatcher is looked up at each press. Fetching it here would build the commands and
        // everything they need as soon as someone asked for the hot keys.
        d->hotKeys->onPress = [this](int identifier) { hotKeyDispatcher().dispatch(identifier); };
    }
    return *d->hotKeys;
}

ModeTransfer& Application::transfer()
{
    if (!d->transfer) {
        d->transfer = std::make_unique<ModeTransfer>(store(), hud(), dialogs());
        d->transfer->setLog([this](const QString& line) { log().append(line); });
    }
    return *d->transfer;
}

AppActions& Application::actions()
{
    if (d->actions)
        return *d->actions;

    // Handed to the commands as a hook and run when modes are captured; the catalog, the icons and
    // the preferences are fetched then.
    auto saveWindow = [this](const QList<WindowSnapshot>& captured, AppActions::SaveHandler onSave,
                             std::function<void()> onCancel) {
        AppCatalog& catalog = m_platform.appCatalog();
        AppIcons& appIcons = icons();
        Desktop& desktop = m_platform.desktop();
        Preferences& prefs = preferences();
        return CommandWindows::saveWindow(
            captured, std::move(onSave), std::move(onCancel),
            CommandWindows::SaveWindowSources{
                [&desktop] { return desktop.screens(); }, [&prefs] { return Layout::gap(prefs); },
                [&catalog, &appIcons](const QString& id) { return SaveModel::appIcon(catalog, appIcons, id); }});
    };
    // This call builds most of the graph, because the services are passed by reference. None of
    // their accessors may call actions() directly while it runs: d->actions is still empty, so
    // that would start building the commands a second time, inside the first. Callbacks that call
    // it later are fine.
    d->actions = std::make_unique<AppActions>(
        AppActions::Services{m_platform.desktop(), engine(), windows(), store(), focus(), extras(), autoSwitch(), hud(),
                             host(), log(), problems(), preferences(), m_platform.queues(), installed()},
        AppActions::Hooks{[] { QApplication::beep(); },
                          [](const QString& message, const QString& informativeText) {
                              showAlert(message, informativeText);
                          },
                          std::move(saveWindow)});

    // The hooks below belong to this object and capture its plain pointer, so they cannot outlive
    // what they point to. They are set after construction because they need that pointer.
    AppActions* commands = d->actions.get();
    // The settings state is built now, but the pages only when the opener asks for them, since
    // settingsPages() pulls in the time log, the weekly report and the update service.
    commands->setSettingsHook(CommandWindows::settingsOpener(host(), settings(), [this] { return settingsPages(); }));
    commands->setOnboardingHook([this, commands] {
        // The product name, not translated.
        host().show(WindowIds::welcome, QStringLiteral("Quorvant"), [this, commands] {
            return std::make_unique<OnboardingView>(
                access(), store(),
                OnboardingView::Actions{[commands] { commands->finishOnboarding(); },
                                        [commands] { commands->saveNewMode(); }, [] { AccessWatcher::relaunch(); }},
                OnboardingView::ModifierSource{}, [this] { return hotKeys().failedIds(); });
        });
    });
    // The gallery closes itself through the same window id it is shown under, so the two have to
    // stay equal.
    commands->setTemplatesHook([this, commands] {
        host().show(WindowIds::templates, localized(QStringLiteral("Ready-made modes")), [this, commands] {
            return std::make_unique<TemplateGalleryView>(
                store(), [commands](const ModeRecipe& recipe) { commands->addRecipe(recipe); },
                [commands](const Mode& mode) { commands->apply(mode, false); },
                [this] { host().close(WindowIds::templates); }, TemplateGalleryView::standardColumns(),
                TemplateGalleryView::AppSources{&installed(), &icons()});
        });
    });
    return *commands;
}

HotKeyDispatcher& Application::hotKeyDispatcher()
{
    if (!d->dispatcher)
        d->dispatcher = std::make_unique<HotKeyDispatcher>(actions(), m_platform.queues(), [this] { palette().toggle(); });
    // The palette is looked up on the press that toggles it, so it is not built before it is first
    // wanted.
    return *d->dispatcher;
}

Palette& Application::palette()
{
    if (!d->palette) {
        Desktop& desktop = m_platform.desktop();
        // Applies a mode through the commands and asks for the failed hot keys through callbacks,
        // so an open palette sees the present state and building it does not build either of them.
        d->palette = std::make_unique<Palette>(
            store(), preferences(), [&desktop] { return desktop.screens(); },
            [this](const Mode& mode) { actions().apply(mode, false); }, &m_platform.ownWindows(),
            [this] { return hotKeys().failedIds(); });
    }
    return *d->palette;
}

AppDelegate& Application::delegate()
{
    if (d->delegate)
        return *d->delegate;

    // The steps are only collected here. Apart from the preferences, nothing a step uses is built
    // before the step runs, which keeps the mode list unread until the developer switches have
    // been looked at.
    AppDelegate::Launch launch;
    launch.selfTests = [this] {
        return SelfTests::runIfRequested(selfTestSources());
    };
    // The sources are passed as a function because snapshotSources() builds nearly every part; a
    // normal launch must not pay for that or load the mode list so early. The self-test sources
    // can be passed as they are, since their members are functions already.
    launch.snapshots = [this] { return Snapshots::runIfRequested([this] { return snapshotSources(); }); };
    // Does nothing when the application object is not a QApplication, for instance when there is
    // none. The function is copied into two steps.
    const auto applyAppearance = [] {
        if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
            Appearance::apply(*application);
    };
    launch.relocate = [this, applyAppearance] {
        // Made on the stack for this one step, so it does not join the parts and is gone when the
        // answer is known.
        Relocate relocate = Relocate::forThisProgram(preferences(), dialogs());
        // Its offer is a window, and comes before the icon.
        if (relocate.needsOffer())
            applyAppearance();
        return relocate.offerIfNeeded();
    };
    launch.writeDiagnostics = [this] { writeDiagnostics(); };
    launch.showStatusItem = [this] { tray().show(); };
    launch.applyAppearance = applyAppearance;
    // The snapping setting is read when the step runs and decides which keys are registered.
    launch.registerHotKeys = [this] { hotKeys().registerKeys(Layout::snapEnabled(preferences())); };
    launch.startAutoSwitch = [this] { autoSwitch().start(m_platform.launchWatcher()); };
    // Calling the accessor is the whole step: building the time log also starts its ticking.
    launch.startTimeLog = [this] { timeLog(); };
    launch.checkForUpdates = [this] {
        // Has to come first, because updates() is what creates the installer used in the next
        // statement; without it d->installer would be null.
        Updates& service = updates();
        // What a killed run's installation left beside the bundle; another running copy of the
        // bundle (with another data folder) keeps the work folder it holds.
        d->installer->removeLeftWorkFolders();
        service.checkInBackgroundIfDue();
    };
    launch.trusted = [this] { return m_platform.desktop().trusted(); };
    launch.showOnboarding = [this] { actions().showOnboarding(); };
    // Leaves the quit to a later turn of the event loop, so the launch code that asked for it can
    // return first, and the request is not lost if the loop is not running yet, when quit() has no
    // effect.
    launch.terminate = [] { QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); }); };
    d->delegate = std::make_unique<AppDelegate>(preferences(), std::move(launch));
    return *d->delegate;
}

TrayIcon& Application::tray()
{
    if (d->tray)
        return *d->tray;
    TrayIcon::PopoverContent content;
    // Runs when the popover's content is built, not here, so making the tray icon does not load
    // the mode list.
    content.build = [this](std::function<void()> close) {
        return std::make_unique<PopoverView>(store(), access(), popoverActions(), popoverSources(), std::move(close));
    };
    content.refresh = [](QWidget& widget) {
        // The content arrives as a plain widget. One of another type is left alone instead of
        // being cast blindly.
        if (auto* view = dynamic_cast<PopoverView*>(&widget))
            view->refresh();
    };
    // The mode list is passed as a function with an explicit reference return type; without "->
    // ModeStore&" the lambda's return type would be deduced as a ModeStore by value.
    d->tray = std::make_unique<TrayIcon>(
        TrayIcon::Services{[this]() -> ModeStore& { return store(); }, preferences(), host(), m_platform.desktop(),
                           log(), [this](const AppHandle& app) { actions().setLastFrontApp(app); },
                           &m_platform.trayAppearance()},
        std::move(content));
    return *d->tray;
}

HandedFiles& Application::handedFiles()
{
    if (d->handedFiles)
        return *d->handedFiles;
    // Each step looks its service up when it runs, so files handed over early do not force the
    // transfer, the HUD or the commands to exist beforehand.
    HandedFiles::Import steps;
    steps.importFile = [this](const QString& path) { return transfer().importFile(path); };
    steps.importedNote = [this] { return transfer().importedNote(); };
    // Not brought forward: the window manager places it as any other new window. Modeless, so hot
    // keys still work while it is open.
    steps.alert = [](const QString& message, const QString& informativeText) {
        showAlert(message, informativeText, AlertLook{.warning = false, .inFront = false, .modal = false});
    };
    steps.banner = [this](const QString& title, const QString& subtitle) { hud().show(title, subtitle); };
    steps.failureBanner = [this](const QString& title, const QString& subtitle) { hud().showFailure(title, subtitle); };
    steps.unsavedFile = [this]() -> std::optional<QString> {
        // Gives the mode list's path only if its last save failed, so an import that lives in
        // memory alone can be told from one that reached the disk.
        if (store().lastSaveFailed())
            return store().filePath();
        return std::nullopt;
    };
    steps.openSettings = [this](SettingsTab tab) { actions().openSettings(tab); };
    d->handedFiles = std::make_unique<HandedFiles>(std::move(steps));
    return *d->handedFiles;
}

Updates& Application::updates()
{
    if (d->updates)
        return *d->updates;
    UpdateInstaller::Setup setup = UpdateInstaller::forThisProgram();
    setup.log = [this](const QString& line) { log().append(line); };
    // Made before the update service, which takes a reference to it.
    d->installer = std::make_unique<UpdateInstaller>(network(), std::move(setup));
    // exit() rather than quit(): a window could refuse to close and keep the program running.
    Updates::Sources sources = Updates::forThisProgram();
    sources.log = [this](const QString& line) { log().append(line); };
    d->updates = std::make_unique<Updates>(network(), preferences(), m_platform.clock(), *d->installer,
                                           std::move(sources), [] { QCoreApplication::exit(0); });

    // Set after construction because the presenter needs the finished service. Links go through
    // openLink(), so an opener given in the options applies to them as well.
    d->updates->setPresenter(
        CommandWindows::updatePresenter(host(), *d->updates, [this](const QUrl& url) { openLink(url); }));
    return *d->updates;
}

PopoverView::Actions Application::popoverActions()
{
    // The actions are matched by position, so their order has to follow the declaration of
    // PopoverView::Actions. Several take no argument, and the compiler may not notice if two of
    // those are exchanged.
    return PopoverView::Actions{
        [this](const Mode& mode) { actions().apply(mode, false); },
        [this](SnapAction action) { actions().snapFromPopover(action); },
        [this] { actions().saveNewMode(); },
        [this] { actions().showTemplates(); },
        [this] { actions().undoLastSwitch(); },
        [this] { palette().toggle(); },
        [this](SettingsTab tab) { actions().openSettings(tab); },
        [] { QCoreApplication::quit(); },
        [this] { access().openSystemSettings(); },
        [] { AccessWatcher::relaunch(); },
    };
}

PopoverView::Sources Application::popoverSources()
{
    // Today's time is asked for mode by mode through a callback, so the time log is not needed to
    // put the sources together.
    return PopoverView::sources(preferences(), m_platform.desktop(), hotKeys(),
                                [this](const QUuid& id) { return timeLog().today(id); });
}

SelfTestSources Application::selfTestSources()
{
    // Each member is an accessor, so a test run builds only the parts its tests touch. The
    // explicit reference types matter: a lambda without one would deduce the object itself as its
    // result and try to copy it.
    return SelfTestSources{[this]() -> Desktop& { return m_platform.desktop(); },
                           [this]() -> AppActions& { return actions(); },
                           [this]() -> ModeStore& { return store(); },
                           [this]() -> InstalledAppCache& { return installed(); },
                           [this]() -> ModeTransfer& { return transfer(); },
                           [this]() -> WeeklyReport& { return weeklyReport(); },
                           [this]() -> Updates& { return updates(); }};
}

SnapshotSources Application::snapshotSources()
{
    // Unlike the self-test sources, this builds every listed part at once, in the order written,
    // because a braced list is evaluated from left to right. It is therefore called only when a
    // snapshot run asks for it.
    return SnapshotSources{store(), timeLog(), access(), m_platform.desktop(),
                           preferences(), installed(), m_platform.appCatalog(), icons(),
                           hotKeys(), settings(), settingsPages(), weeklyReport(), updates(), problems()};
}

void Application::storedFileEvent(const StoredFile::Event& event, SaveFailures shown)
{
    // Every event is logged before any decision about the banner, so a failure whose banner is
    // held back still leaves its line.
    log().append(logLine(event));
    // A successful save ends the row: the next failure of the same file counts as a first one
    // again.
    if (event.kind == StoredFile::Event::Kind::savedAgain)
        d->failingShown.remove(event.path);
    if (event.kind != StoredFile::Event::Kind::saveFailed)
        return;
    // With firstInARow, the sequence failed, failed, saved again, failed shows a banner for the
    // first and the last event only: the second finds the path in the set, and the save in between
    // removes it. Any other value of the parameter shows a banner at each failure.
    if (shown == SaveFailures::firstInARow && d->failingShown.contains(event.path))
        return;
    // The path is noted whatever the parameter was, so a failure shown by one reporter also
    // silences a firstInARow reporter for the same file.
    d->failingShown.insert(event.path);
    const Banner::Text failed = Banner::saveFailed(event.path);
    hud().showFailure(failed.title, failed.subtitle);
}

StoredFile::Reporter Application::storedFileReporter(SaveFailures shown)
{
    // Keeps a pointer to this object, so a reporter must not be called after the application
    // object is gone. The log and the HUD are looked up when an event arrives, which lets the
    // preferences take a reporter before either exists.
    return [this, shown](const StoredFile::Event& event) { storedFileEvent(event, shown); };
}

void Application::openLink(const QUrl& url)
{
    // An opener given in the options takes the place of the system's handler; the result of
    // opening is not looked at in either case.
    if (m_options.opener)
        m_options.opener(url);
    else
        QDesktopServices::openUrl(url);
}

void Application::writeDiagnostics()
{
    // A temporary object that writes once and is gone at the end of the statement, so there is no
    // part to keep for it.
    DiagnosticsFile(m_options.dataFolder, m_platform.clock(), m_platform.desktop(), DiagnosticsFile::thisProgram())
        .write();
}
