#pragma once

#include "modes/WindowSnapshot.h"
#include "platform/PlatformTypes.h"
#include "settings/ModeDetail.h"

#include <QWidget>

#include <functional>

class Capsule;
class ModeListModel;
class ModeListView;
class ModeStore;
class ModesPlaceholder;
class QAction;
class QSplitter;
class QToolButton;
class SettingsState;

// The settings window's Modes page: the saved modes on the left, in hot-key order, with their
// count, reordered by dragging; below them the menus that make new modes and move modes in and
// out as a transfer file. On the right the editor of the selected mode, or a placeholder that
// is also the empty state. The page owns no data: the list is the store's, the selection the
// settings model's (a mode's id, so it follows its mode through every reorder), and each menu
// item and button calls a command. It follows both in place whenever either changes.
//
// The two panes together are wider than the window gives the page: the editor gives way, down
// to the page's width less the list's.
class ModesTab final : public QWidget {
public:
    // The page's commands.
    struct Commands {
        std::function<void()> saveNewMode;
        std::function<void()> showTemplates;
        std::function<void()> exportModes;
        std::function<void()> importModes;
    };

    // What the page reads and calls; the store and the model must outlive the page.
    struct Sources {
        ModeStore& store;
        SettingsState& state;
        std::function<ScreenList()> screens; // for the miniatures
        std::function<double()> gap;         // the window gap the miniatures show
        Commands commands;
        ModeDetail::Hooks editor;
    };

    static constexpr int listMinimumWidth = 220;
    static constexpr int listIdealWidth = 230;

    explicit ModesTab(Sources sources, QWidget* parent = nullptr);

    // Brings everything but the list's rows in step with the store and the settings model.
    void refresh();

    // Parts, for tests.
    ModeListView* list() const { return m_list; }
    ModeListModel* model() const { return m_model; }
    Capsule* countBadge() const { return m_count; }
    QToolButton* newModeMenu() const { return m_newMode; }
    QToolButton* transferMenu() const { return m_transfer; }
    QAction* exportAction() const { return m_export; }
    QAction* importAction() const { return m_import; }
    QSplitter* splitter() const { return m_splitter; }
    // The editor while a mode is selected, else nothing.
    ModeDetail* editor() const { return m_editor; }
    // The placeholder; hidden while the editor shows.
    ModesPlaceholder* placeholder() const { return m_placeholder; }

private:
    QWidget* modeColumn();
    QWidget* bottomBar();
    void userSelected();
    void syncSelection();
    void showDetail();
    void updateIcons();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ModeStore& m_store;
    SettingsState& m_state;
    Sources m_sources;
    QSplitter* m_splitter = nullptr;
    ModeListModel* m_model = nullptr;
    ModeListView* m_list = nullptr;
    Capsule* m_count = nullptr;
    QToolButton* m_newMode = nullptr;
    QToolButton* m_transfer = nullptr;
    QAction* m_export = nullptr;
    QAction* m_import = nullptr;
    QWidget* m_pane = nullptr;
    ModesPlaceholder* m_placeholder = nullptr;
    ModeDetail* m_editor = nullptr;
    // Set while the list's selection moves by the page's doing, not by the user's choice.
    bool m_syncing = false;
    bool m_sized = false;
};
