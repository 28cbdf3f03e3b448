#pragma once

#include "modes/Mode.h"
#include "settings/ModeEdit.h"
#include "settings/ModeHeaderCard.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>

class ModeBasicsSection;
class ModeStore;
class ModeWindowsSection;
class QPushButton;
class SettingsState;

// The mode editor: the Modes page's right-hand pane for the selected mode, one scrolling form of
// eight sections that shows every field of the mode and edits it in place. There is no Save:
// every user edit is one assignment of the mode list (one save of the file), through ModeEdit,
// which finds the mode by its id. refresh() shows the stored mode in place and writes nothing,
// so the field being typed in keeps its focus, cursor and selection while the list beside it
// follows each keystroke. The editor can be handed another mode and then keeps its sections
// (and what they hold, such as a half-typed link).
//
// The sections, in order: the header card; Basics; Automatic switching; An arrangement per
// display setup (only while the mode has no layout template); Focus; Also open with this mode;
// Windows; the row with "Update with current layout" and "Delete". The editor draws every
// section's title; sections 3 to 6 have classes of their own, built through SectionBuilders.
// Main thread.
class ModeDetail final : public QWidget {
public:
    // The body of a section drawn by a class of its own (the editor owns the widget) and how it
    // follows the mode.
    struct SectionBody {
        QWidget* widget = nullptr;
        std::function<void(const Mode&)> refresh;

        // The body of any section class with refresh(const Mode&).
        template <typename Section>
        static SectionBody of(Section* section)
        {
            return {section, [section](const Mode& mode) { section->refresh(mode); }};
        }
    };
    // Builds a section's body that writes through `change`.
    using SectionBuilder = std::function<SectionBody(SectionChange change)>;

    // The sections of automatic switching, display setups, focus and also-open items. Each one
    // left empty is a section with its title and nothing under it.
    struct SectionBuilders {
        SectionBuilder autoSwitch;
        SectionBuilder displaySetups;
        SectionBuilder focus;
        SectionBuilder alsoOpen;
    };

    // What the editor does beyond writing the mode.
    struct Hooks {
        // Switches to the mode (Apply); not by hot key.
        std::function<void(const Mode&)> apply;
        // Asks whether to delete: the question, the informative text and the button that
        // deletes. Empty: the program's alert asks.
        std::function<bool(const QString& message, const QString& informativeText, const QString& action)> confirm;
        SectionBuilders sections;
    };

    // The position of each section in the form, counted from 1 as the sections are numbered.
    enum class Section {
        header = 1,
        basics,
        autoSwitch,
        displaySetups,
        focus,
        alsoOpen,
        windows,
        actions,
    };

    // `store` and `state` must outlive the editor; `id` names the mode it edits.
    ModeDetail(ModeStore& store, SettingsState& state, ModeHeaderCard::Readings readings, Hooks hooks, QUuid id,
               QWidget* parent = nullptr);

    const QUuid& modeId() const { return m_edit.id(); }
    // Edits the mode with `id` from now on, and shows it.
    void setModeId(const QUuid& id);

    // Shows the stored mode; nothing changes once it has left the list.
    void refresh();

    // Captures the mode's windows from the screen again ("Update with current layout").
    void updateLayout();
    // Asks, and only on "Delete" clears the page's selection (which takes this editor off the
    // page) and then removes the mode.
    void confirmDelete();

    // Parts, for tests. A section's widget (its title and body); whether it is part of the
    // form is isHidden().
    QWidget* section(Section which) const { return m_sections.at(int(which) - 1); }
    ModeHeaderCard* header() const { return m_header; }
    ModeBasicsSection* basics() const { return m_basics; }
    ModeWindowsSection* windows() const { return m_windows; }
    QPushButton* updateButton() const { return m_update; }
    QPushButton* deleteButton() const { return m_delete; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* titledSection(QWidget* body, const QString& title, const QString& symbol);
    QWidget* builtSection(const SectionBuilder& builder, const QString& title, const QString& symbol);
    QWidget* actionsRow();
    SectionChange change();
    void updateIcons();

    ModeStore& m_store;
    SettingsState& m_state;
    Hooks m_hooks;
    ModeEdit m_edit;
    QList<QWidget*> m_sections;
    QList<std::function<void(const Mode&)>> m_refreshers;
    ModeHeaderCard* m_header = nullptr;
    ModeBasicsSection* m_basics = nullptr;
    ModeWindowsSection* m_windows = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_delete = nullptr;
};
