#pragma once

#include "core/ShortcutModifier.h"
#include "ui/KeyHint.h"
#include "ui/StepRow.h"

#include <QDialog>
#include <QString>

#include <functional>

class AccessWatcher;
class Callout;
class ModeStore;
class QLabel;
class QPushButton;

// The welcome guide's content: three numbered steps (allow window access, save a first mode,
// try a hot key) that tick themselves off as their conditions come true, and one footer
// button that finishes the guide. The steps follow the access watcher's `trusted`, the
// store's mode list and its `usedShortcut` while the guide is open; the view keeps no state
// of its own beyond whether the access explanation is shown.
//
// This desktop has no settings page that grants window access, so step 1's "Open System
// Settings" button shows the explanation (what "trusted" means here and how to get it) as a
// note under the step instead of opening anything.
//
// A dialog for its keys, meant to be shown as the content of a host window: Return presses
// the footer button; Escape does nothing (the guide is closed by finishing it or by its
// window).
//
// Wiring (the commands' side):
//   std::make_unique<OnboardingView>(AccessWatcher::shared(), ModeStore::shared(),
//       OnboardingView::Actions{
//           /*finish*/      [] { /* "onboarded" = true, close "welcome", gallery when no mode */ },
//           /*saveNewMode*/ [] { AppActions::shared().saveNewMode(); },
//           /*relaunch*/    [] { AccessWatcher::relaunch(); }});
// `modifier` gives the hot-key modifier set that the texts name; by default the one in force
// (ShortcutModifier::current()), read at every redraw. `refusedKeys` gives the hot keys the
// desktop refused: a step that asks for one of them (⌃⌥S, ⌃⌥1) says, while it is not done,
// that the key doesn't work here.
class OnboardingView : public QDialog {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> finish;      // the footer button ("Skip for now" / "Done")
        std::function<void()> saveNewMode; // step 2's "Save now"
        std::function<void()> relaunch;    // step 1's "Restart Quorvant"
    };
    using ModifierSource = std::function<ShortcutModifier()>;

    static constexpr int width = 480;
    static constexpr int padding = 24;

    // `access` and `store` must outlive the view.
    OnboardingView(AccessWatcher& access, ModeStore& store, Actions actions, ModifierSource modifier = {},
                   KeyHint::RefusedKeys refusedKeys = {}, QWidget* parent = nullptr);

    // Parts, for tests and the screen snapshots.
    StepRow* step(int number) const; // 1 to 3
    QPushButton* footerButton() const { return m_footer; }
    // The note that step 1's settings button shows; hidden until the button is used.
    Callout* explanation() const { return m_explanation; }
    static QString explanationText();

    // Return: the footer button.
    void accept() override;
    // Escape: nothing; the guide is not dismissed by a key.
    void reject() override;

private:
    void refresh();
    QString text(const QString& key) const;
    // The note under a step whose hot key (the modifier set in force, then `key`) does not work.
    QString notWorking(const QString& key) const;
    void finish();

    AccessWatcher& m_access;
    ModeStore& m_store;
    Actions m_actions;
    ModifierSource m_modifier;
    KeyHint::RefusedKeys m_refusedKeys;
    StepRow* m_steps[3] = {};
    Callout* m_explanation = nullptr;
    QPushButton* m_footer = nullptr;
};
