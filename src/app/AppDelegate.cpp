/*
 * Takes the program through start-up, then serves its tray icon, popover and file imports. An
 * early launch step that answers yes ends start-up before an icon exists; otherwise the icon comes
 * first, then the popover's content, the services and the guide. Changes in the mode store and
 * files to open are both taken up in a later turn, through a flag and a queue kept here, so
 * neither has any effect until the event loop runs.
 */
#include "app/AppDelegate.h"

#include "core/WindowIds.h"
#include "modes/Mode.h"
#include "modes/ModeStore.h"
#include "platform/Desktop.h"
#include "platform/Preferences.h"
#include "core/DiagnosticLog.h"
#include "core/Localized.h"
#include "ui/StatusPopover.h"
#include "shell/WindowHost.h"
#include "ui/SymbolIcons.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QIcon>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QTextBoundaryFinder>
#include <QTimer>

namespace {

const QString trayImage = QStringLiteral("rectangle.3.group");

// The product name, not translated.
QString productName()
{
    return QStringLiteral("Quorvant");
}

// An unset step counts as a no, so start-up carries on past it.
bool answers(const std::function<bool()>& step)
{
    return step && step();
}

void run(const std::function<void()>& step)
{
    if (step)
        step();
}

QIcon trayIcon()
{
    // Drawn from the symbol in the text colour, so it reads on the panel like other icons.
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(SymbolIcons::picture(trayImage, size, ink, 1.0));
    return icon;
}

// Positions of the user-perceived characters of `text`, each with the next one's start.
QList<qsizetype> graphemeBoundaries(const QString& text)
{
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at 0 and the first boundary taken is the end of the first character, so
    // the list has one entry per character and none for empty text. For "abc" it holds 1, 2, 3.
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary())
        boundaries.append(at);
    return boundaries;
}

} // namespace

const QString AppDelegate::showModeInMenuBarPreference = QStringLiteral("showModeInMenuBar");

AppDelegate::AppDelegate(const Services& services, Launch launch, PopoverContent content)
    : m_services(services), m_launch(std::move(launch)), m_content(std::move(content)),
      m_popover(std::make_unique<StatusPopover>())
{
}

AppDelegate::~AppDelegate() = default;

QSystemTrayIcon* AppDelegate::statusItem() const
{
    return m_statusItem.get();
}

StatusPopover* AppDelegate::popover() const
{
    return m_popover.get();
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (answers(m_launch.selfTests))
        return;
    // Snapshots go on to the terminate step, while self-tests and a relocation only return; all
    // three come before anything is registered or shown.
    if (answers(m_launch.snapshots)) {
        run(m_launch.terminate);
        return;
    }
    if (answers(m_launch.relocate))
        return;
    run(m_launch.writeDiagnostics);

    createStatusItem();
    if (m_content.build) {
        // A weak link: a close that comes after the popover is gone does nothing.
        QPointer<StatusPopover> popover = m_popover.get();
        m_popover->setContent(m_content.build([popover] {
            if (popover)
                popover->hide();
        }));
    }

    run(m_launch.registerHotKeys);
    run(m_launch.startAutoSwitch);
    run(m_launch.startTimeLog);

    // The title follows the active mode and the list; each change is taken up in a later
    // turn, so it reads the store after the change is complete.
    const auto postTitleUpdate = [this] {
        // One flag covers both signals: when the active mode and the list change in the same turn,
        // a single update is queued. It is cleared before the update runs, so a change made during
        // it queues another.
        if (m_titleUpdatePosted)
            return;
        m_titleUpdatePosted = true;
        QTimer::singleShot(0, this, [this] {
            m_titleUpdatePosted = false;
            updateMenuBarTitle();
        });
    };
    ModeStore& store = m_services.store();
    connect(&store, &ModeStore::lastAppliedChanged, this, postTitleUpdate);
    connect(&store, &ModeStore::modesChanged, this, postTitleUpdate);
    postTitleUpdate();

    if (m_launch.checkForUpdates)
        QTimer::singleShot(0, this, [this] { m_launch.checkForUpdates(); });

    // A preference that was never written counts as not onboarded, so a first start shows the
    // guide.
    const bool onboarded = m_services.preferences.boolValue(QStringLiteral("onboarded")).value_or(false);
    // The trust check is made only for a user who has finished the guide.
    if (onboarded && answers(m_launch.trusted))
        return;
    run(m_launch.showOnboarding);
}

void AppDelegate::createStatusItem()
{
    m_statusItem = std::make_unique<QSystemTrayIcon>(trayIcon());
    m_statusItem->setToolTip(productName());
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // No menu is attached: a click of either button opens the popover.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
            togglePopover();
    });
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        m_services.log.append(QStringLiteral("tray: no system tray on this desktop; hot keys and windows still work"));
    // Called even without a tray, because Qt adds the icon by itself if a tray turns up later.
    m_statusItem->show();
}

void AppDelegate::togglePopover()
{
    if (!m_statusItem)
        return;
    if (m_popover->isShown()) {
        m_popover->hide();
        return;
    }
    // While the welcome guide is open it takes the click.
    if (m_services.host.focus(WindowIds::welcome))
        return;
    // Noted before the popover opens, which may itself change the front application. This process
    // is passed over, so a click made while it is in front keeps the application recorded earlier.
    if (const std::optional<AppHandle> front = m_services.desktop.frontmostApp();
        front && front->pid != QCoreApplication::applicationPid() && m_services.setLastFrontApp)
        m_services.setLastFrontApp(*front);
    showPopover();
}

void AppDelegate::showPopover()
{
    if (QWidget* content = m_popover->content(); content && m_content.refresh)
        m_content.refresh(*content);
    QRect anchor = m_statusItem->geometry();
    // Some desktops report no geometry for a tray icon; a one-pixel square at the pointer then
    // serves as the anchor.
    if (anchor.isEmpty())
        anchor = QRect(QCursor::pos(), QSize(1, 1));
    m_popover->showAt(anchor);
}

void AppDelegate::updateMenuBarTitle()
{
    if (!m_statusItem)
        return;
    const ModeStore& store = m_services.store();
    const std::optional<QUuid> active = store.lastApplied();
    // Stays null when no mode is active or the active id is not in the list; the product name is
    // shown then.
    const Mode* found = nullptr;
    if (active) {
        for (const Mode& mode : store.modes()) {
            if (mode.id == *active) {
                found = &mode;
                break;
            }
        }
    }
    if (found && showsModeInMenuBar(m_services.preferences)) {
        const QString label = menuBarLabel(*found);
        m_title = QStringLiteral(" ") + label;
        m_statusItem->setToolTip(label);
    } else {
        m_title.clear();
        m_statusItem->setToolTip(productName());
    }
}

void AppDelegate::openFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    m_pendingFiles.insert(m_pendingFiles.end(), paths.cbegin(), paths.cend());
    // The caller (the hand-over from a later start, say) is answered before any file is read.
    QTimer::singleShot(0, this, [this] { importPendingFiles(); });
}

void AppDelegate::importPendingFiles()
{
    // A step such as the alert may run its own event loop and let a posted import start inside
    // this one. That inner call returns at once, and its paths are not lost: the loop below looks
    // at the queue again after each file.
    if (m_importing)
        return;
    m_importing = true;
    const FileImport& steps = m_launch.fileImport;
    while (!m_pendingFiles.empty()) {
        const QString path = m_pendingFiles.front();
        m_pendingFiles.pop_front();
        // Case does not matter: Plan.QUORVANT is taken, while plan.quorvant.txt has the suffix txt
        // and is dropped without an alert.
        if (QFileInfo(path).suffix().toLower() != QLatin1String("quorvant"))
            continue;
        const std::optional<int> added = steps.importFile ? steps.importFile(path) : std::nullopt;
        if (!added) {
            if (steps.alert)
                steps.alert(localized(QStringLiteral("This file can't be imported.")),
                            localized(QStringLiteral("Choose a .quorvant file exported from Quorvant.")));
            continue;
        }
        if (steps.banner)
            steps.banner(localized(QStringLiteral("%d modes imported"), qint64(*added)),
                         localized(QStringLiteral("Find them in Settings → Modes.")));
        if (steps.openSettings)
            steps.openSettings(SettingsTab::modes);
    }
    m_importing = false;
}

QStringList AppDelegate::fileArguments(const QStringList& arguments)
{
    QStringList files;
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        if (!arguments.at(at).startsWith(QLatin1Char('-')))
            files.append(arguments.at(at));
    }
    return files;
}

bool AppDelegate::showsModeInMenuBar(const Preferences& preferences)
{
    // An unset preference reads as true, so the mode is shown until the user turns it off.
    return preferences.boolValue(showModeInMenuBarPreference).value_or(true);
}

QString AppDelegate::menuBarLabel(const Mode& mode)
{
    const QString label = mode.symbol ? *mode.symbol + QStringLiteral(" ") + mode.name : mode.name;
    const QList<qsizetype> boundaries = graphemeBoundaries(label);
    if (boundaries.size() <= titleLimit)
        return label;
    // Entry titleLimit - 2 is the end of character titleLimit - 1, which leaves room for the
    // ellipsis. With a limit of 10, entry 8 ends the ninth character and the result has ten.
    // Cutting at a boundary keeps an emoji or accented letter whole.
    return label.left(boundaries.at(titleLimit - 2)) + QChar(0x2026);
}
