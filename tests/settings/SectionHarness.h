#pragma once

// A mode editor section tested on its own: the test holds the mode, and the section's change
// function applies each edit to it and refreshes the section again, as the editor does after
// the store has announced the change. Every edit is counted.

#include "modes/Mode.h"
#include "settings/ModesTab.h"
#include "settings/SectionChange.h"
#include "settings/SettingsView.h"
#include "ui/Widgets.h"

#include <QComboBox>

#include <memory>

template <typename Section>
struct SectionHarness {
    Mode mode;
    int writes = 0;
    std::unique_ptr<Section> section;

    SectionChange change()
    {
        return [this](const std::function<void(Mode&)>& edit) {
            ++writes;
            edit(mode);
            section->refresh(mode);
        };
    }

    // Shows `shown` as the editor does when the store changed elsewhere (not counted).
    void show(const Mode& shown)
    {
        mode = shown;
        section->refresh(mode);
    }
};

// The width of the mode editor's form beside the mode list in the settings window: what the
// sidebar and its rule, the list at its ideal width, the divider and the form's scroll bar leave.
inline int editorFormWidth()
{
    return SettingsView::width - SettingsView::sidebarWidth - 2 - ModesTab::listIdealWidth - 1
         - Widgets::tintedScrollBarWidth;
}

// The margin of that form around its sections.
constexpr int editorFormMargin = 16;

// A choice of the user in a picker: the index moves, then the picker reports the activation.
inline void choose(QComboBox* picker, int index)
{
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
}

inline QStringList itemTexts(const QComboBox* picker)
{
    QStringList texts;
    for (int i = 0; i < picker->count(); ++i)
        texts.append(picker->itemText(i));
    return texts;
}
