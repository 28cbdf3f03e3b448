#pragma once

#include "modes/Mode.h"
#include "settings/ModeEdit.h"

#include <QString>
#include <QWidget>

#include <optional>

class FormSwitch;
class QComboBox;
class QLineEdit;

// The mode editor's Basics: the name, the emoji, the layout and the two switch options. Every
// user edit is written at once through the change it was given (each keystroke too); refresh()
// shows the mode in place without writing anything, so the field being typed in keeps its
// cursor and selection.
class ModeBasicsSection final : public QWidget {
public:
    explicit ModeBasicsSection(SectionChange change, QWidget* parent = nullptr);

    void refresh(const Mode& mode);

    // The emoji kept from the icon field's text: its last user-perceived character, so that a
    // flag or a joined family emoji stays whole; nothing for an empty text.
    static std::optional<QString> symbolFrom(const QString& text);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* iconField() const { return m_icon; }
    // "As arranged" first, then the templates in their order.
    QComboBox* layoutPicker() const { return m_layout; }
    FormSwitch* hideOthersSwitch() const { return m_hideOthers; }
    FormSwitch* launchSwitch() const { return m_launch; }

private:
    SectionChange m_change;
    QLineEdit* m_name;
    QLineEdit* m_icon;
    QComboBox* m_layout;
    FormSwitch* m_hideOthers;
    FormSwitch* m_launch;
};
