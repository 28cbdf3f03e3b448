#include "ui/TrayIcon.h"

#include "core/Characters.h"
#include "core/DiagnosticLog.h"
#include "core/PreferenceKeys.h"
#include "core/WindowIds.h"
#include "modes/Mode.h"
#include "modes/ModeStore.h"
#include "platform/Desktop.h"
#include "platform/Preferences.h"
#include "platform/TrayAppearance.h"
#include "shell/WindowHost.h"
#include "ui/StatusPopover.h"
#include "ui/TrayIconPicture.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>

namespace {

// How often and for how long the panel's colour is looked for: the tray embeds the icon and
// paints around it in its own time, and paints a fresh panel (a restarted tray) in stages.
constexpr std::chrono::milliseconds panelLookInterval{250};
constexpr int panelLooks = 40;

// The product name, not translated.
QString productName()
{
    return QStringLiteral("Quorvant");
}

} // namespace

TrayIcon::TrayIcon(const Services& services, PopoverContent content)
    : m_services(services)
    , m_content(std::move(content))
    , m_popover(std::make_unique<StatusPopover>())
    , m_panelLook(new QTimer(this))
{
    m_panelLook->setSingleShot(true);
    m_panelLook->setInterval(panelLookInterval);
    connect(m_panelLook, &QTimer::timeout, this, &TrayIcon::lookAtPanel);
}

TrayIcon::~TrayIcon() = default;

QSystemTrayIcon* TrayIcon::statusItem() const
{
    return m_statusItem.get();
}

StatusPopover* TrayIcon::popover() const
{
    return m_popover.get();
}

void TrayIcon::show()
{
    createStatusItem();
    // The rest waits for the next turn of the event loop, so that the icon's window is on its
    // way to the panel first: the popover's content (built sooner by a first click) and the
    // title, which needs the mode list.
    QTimer::singleShot(0, this, [this] {
        ensureContent();
        // Each change is taken up in a later turn, so the title reads the store after the
        // change is complete.
        ModeStore& store = m_services.store();
        connect(&store, &ModeStore::lastAppliedChanged, this, &TrayIcon::postTitleUpdate);
        connect(&store, &ModeStore::modesChanged, this, &TrayIcon::postTitleUpdate);
        updateMenuBarTitle();
        if (m_services.appearance) {
            connect(m_services.appearance, &TrayAppearance::changed, this, &TrayIcon::followTray);
            followTray();
        }
    });
}

void TrayIcon::ensureContent()
{
    if (m_contentBuilt || !m_content.build)
        return;
    m_contentBuilt = true;
    // A weak link: a close that comes after the popover is gone does nothing.
    QPointer<StatusPopover> popover = m_popover.get();
    m_popover->setContent(m_content.build([popover] {
        if (popover)
            popover->hide();
    }));
}

void TrayIcon::postTitleUpdate()
{
    if (m_titleUpdatePosted)
        return;
    m_titleUpdatePosted = true;
    QTimer::singleShot(0, this, [this] {
        m_titleUpdatePosted = false;
        updateMenuBarTitle();
    });
}

void TrayIcon::createStatusItem()
{
    // Only what the tray publishes is asked before the icon shows: the panel around the icon is
    // there to read only once the tray has embedded it (lookAtPanel).
    m_ink = TrayIconPicture::inkFor(m_services.appearance ? m_services.appearance->iconColor() : std::nullopt,
                                    std::nullopt);
    m_statusItem = std::make_unique<QSystemTrayIcon>(TrayIconPicture::icon(m_ink));
    m_statusItem->setToolTip(productName());
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // No menu is attached: a click of either button opens the popover.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
            togglePopover();
    });
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        m_services.log.append(QStringLiteral("tray: no system tray on this desktop; hot keys and windows still work"));
    m_statusItem->show();
}

void TrayIcon::followTray()
{
    m_panelLooksLeft = panelLooks;
    m_panelSeen.reset();
    lookAtPanel();
}

void TrayIcon::lookAtPanel()
{
    m_panelLook->stop();
    if (!m_statusItem || !m_services.appearance)
        return;
    TrayAppearance& appearance = *m_services.appearance;
    if (const std::optional<QColor> trayColor = appearance.iconColor()) {
        setInk(TrayIconPicture::inkFor(trayColor, std::nullopt));
        return;
    }
    // Until the panel is read the picture stays as it is; the tile once no look could read it.
    const std::optional<QColor> panel = appearance.panelColor(m_statusItem->geometry());
    if (panel)
        setInk(TrayIconPicture::inkFor(std::nullopt, panel));
    const bool settled = panel && panel == m_panelSeen;
    m_panelSeen = panel;
    if (settled)
        return;
    if (m_panelLooksLeft <= 0) {
        if (!panel)
            setInk(std::nullopt);
        return;
    }
    --m_panelLooksLeft;
    m_panelLook->start();
}

void TrayIcon::setInk(const std::optional<QColor>& ink)
{
    if (ink == m_ink)
        return;
    m_ink = ink;
    m_statusItem->setIcon(TrayIconPicture::icon(m_ink));
}

void TrayIcon::togglePopover()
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
    if (const std::optional<AppHandle> front = m_services.desktop.frontmostApp();
        front && front->pid != QCoreApplication::applicationPid() && m_services.setLastFrontApp)
        m_services.setLastFrontApp(*front);
    showPopover();
}

void TrayIcon::showPopover()
{
    ensureContent();
    if (QWidget* content = m_popover->content(); content && m_content.refresh)
        m_content.refresh(*content);
    QRect anchor = m_statusItem->geometry();
    if (anchor.isEmpty())
        anchor = QRect(QCursor::pos(), QSize(1, 1));
    m_popover->showAt(anchor);
}

void TrayIcon::updateMenuBarTitle()
{
    if (!m_statusItem)
        return;
    const ModeStore& store = m_services.store();
    const std::optional<QUuid> active = store.lastApplied();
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

bool TrayIcon::showsModeInMenuBar(const Preferences& preferences)
{
    return PreferenceKeys::showModeInMenuBar.read(preferences);
}

QString TrayIcon::menuBarLabel(const Mode& mode)
{
    const QString label = mode.symbol ? *mode.symbol + QStringLiteral(" ") + mode.name : mode.name;
    return Characters::shortened(label, titleLimit);
}
