#pragma once

#include "core/PreferenceKeys.h"
#include "platform/PlatformTypes.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DiagnosticLog;
class Desktop;
class ModeStore;
class Preferences;
class QSystemTrayIcon;
class QTimer;
class QWidget;
class StatusPopover;
class TrayAppearance;
class WindowHost;
struct Mode;

// The program's one permanent surface: the tray icon and the popover it opens. The tray cannot
// show text beside its icon, so the active mode's title goes into the icon's tooltip.
// Main thread only.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    // A shown title has at most this many user-perceived characters ("…" included).
    static constexpr int titleLimit = 18;
    static inline const QString& showModeInMenuBarPreference = PreferenceKeys::showModeInMenuBar.key;

    // The popover's content, built once when the icon is shown with the action that closes the
    // popover, and brought up to date each time before it opens.
    struct PopoverContent {
        std::function<std::unique_ptr<QWidget>(std::function<void()> close)> build;
        std::function<void(QWidget& content)> refresh;
    };

    struct Services {
        // Reached only once the icon is shown, which the launch does after its developer
        // switches: they must find the mode list unread.
        std::function<ModeStore&()> store;
        Preferences& preferences;
        WindowHost& host;
        Desktop& desktop;
        DiagnosticLog& log;
        // Remembers the application that was frontmost when the popover opened.
        std::function<void(const AppHandle& app)> setLastFrontApp;
        // The tray's colours and the panel's, which the picture follows; none: the picture for
        // any panel.
        TrayAppearance* appearance = nullptr;
    };

    TrayIcon(const Services& services, PopoverContent content);
    ~TrayIcon() override;

    // Shows the icon with the popover's content, and from then on keeps the title in step with
    // the active mode and the list (each change taken up in a later turn), and the picture with
    // the tray's colours, else the panel's colour around the icon once the tray has embedded it
    // (looked for after the icon shows and whenever the tray changes).
    void show();
    // The icon's action: opens the popover next to the icon, or closes it.
    void togglePopover();
    // Brings the title in step with the active mode (also called when the setting changes).
    void updateMenuBarTitle();

    // Whether the active mode is named in the title; missing or not a Boolean reads as true.
    static bool showsModeInMenuBar(const Preferences& preferences);
    // The title text for `mode`: its symbol, a blank and its name (or the name alone), cut to
    // 17 characters and "…" when longer than the limit.
    static QString menuBarLabel(const Mode& mode);

    // The title as the icon would show it beside itself: a blank and the label, or empty.
    const QString& title() const { return m_title; }
    // The tray icon; nothing before show().
    QSystemTrayIcon* statusItem() const;
    // The colour the picture is drawn in; nothing: the coloured tile.
    const std::optional<QColor>& ink() const { return m_ink; }
    StatusPopover* popover() const;

private:
    void createStatusItem();
    void showPopover();
    void ensureContent();
    void postTitleUpdate();
    // Starts looking at the tray and the panel anew: the icon was shown or the tray changed.
    void followTray();
    // One look at the tray's colour and the panel's; another follows until the panel's colour
    // is read the same twice, or the looks run out.
    void lookAtPanel();
    void setInk(const std::optional<QColor>& ink);

    Services m_services;
    PopoverContent m_content;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<StatusPopover> m_popover;
    QString m_title;
    std::optional<QColor> m_ink;
    QTimer* m_panelLook = nullptr;
    int m_panelLooksLeft = 0;
    std::optional<QColor> m_panelSeen;
    bool m_titleUpdatePosted = false;
    bool m_contentBuilt = false;
};
