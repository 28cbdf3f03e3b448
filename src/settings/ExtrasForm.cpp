/*
 * Holds the form's three values and emits changed only when a setter really alters one, which
 * keeps listeners that write back from looping.
 */
#include "settings/ExtrasForm.h"

#include "modes/ModeExtras.h"

#include <QPointer>

ExtrasForm::ExtrasForm(ModeExtras& extras, QObject* parent)
    : QObject(parent)
{
    // The editor may close before the listing returns: the answer then finds no form.
    extras.shortcutNames([form = QPointer<ExtrasForm>(this)](const QStringList& names) {
        if (form)
            form->setShortcuts(names);
    });
}

void ExtrasForm::setNewItem(const QString& text)
{
    if (text == m_newItem)
        return;
    m_newItem = text;
    Q_EMIT changed();
}

void ExtrasForm::setError(const std::optional<QString>& message)
{
    if (message == m_error)
        return;
    m_error = message;
    Q_EMIT changed();
}

// A listing that found nothing equals the initial empty list, so it emits no signal.
void ExtrasForm::setShortcuts(const QStringList& names)
{
    if (names == m_shortcuts)
        return;
    m_shortcuts = names;
    Q_EMIT changed();
}
