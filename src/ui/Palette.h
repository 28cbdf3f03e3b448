#pragma once

#include "modes/Mode.h"
#include "platform/PlatformTypes.h"
#include "ui/KeyHint.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class ModeStore;
class OwnWindows;
class PaletteModel;
class PaletteView;
class Preferences;
class QKeyEvent;
class QWidget;

// The quick switcher: a small floating panel near the top of the main screen, over whatever
// application is in front, in which the user types part of a mode's name and switches to it
// from the keyboard. It takes the keyboard focus when it opens and hides when it loses it
// (a click elsewhere, another application activated), on Escape and when a mode is chosen.
//
// The panel is made at the first showing and kept, hidden, afterwards; every showing starts
// with an empty query, the first row selected and fresh content. Main thread only.
class Palette final : public QObject {
public:
    // Switches to the chosen mode.
    using Apply = std::function<void(const Mode&)>;

    static constexpr qreal topFraction = 0.22; // of the visible height, above the panel

    // `screens` gives the platform's screen list at each showing; `preferences` hold the
    // hot-key modifiers and the window gap the rows show, `refusedKeys` the hot keys the rows
    // show as not working. `ownWindows` asks the window manager for the panel's place and
    // focus; without it only the toolkit asks.
    Palette(ModeStore& store, Preferences& preferences, std::function<ScreenList()> screens, Apply apply,
            OwnWindows* ownWindows = nullptr, KeyHint::RefusedKeys refusedKeys = {});
    ~Palette() override;
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;

    // The program's switcher (the application object's).
    static Palette& shared();

    // Hides the panel when it is on screen, shows the switcher otherwise.
    void toggle();

    bool isShowing() const;
    // The panel, once the switcher was shown.
    QWidget* panel() const { return m_panel.get(); }
    // The content of the current showing.
    PaletteView* view() const;
    PaletteModel& model() const { return *m_model; }

    // Where the panel goes: centred horizontally on the main screen's visible frame, its top
    // edge 22 % of the visible height below the frame's top; nothing without a screen.
    static std::optional<QRectF> frame(const ScreenList& screens);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void hide();
    void createPanel();
    // Deals with a key pressed while the panel has the focus; true when the key was used.
    bool handle(const QKeyEvent& event);
    void choose(const Mode& mode);
    // Asks the window manager for the focus until the panel has it or `attempts` (asked once the
    // panel is mapped) or `looks` (all) run out.
    void requestActivation(int attempts, int looks);
    // Whether the window manager names the panel, on screen, the active window; with nobody to
    // ask, whether the toolkit takes it as active. Before the window manager has given the
    // keyboard, the toolkit may already take a panel it was asked to activate as active.
    bool hasKeyboard() const;

    ModeStore& m_store;
    Preferences& m_preferences;
    std::function<ScreenList()> m_screens;
    Apply m_apply;
    OwnWindows* m_ownWindows;
    KeyHint::RefusedKeys m_refusedKeys;
    std::unique_ptr<PaletteModel> m_model;
    std::unique_ptr<QWidget> m_panel;
    QPointer<PaletteView> m_view;
    quint64 m_showing = 0;   // counts the showings
    quint64 m_activated = 0; // the last showing in which the panel had the keyboard
};
