/*
 * Lists the display signatures a mode has layouts for and lets the user drop them one by one. Each
 * refresh asks for the connected displays' signature anew, sorts the mode's keys, fills one row
 * per key and then picks the caption. Removing a row goes through write and touches only that key.
 */
#include "settings/DisplaySetupsSection.h"

#include "core/Localized.h"
#include "modes/Displays.h"
#include "platform/TextOrder.h"
#include "settings/FormGroup.h"
#include "settings/SectionListRow.h"

#include <QLabel>

#include <algorithm>

// The caption starts empty and gets its text at the first refresh.
DisplaySetupsSection::DisplaySetupsSection(std::function<QString()> signature, SectionChange change, QWidget* parent)
    : ModeSection(std::move(change), parent)
    , m_signature(std::move(signature))
    , m_caption(addCaption(QString()))
{
}

// A mode with no layouts field and one with an empty map both give an empty list. Sorting makes
// the row order depend on the keys alone.
QStringList DisplaySetupsSection::orderedKeys(const Mode& mode)
{
    if (!mode.layouts)
        return {};
    QStringList keys = mode.layouts->keys();
    std::sort(keys.begin(), keys.end(), codePointLess);
    return keys;
}

void DisplaySetupsSection::refresh(const Mode& mode)
{
    setShownMode(mode);
    const QString connected = m_signature ? m_signature() : QString();
    const QStringList keys = orderedKeys(mode);
    showListRows(m_rows, keys.size(), [this](const QString& key) {
        // An emptied map stays present: the file then says that no setup is saved.
        write([key](Mode& edited) {
            if (edited.layouts)
                edited.layouts->remove(key);
        });
    });
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString& key = keys.at(i);
        m_rows[i]->showEntry(key, QStringLiteral("display"), Displays::title(key), QString(),
                             key == connected ? localized(QStringLiteral("Connected now")) : QString());
    }

    // Asked of the map, not of the rows: with a layout for A only and B connected, A's row is
    // listed unmarked and the caption says that nothing is saved for now.
    const bool savedForNow = mode.layouts && mode.layouts->contains(connected);
    m_caption->setText(
        savedForNow
            ? localized(QStringLiteral(
                "Plug in or unplug a display, arrange your windows, then click “Update with current layout”: this "
                "mode remembers each setup and picks the right one by itself."))
            : localized(QStringLiteral("No arrangement is saved for the displays connected now. Arrange your "
                                       "windows, then click “Update with current layout”.")));
    // Without rows the card would be an empty frame: the caption stands alone.
    group()->setVisible(!keys.isEmpty());
}
