/*
 * Renders the program's main screens with sample data into PNG files, each screen in a light and a
 * dark version. A run starts before the application object exists, when the toolkit is pointed at
 * one offscreen screen of fixed size and a simulated desktop is built. The later pass loads sample
 * modes and sample time into the live store and time log, then builds each view in its own block,
 * lets it draw in a hidden window, grabs it and writes the image. Identities tie the pieces
 * together: the sample windows carry the same application IDs that the simulated catalog lists as
 * installed, and the time log receives the modes as the store holds them.
 */
#include "devtools/Snapshots.h"
#include "platform/Preferences.h"

#include "core/Localized.h"
#include "core/ShortcutModifier.h"
#include "devtools/HUDPreview.h"
#include "modes/Layout.h"
#include "modes/ModeStore.h"
#include "platform/Desktop.h"
#include "platform/StoredFile.h"
#include "platform/sim/SimPlatform.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/TimePage.h"
#include "shell/AccessWatcher.h"
#include "shell/Relocate.h"
#include "timelog/TimeLog.h"
#include "ui/OnboardingView.h"
#include "ui/PaletteList.h"
#include "ui/PaletteModel.h"
#include "ui/PaletteView.h"
#include "ui/PopoverView.h"
#include "ui/QuestionView.h"
#include "ui/ReportModel.h"
#include "ui/ReportView.h"
#include "ui/SaveModeView.h"
#include "ui/SaveModel.h"
#include "ui/ScreenSpace.h"
#include "ui/TemplateGalleryView.h"
#include "ui/UpdateView.h"
#include "ui/WeeklyReportView.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <initializer_list>
#include <memory>

namespace {

// How long each screen may lay itself out and draw before it is captured.
constexpr int settleMilliseconds = 400;

// A window frame as shares of the screen area, 0 to 1 on each axis, so the sample arrangement
// keeps its proportions on a screen of another size.
struct Fraction {
    double x;
    double y;
    double width;
    double height;
};

// Scales the fractions by the size of `bounds` and shifts them by its origin. On a 1440 x 900 area
// at 0,0, {0.6, 0.04, 0.39, 0.46} becomes x 864, y 36, width 561.6 and height 414.
WindowSnapshot sampleWindow(const QRectF& bounds, const QString& bundleID, const QString& appName, Fraction f)
{
    WindowSnapshot window;
    window.bundleID = bundleID;
    window.appName = appName;
    window.x = bounds.x() + f.x * bounds.width();
    window.y = bounds.y() + f.y * bounds.height();
    window.width = f.width * bounds.width();
    window.height = f.height * bounds.height();
    return window;
}

// Each call makes a new identifier, so two modes built from the same arguments are still different
// modes. Passing no template leaves the mode without one, its windows described by their recorded
// frames alone.
Mode sampleMode(const QString& name, std::optional<LayoutTemplate> layoutTemplate, QList<WindowSnapshot> windows)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.windows = std::move(windows);
    mode.hideOtherApps = true;
    mode.launchMissingApps = true;
    mode.layoutTemplate = layoutTemplate;
    return mode;
}

// The first sample mode's windows and Spotify, named "Coding", on the 60/40 split, with
// Spotify left out: four applications of which one does not take part.
std::shared_ptr<SaveModel> sampleSaveModel(const SnapshotSources& sources, const ScreenList& screens)
{
    // The window list is copied out of a temporary list of modes, which is gone after this
    // statement. Binding a reference here instead would leave it dangling.
    QList<WindowSnapshot> windows = Snapshots::sampleModes(screens).constFirst().windows;
    windows.append(sampleWindow(ScreenSpace::bounds(screens), QStringLiteral("spotify"), QStringLiteral("Spotify"),
                                {0.55, 0.1, 0.4, 0.5}));
    // The icon lookup holds `sources` by reference, so the caller's SnapshotSources must outlive
    // the returned model. In the run both are locals of the same function, with the sources
    // declared first and therefore destroyed last.
    auto model = std::make_shared<SaveModel>(windows, [&sources](const QString& id) {
        return SaveModel::appIcon(sources.catalog, sources.icons, id);
    });
    model->setName(QStringLiteral("Coding"));
    model->setLayoutTemplate(LayoutTemplate::split60);
    // The ID must equal the one given to the window appended above, since that is how the model is
    // told which application to leave out.
    model->setIncluded(QStringLiteral("spotify"), false);
    return model;
}

// Widgets that read a colour when they are built take it from the application's palette, so
// the whole program switches look, not only the captured tree.
void useScheme(Appearance::Scheme scheme)
{
    // The scheme is forced first because the application-wide apply below is given no scheme of
    // its own.
    Appearance::force(scheme);
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        Appearance::apply(*application);
}

// Runs a nested event loop for the settle time, so layout, paint and timer events are delivered
// while the caller waits; a plain sleep would block them. With 15 screens in two looks, these
// waits alone add up to 30 x 400 ms, or 12 seconds a run.
void waitForDrawing()
{
    QEventLoop loop;
    QTimer::singleShot(settleMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// The order matters: the first mode becomes the active one, supplies the windows of the save
// screen and is the one opened in the mode editor. The fractions leave narrow gaps between
// neighbours: in "Coding" the left window ends at 0.01 + 0.58 = 0.59 and the right column starts
// at 0.6, which is 14.4 points on a 1440-point width. An application ID changed here must be
// changed in platform() too, or the catalog there will not list it.
QList<Mode> Snapshots::sampleModes(const ScreenList& screens)
{
    const QRectF bounds = ScreenSpace::bounds(screens);
    return {
        sampleMode(QStringLiteral("Coding"), std::nullopt,
                   {sampleWindow(bounds, QStringLiteral("code"), QStringLiteral("Visual Studio Code"), {0.01, 0.04, 0.58, 0.94}),
                    sampleWindow(bounds, QStringLiteral("firefox"), QStringLiteral("Firefox"), {0.6, 0.04, 0.39, 0.46}),
                    sampleWindow(bounds, QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"),
                                 {0.6, 0.52, 0.39, 0.46})}),
        sampleMode(QStringLiteral("Meeting"), LayoutTemplate::split70,
                   {sampleWindow(bounds, QStringLiteral("Zoom"), QStringLiteral("Zoom"), {0.01, 0.04, 0.68, 0.94}),
                    sampleWindow(bounds, QStringLiteral("org.gnome.Notes"), QStringLiteral("Notes"), {0.7, 0.04, 0.29, 0.94})}),
        sampleMode(QStringLiteral("Desain"), std::nullopt,
                   {sampleWindow(bounds, QStringLiteral("org.inkscape.Inkscape"), QStringLiteral("Inkscape"),
                                 {0.01, 0.04, 0.73, 0.94}),
                    sampleWindow(bounds, QStringLiteral("firefox"), QStringLiteral("Firefox"), {0.75, 0.04, 0.24, 0.55}),
                    sampleWindow(bounds, QStringLiteral("slack"), QStringLiteral("Slack"), {0.75, 0.61, 0.24, 0.37})}),
    };
}

// The figures are fixed in seconds and agree with each other: 14.5 + 6.0 + 4.2 = 24.7 hours over
// the modes, the seven days also add up to 24.7, and 24.7 x 3600 = 88920. Changing one hour figure
// means adjusting the other table and the total.
WeeklyReport::Week Snapshots::sampleWeek(const QList<Mode>& modes, const QDateTime& start)
{
    static constexpr double modeHours[3] = {14.5, 6.0, 4.2};
    static constexpr double dayHours[7] = {5.1, 4.6, 6.2, 3.9, 3.3, 1.1, 0.5};
    WeeklyReport::Week week;
    week.start = start;
    // Hours are paired with modes by position. The bound keeps the index inside both lists: with
    // two modes just two entries are made, while the total below stays at its three-mode value.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, modes.size()); ++i)
        week.perMode.append(WeeklyReport::ModeTime{modes[i], modeHours[i] * 3600});
    for (const double hours : dayHours)
        week.perDay.append(hours * 3600);
    week.total = 88920;
    // 21.2 hours in seconds, less than this week's total, so the comparison shows a rise.
    week.previousTotal = 76320;
    return week;
}

// The offered version is one step above the version named in the notes, so the update screen has a
// plausible newer release to show.
UpdateRelease Snapshots::sampleRelease()
{
    return UpdateRelease{QStringLiteral("1.0.1"), QUrl(QStringLiteral("https://quorvant.example/")),
                         localized(QStringLiteral("You have version %@."), QStringLiteral("1.0.0"))};
}

// Borrows the view for the length of the call: it is placed in a temporary window, given time to
// draw, grabbed, and detached again before any of the returns. The image is encoded in memory
// first, so a failed encoding never touches the file on disk.
void Snapshots::render(QWidget& view, const QString& fileName, const QString& folder, Appearance::Scheme scheme)
{
    // A frameless window far outside every screen that is never mapped: nothing flashes on
    // the desktop and no window manager places it.
    QWidget window(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                                | Qt::WindowDoesNotAcceptFocus);
    // Showing the window still sends the view its show and layout events, though nothing reaches
    // the display.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    Appearance::apply(window, scheme); // the window colour fills it entirely
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize); // the view's fitting size
    layout->addWidget(&view);
    window.move(-20000, -20000);
    window.show();
    // Applies the layout now, so the window already has the view's size when the wait for drawing
    // begins.
    layout->activate();
    waitForDrawing();

    const QPixmap picture = window.grab();
    window.hide();
    layout->removeWidget(&view);
    // Must come before the window goes out of scope: a QWidget deletes its children, and the
    // callers pass views that live on the stack, which would then be destroyed twice.
    view.setParent(nullptr); // the view is the caller's, not the window's
    if (picture.isNull())
        return;

    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG") || png.isEmpty())
        return;
    StoredFile::replace(QDir(folder).filePath(fileName + QStringLiteral(".png")), png); // failing, the old image stays
}

bool Snapshots::requested()
{
    return qEnvironmentVariableIsSet("QUORVANT_SNAPSHOT_DIR");
}

// Works through environment variables the toolkit reads while the application object is being
// constructed, so a later call has no effect on the screen. The caller has to hold the returned
// file until then, because QTemporaryFile deletes its file when destroyed.
std::unique_ptr<QTemporaryFile> Snapshots::useFixedScreen()
{
    // Nothing may scale the pictures.
    for (const char* name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "QT_SCALE_FACTOR_ROUNDING_POLICY"})
        qunsetenv(name);
    // Set before the file is attempted, so that the early return below still leaves the run
    // offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    auto description = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("quorvant-screen-XXXXXX.json")));
    const QByteArray json = QStringLiteral(R"({"screens": [{"name": "Snapshot", "x": 0, "y": 0, "width": %1, )"
                                           R"("height": %2, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                                .arg(screenSize.width())
                                .arg(screenSize.height())
                                .toUtf8();
    // The platform's options are separated by colons: a path holding one cannot be passed.
    if (!description->open() || description->write(json) != json.size() || !description->flush()
        || description->fileName().contains(QLatin1Char(':')))
        return nullptr;
    // The flush above matters here: the platform plugin opens the description by its name and
    // would miss bytes still waiting in this object's buffer.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(description->fileName()));
    return description;
}

std::unique_ptr<Platform> Snapshots::platform()
{
    auto platform = std::make_unique<SimPlatform>();
    platform->fakeClock.setNow(QDateTime::currentDateTime());
    const QRectF frame(QPointF(0, 0), QSizeF(screenSize));
    // The second rectangle is the first with its top lowered by 25 points: 1440 x 875 starting at
    // y 25.
    platform->sim.setScreens(ScreenList{{ScreenInfo{frame, frame.adjusted(0, 25, 0, 0)}}, 0});
    // The applications of the sample modes are the ones installed, under their desktop-entry IDs
    // and names, with icons of the theme.
    for (const auto& [identity, name, icon] : std::initializer_list<std::array<const char*, 3>>{
             {"code", "Visual Studio Code", "accessories-text-editor"},
             {"firefox", "Firefox", "web-browser"},
             {"org.gnome.Terminal", "Terminal", "utilities-terminal"},
             {"Zoom", "Zoom", "camera-video"},
             {"org.gnome.Notes", "Notes", "x-office-document"},
             {"org.inkscape.Inkscape", "Inkscape", "applications-graphics"},
             {"slack", "Slack", "internet-chat"},
             {"spotify", "Spotify", "multimedia-player"},
         })
        platform->catalog.addInstalled(InstalledApp{QString::fromLatin1(identity), QString::fromUtf8(name),
                                                    QString::fromLatin1(icon), QString()});
    return platform;
}

// Prepares the shared state once, then goes through the looks, building and rendering each screen
// in turn. Without the variable it returns before `readSources` is called, so a normal launch does
// not pay for the services gathered there.
bool Snapshots::runIfRequested(const std::function<SnapshotSources()>& readSources)
{
    if (!requested())
        return false;
    const QString folder = qEnvironmentVariable("QUORVANT_SNAPSHOT_DIR");

    const SnapshotSources sources = readSources();
    const ScreenList screens = sources.desktop.screens();
    ModeStore& store = sources.store;
    // Comes before the sample modes are set, so that they are not saved over the user's own list.
    store.setPersist(false);
    store.setModes(sampleModes(screens));
    // The identifier is read back from the store. A second call of sampleModes() would bring fresh
    // identifiers that match no stored mode.
    store.setLastApplied(store.modes().constFirst().id); // "Coding" is active everywhere
    // Follows setModes() because the sample times are made for the modes now in the store.
    sources.timeLog.loadSample(store.modes());
    const std::shared_ptr<SaveModel> saveModel = sampleSaveModel(sources, screens);
    AccessWatcher& access = sources.access;
    TimeLog& timeLog = sources.timeLog;

    // The second element becomes the end of each file name, so one screen yields, for example,
    // "popover-light.png" and "popover-dark.png".
    const QList<std::pair<Appearance::Scheme, QString>> looks{{Appearance::Scheme::light, QStringLiteral("light")},
                                                              {Appearance::Scheme::dark, QStringLiteral("dark")}};
    for (const auto& [scheme, word] : looks) {
        // Precedes the views of this round, since a colour read during construction would
        // otherwise come from the previous look.
        useScheme(scheme);
        // Every screen is made afresh in the look it is drawn in.
        {
            PopoverView view(store, access, PopoverView::Actions{},
                             PopoverView::sources(sources.preferences, sources.desktop, sources.hotKeys,
                                                  [&timeLog](const QUuid& id) { return timeLog.today(id); }),
                             [] {});
            render(view, QStringLiteral("popover-") + word, folder, scheme);
        }
        {
            // The model is shared by both rounds, while the view is new in each. The callbacks do
            // nothing, as the picture needs no answer from them.
            SaveModeView view(
                saveModel, [](const QString&, const QList<WindowSnapshot>&, const std::optional<LayoutTemplate>&) {},
                [] {});
            render(view, QStringLiteral("save-") + word, folder, scheme);
        }
        {
            OnboardingView view(access, store, OnboardingView::Actions{[] {}, [] {}, [] {}});
            render(view, QStringLiteral("welcome-") + word, folder, scheme);
        }
        {
            HUDPreview view;
            render(view, QStringLiteral("hud-") + word, folder, scheme);
        }
        {
            // The Modes page with the first mode's editor.
            sources.settings.setTab(SettingsTab::modes);
            // The settings state is shared by the settings screens below, so each block sets its
            // tab before it builds its view.
            sources.settings.setSelection(store.modes().constFirst().id);
            SettingsView view(sources.settings, sources.settingsPages);
            render(view, QStringLiteral("settings-") + word, folder, scheme);
        }
        {
            sources.settings.setTab(SettingsTab::time);
            SettingsView view(sources.settings, sources.settingsPages);
            render(view, QStringLiteral("settings-time-") + word, folder, scheme);
        }
        {
            QWidget frame;
            // The page is shown here outside the settings window, so this frame supplies the size
            // that render() takes as the fitting one.
            frame.setFixedSize(580, 420);
            auto* layout = new QVBoxLayout(&frame);
            layout->setContentsMargins(0, 0, 0, 0);
            // Adding the page to the layout makes the frame its parent, which deletes it at the
            // end of the block.
            layout->addWidget(new TimePage(TimePage::Sources{timeLog, store, sources.weeklyReport}));
            render(frame, QStringLiteral("time-") + word, folder, scheme);
        }
        {
            PaletteModel model(store);
            Desktop& desktop = sources.desktop;
            Preferences& preferences = sources.preferences;
            // These functions read the screens, gap and modifier when called and hold references
            // to services that outlive the view.
            PaletteList::Context context{[&desktop] { return desktop.screens(); },
                                         [&preferences] { return Layout::gap(preferences); },
                                         [&preferences] { return ShortcutModifier::current(preferences); }};
            PaletteView view(model, std::move(context), [](const Mode&) {});
            render(view, QStringLiteral("palette-") + word, folder, scheme);
        }
        {
            TemplateGalleryView view(
                store, [](const ModeRecipe&) {}, [](const Mode&) {}, [] {}, TemplateGalleryView::standardColumns(),
                TemplateGalleryView::AppSources{&sources.installed, &sources.icons});
            render(view, QStringLiteral("templates-") + word, folder, scheme);
        }
        {
            ReportView view(std::make_shared<ReportModel>(QString(), sources.problems), [] {});
            render(view, QStringLiteral("report-") + word, folder, scheme);
        }
        {
            // Last week's dates, with sample hours.
            const QDateTime start = sources.weeklyReport.lastWeek().start;
            WeeklyReportView view(sampleWeek(store.modes(), start), WeeklyReportView::Actions{});
            render(view, QStringLiteral("weekly-") + word, folder, scheme);
        }
        {
            sources.settings.setTab(SettingsTab::general);
            SettingsView view(sources.settings, sources.settingsPages);
            render(view, QStringLiteral("settings-general-") + word, folder, scheme);
        }
        {
            sources.settings.setTab(SettingsTab::about);
            SettingsView view(sources.settings, sources.settingsPages);
            render(view, QStringLiteral("settings-about-") + word, folder, scheme);
        }
        {
            UpdateView view(sampleRelease(), sources.updates, UpdateView::Actions{});
            render(view, QStringLiteral("update-") + word, folder, scheme);
        }
        {
            // The offer a bundle started outside ~/Applications makes.
            const Relocate::Offer offer = Relocate::offerTexts();
            QuestionView view(offer.message, offer.informativeText, offer.action, offer.decline);
            render(view, QStringLiteral("move-") + word, folder, scheme);
        }
    }
    // Also returned when some pictures could not be written, because render() reports no failure.
    return true;
}
