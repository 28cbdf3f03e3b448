/*
 * Shows a group of hot keys as key caps, with a warning below that names the ones another program
 * holds. The keys are fixed at construction, but no cap exists until refresh() is called with the
 * modifier set and the refused identifiers. Each such call replaces all the caps and sets the
 * warning anew, while a palette change only recolours the warning.
 */
#include "settings/ShortcutKeys.h"

#include "core/Localized.h"
#include "ui/Brand.h"
#include "ui/KeyCaps.h"
#include "ui/KeyHint.h"
#include "ui/SymbolImage.h"
#include "ui/SystemColors.h"
#include "ui/Widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ShortcutKeys::ShortcutKeys(QList<Key> keys, bool range, QWidget* parent)
    : QWidget(parent)
    , m_keys(std::move(keys))
    , m_range(range)
    , m_caps(new QHBoxLayout)
    , m_noteRow(new QWidget(this))
    , m_note(KeyHint::textLabel(QString(), Brand::subheadline(), {.wraps = true}, m_noteRow))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_caps->setContentsMargins(0, 0, 0, 0);
    m_caps->setSpacing(4);
    column->addLayout(m_caps);
    column->setAlignment(m_caps, Qt::AlignRight);

    auto* note = new QHBoxLayout(m_noteRow);
    note->setContentsMargins(0, 0, 0, 0);
    note->setSpacing(4);
    note->addWidget(new SymbolImage(QStringLiteral("exclamationmark.triangle.fill"), 11, SystemColors::orange(), m_noteRow),
                    0, Qt::AlignVCenter);
    colourNote();
    note->addWidget(m_note, 0, Qt::AlignVCenter);
    column->addWidget(m_noteRow, 0, Qt::AlignRight);
    // Hiding the row takes the symbol and the text away together, until refresh() finds a refused
    // key.
    m_noteRow->hide();
}

void ShortcutKeys::colourNote()
{
    // A colour set on the label's own palette no longer follows the theme, so changeEvent() has to
    // call this again. Setting it notifies the label and not this widget, so the two don't loop.
    QPalette colours = m_note->palette();
    colours.setColor(QPalette::WindowText, Brand::warningText(palette()));
    m_note->setPalette(colours);
}

void ShortcutKeys::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        colourNote();
}

void ShortcutKeys::refresh(ShortcutModifier modifier, const QSet<int>& refused)
{
    const QString glyphs = modifier.glyphs();
    QList<Key> shownKeys = m_keys;
    // A range shows its ends only: keys 1, 2, 3 and 4 become 1 … 4. One or two keys stay as they
    // are.
    if (m_range && shownKeys.size() > 2)
        shownKeys = {shownKeys.constFirst(), shownKeys.constLast()};
    QStringList shown;
    QList<bool> faded;
    for (const Key& key : std::as_const(shownKeys)) {
        shown.append(glyphs + key.key);
        faded.append(refused.contains(key.identifier));
    }
    QStringList taken;
    // Goes through all the keys, not just those shown: in a range from 1 to 9 with 5 refused,
    // neither cap is faded, yet the warning names 5.
    for (const Key& key : std::as_const(m_keys)) {
        if (refused.contains(key.identifier))
            taken.append(glyphs + key.key);
    }

    // The old caps may be painting in this turn: they go later.
    while (QLayoutItem* item = m_caps->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller, and deleting it leaves its widget alone.
        delete item;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (i > 0 && m_range) {
            // The same in every language.
            const QString ellipsis = QStringLiteral("…");
            m_caps->addWidget(Widgets::plainLabel(ellipsis, Brand::body(), {.secondary = true}, this), 0,
                              Qt::AlignVCenter);
        }
        auto* caps = new KeyCaps(shown[i], this);
        // A disabled widget draws in the palette's faded colours.
        caps->setEnabled(!faded[i]);
        m_caps->addWidget(caps, 0, Qt::AlignVCenter);
    }
    m_shown = shown;

    m_refused = taken;
    if (taken.isEmpty()) {
        m_noteRow->hide();
        return;
    }
    // The keys are filled in after the lookup: their glyphs are already the ones in force.
    m_note->setText(localizedWith(QStringLiteral("Taken by another program: %@"), {taken.join(QStringLiteral(", "))},
                                  ShortcutModifier::ctrlOpt));
    m_noteRow->show();
}
