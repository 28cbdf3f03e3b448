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

namespace {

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
{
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
            connect(m_services.appearance, &TrayAppearance::changed, this, &TrayIcon::redrawPicture);
            redrawPicture();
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
    // Only what the tray publishes is asked before the icon shows: the desktop's preference
    // waits for a later turn (redrawPicture).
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

void TrayIcon::redrawPicture()
{
    if (!m_statusItem || !m_services.appearance)
        return;
    TrayAppearance& appearance = *m_services.appearance;
    const std::optional<QColor> trayColor = appearance.iconColor();
    // The preference matters only to a tray that publishes no colour.
    const std::optional<QColor> ink =
        TrayIconPicture::inkFor(trayColor, trayColor ? std::nullopt : appearance.panelIsDark());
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
    if (Characters::split(label).size() <= titleLimit)
        return label;
    return Characters::leading(label, titleLimit - 1) + QChar(0x2026);
}
