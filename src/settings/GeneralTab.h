#pragma once

#include "core/ShortcutModifier.h"
#include "modes/SnapAction.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class FormSwitch;
class QComboBox;
class QLabel;
class QPushButton;
class SettingsState;
class ShortcutKeys;

// The settings window's General page: starting at log-in, the banner, the active mode in the
// tray, the hot keys' modifier set with the keys it gives, the gap between arranged windows,
// snapping with its seven keys, the language rule and the welcome guide. Every control
// assigns its setting on the model at once; the page keeps nothing of its own and redraws in
// place whenever the model changes, asking its sources afresh (running window tools and
// refused keys are not watched: they show at the next redraw).
//
// A key the desktop refused at the last registration, or took at a keyboard change since, is
// said next to that key, so a taken shortcut never looks as if it worked.
class GeneralTab : public QWidget {
public:
    struct Sources {
        // The display names of the running window tools whose keys may clash.
        std::function<QStringList()> conflictingApps;
        // The identifiers of the hot keys the desktop refused at the last registration or took
        // at a keyboard change since.
        std::function<QSet<int>()> refusedKeys;
        // Opens the welcome guide, or brings it forward with fresh content.
        std::function<void()> showOnboarding;
        // What to tell about the window manager and the keys under a modifier set (that it holds
        // some, where to pick others); nothing when all is well.
        std::function<std::optional<QString>(ShortcutModifier)> windowManagerAdvice;
    };

    // The gap picker's choices, in points.
    static const QList<qint64>& gapChoices();

    // `state` must outlive the page.
    GeneralTab(SettingsState& state, Sources sources, QWidget* parent = nullptr);

    // Brings every row in step with the model and the sources.
    void refresh();

    // Parts, for tests.
    FormSwitch* loginSwitch() const { return m_loginSwitch; }
    FormSwitch* bannerSwitch() const { return m_bannerSwitch; }
    FormSwitch* menuBarSwitch() const { return m_menuBarSwitch; }
    FormSwitch* snapSwitch() const { return m_snapSwitch; }
    QComboBox* modifierPicker() const { return m_modifierPicker; }
    QComboBox* gapPicker() const { return m_gapPicker; }
    QPushButton* welcomeButton() const { return m_welcomeButton; }
    // The texts of the red note under the log-in switch and of the orange clash warning;
    // nothing while they are not part of the page.
    QLabel* loginMessage() const { return m_loginRow->isHidden() ? nullptr : m_loginMessage; }
    QLabel* conflictMessage() const { return m_conflictRow->isHidden() ? nullptr : m_conflictMessage; }
    // Whether the seven snap rows are part of the page.
    bool showsSnapRows() const { return !m_snapRows.isEmpty() && !m_snapRows.constFirst()->isHidden(); }
    // The keys of the rows that show keys: the four fixed rows in order, then the seven snap rows.
    const QList<ShortcutKeys*>& shortcutKeys() const { return m_shortcutKeys; }

private:
    QWidget* header();
    QWidget* startSection();
    QWidget* shortcutSection();
    QWidget* layoutSection();
    QWidget* snapSection();
    QWidget* otherSection();

    SettingsState& m_state;
    Sources m_sources;
    FormSwitch* m_loginSwitch = nullptr;
    QWidget* m_loginRow = nullptr;
    QLabel* m_loginMessage = nullptr;
    FormSwitch* m_bannerSwitch = nullptr;
    FormSwitch* m_menuBarSwitch = nullptr;
    QComboBox* m_modifierPicker = nullptr;
    QWidget* m_conflictRow = nullptr;
    QLabel* m_conflictMessage = nullptr;
    QComboBox* m_gapPicker = nullptr;
    FormSwitch* m_snapSwitch = nullptr;
    QList<QWidget*> m_snapRows;
    QList<ShortcutKeys*> m_shortcutKeys;
    QPushButton* m_welcomeButton = nullptr;
};
