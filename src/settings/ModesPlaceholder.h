#pragma once

#include <QWidget>

#include <functional>

class KeyCaps;
class NBButton;
class QLabel;

// The Modes page's right-hand pane while no mode is being edited. With modes it asks to
// select one; without any it is the empty state, with buttons for the ready-made modes and for
// saving the current layout. Both say what a mode is and which keys save the current layout.
// Updated in place by refresh().
class ModesPlaceholder final : public QWidget {
public:
    struct Actions {
        std::function<void()> showTemplates;
        std::function<void()> saveNewMode;
    };

    explicit ModesPlaceholder(Actions actions, QWidget* parent = nullptr);

    // `empty`: there are no modes. `saveKeys`: the modifier glyphs followed by "S".
    void refresh(bool empty, const QString& saveKeys);

    QLabel* title() const { return m_title; }
    // The two buttons of the empty state; hidden while there are modes.
    NBButton* templatesButton() const { return m_templates; }
    NBButton* saveButton() const { return m_save; }
    KeyCaps* saveKeys() const { return m_keys; }

private:
    Actions m_actions;
    QLabel* m_title;
    NBButton* m_templates;
    NBButton* m_save;
    KeyCaps* m_keys;
};
