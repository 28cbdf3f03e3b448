#pragma once

#include "core/Localized.h"
#include "core/SettingsTab.h"
#include "core/ShortcutModifier.h"
#include "modes/Mode.h"
#include "modes/SnapAction.h"
#include "platform/PlatformTypes.h"
#include "ui/KeyHint.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>

class AccessWatcher;
class Desktop;
class HotKeys;
class Preferences;
class HoverRow;
class LazyRows;
class MenuLine;
class ModeButton;
class ModeStore;
class QPushButton;
class QVBoxLayout;
class SnapButton;

// The content of the popover under the status icon, 320 pixels wide, as tall as its content:
// the wordmark, at most one warning (missing window access, or another program that takes or
// may take the same hot keys), the saved modes (or a card inviting the first save), the seven
// snap buttons, the save / ready-made / undo rows and a group with the quick switcher, the
// settings and quit.
//
// It holds no data of its own. The mode list, the active mode, the undo slot and the access
// are redrawn whenever the store or the watcher announce a change, the list's rows only as
// far as they are in view, so that a long list costs what a screenful does; the hot-key modifiers, the
// clashing programs, the refused keys and today's times are read when the content is drawn, so the launch calls
// refresh() before every showing.
//
// Every control hands its work to the injected commands. Most first close the popover and
// then run their command, in the same turn; quit and the access banner's two buttons leave
// the popover as it is. Main thread only.
class PopoverView final : public QWidget {
public:
    static constexpr int fixedWidth = 320;
    static constexpr int padding = 12;
    static constexpr int spacing = 10;
    static constexpr int maximumListHeight = 300;

    // The commands the controls run.
    struct Actions {
        std::function<void(const Mode&)> apply;
        std::function<void(SnapAction)> snap;
        std::function<void()> save;
        std::function<void()> templates;
        std::function<void()> undo;
        std::function<void()> findMode;
        std::function<void(SettingsTab)> settings;
        std::function<void()> quit;
        std::function<void()> allowAccess;
        std::function<void()> restart;
    };

    // What is read, not observed, each time the content is drawn. A missing source reads as
    // ⌃⌥, no clashing program, no time today, no screen, the default window gap and every hot
    // key working.
    struct Sources {
        std::function<ShortcutModifier()> modifier;
        std::function<QStringList()> conflictingApps; // display names, the one to name first
        std::function<double(const QUuid&)> todaySeconds;
        std::function<ScreenList()> screens; // for the miniatures
        std::function<double()> gap;         // the window gap the miniatures show
        KeyHint::RefusedKeys refusedKeys;    // hot keys whose hints are struck through
    };

    // The action rows, top to bottom.
    enum class Row {
        save,
        templates,
        undo,
        findMode,
        settings,
        quit
    };
    enum class Banner {
        none,
        access,
        conflict
    };

    // The modifier set and the window gap from `preferences`, the screens of `desktop`, and the
    // keys `hotKeys` could not register with the programs that take them (Shortcuts), read
    // when the content is drawn. All three must outlive the sources.
    static Sources sources(Preferences& preferences, Desktop& desktop, const HotKeys& hotKeys,
                           std::function<double(const QUuid&)> todaySeconds);

    // `store` and `access` must outlive the view; `close` asks the popover to close.
    PopoverView(ModeStore& store, AccessWatcher& access, Actions actions, Sources sources,
                std::function<void()> close, QWidget* parent = nullptr);

    // Draws the whole content again from what the store, the watcher and the sources say now.
    void refresh();

    // Parts of the current drawing, for tests and the screen snapshots.
    Banner banner() const { return m_banner; }
    // The warning card; nothing when there is none.
    QWidget* bannerCard() const { return m_bannerCard; }
    QList<QPushButton*> bannerButtons() const;
    // The mode rows built now: those in view in the list, in list order.
    QList<ModeButton*> modeButtons() const;
    // The scrolling mode list, which builds its rows as they come into view; nothing while
    // there is no mode.
    LazyRows* modeList() const { return m_modeList; }
    // The card shown instead of the list while there is no mode.
    QWidget* emptyState() const { return m_emptyState; }
    const QList<SnapButton*>& snapButtons() const { return m_snapButtons; }
    // The row, or nothing when it is not shown (undo without a layout to go back to).
    HoverRow* row(Row which) const;
    MenuLine* menuLine(Row which) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* build();
    QWidget* header();
    QWidget* accessBanner();
    QWidget* conflictBanner(const QString& name);
    QWidget* warningCard(QWidget* body);
    QWidget* modesSection(ShortcutModifier modifier);
    QWidget* emptyStateCard();
    QWidget* snapSection(ShortcutModifier modifier);
    // `hotKey`: the identifier of the key in the hint, which is struck through when refused.
    HoverRow* actionRow(Row which, const QString& icon, const QString& title, const std::optional<QString>& shortcut,
                        std::function<void()> command, bool outlined = false, int hotKey = 0);
    // A displayed text, with the modifier set of the current drawing.
    QString text(const QString& key, const QList<TextValue>& values = {}) const;
    // Closes the popover, then runs `command`.
    std::function<void()> closing(std::function<void()> command) const;
    void fitHeight();

    ModeStore& m_store;
    AccessWatcher& m_access;
    Actions m_actions;
    Sources m_sources;
    std::function<void()> m_close;

    QVBoxLayout* m_root;
    QPointer<QWidget> m_content;
    Banner m_banner = Banner::none;
    QWidget* m_bannerCard = nullptr;
    LazyRows* m_modeList = nullptr;
    QWidget* m_emptyState = nullptr;
    QList<SnapButton*> m_snapButtons;
    QList<QPair<Row, HoverRow*>> m_rows;
    ShortcutModifier m_modifier;
    QSet<int> m_refused; // of the current drawing
    bool m_building = false;
};
