#pragma once

#include "core/ShortcutModifier.h"

#include <QList>
#include <QString>

#include <variant>

// A value filled into a displayed text: a whole number ("%d") or a text ("%@").
using TextValue = std::variant<qint64, QString>;

// The one text function for every displayed text. `key` is the English text and its own
// key in the string table; a missing translation shows the key. With values, the
// placeholders are filled by Quorvant's own formatter (a translation is never used as a C
// format); a translation whose placeholders do not match the key's falls back to the key.
// Without values the text is not formatted at all, so a "%" stays as it is.
// When the first value is a number, a table entry with plural forms gives the one for it.
// Every "⌃⌥" of the text itself (not of a value filled in) is written as the glyphs of the
// modifier set in force.
QString localizedWith(const QString& key, const QList<TextValue>& values);

// The same with the modifier set given instead of read from the preferences.
QString localizedWith(const QString& key, const QList<TextValue>& values, ShortcutModifier modifier);

template <typename... Values>
QString localized(const QString& key, Values&&... values)
{
    return localizedWith(key, QList<TextValue>{TextValue(std::forward<Values>(values))...});
}

// A text that counts something: `key` holds "%n", which becomes `count` (0 when negative), in
// the translation's plural form for that number. Its "⌃⌥" is rewritten as above.
QString localizedCount(const QString& key, qint64 count);
