/*
 * Converts a modifier set to its stored and displayed texts, splits hot-key texts into signs, and
 * finds the set in force. setCurrent writes the raw value, and current reads it back through
 * fromRawValue, answering ctrlOpt when that fails. The overload without an argument goes through a
 * file-wide pointer, so useForTexts has to run first for a stored choice to count there.
 */
#include "core/ShortcutModifier.h"

#include "core/Characters.h"
#include "core/PreferenceKeys.h"
#include "platform/Preferences.h"

#include <QHashFunctions>

namespace {

const QString superSign = QStringLiteral("Super");

} // namespace

QString ShortcutModifier::rawValue() const
{
    switch (m_value) {
    case ctrlOpt:
        return QStringLiteral("ctrlOpt");
    case ctrlOptCmd:
        return QStringLiteral("ctrlOptCmd");
    case ctrlOptShift:
        return QStringLiteral("ctrlOptShift");
    }
    // Reached just by a number outside the three cases, which then counts as the default set.
    return QStringLiteral("ctrlOpt");
}

std::optional<ShortcutModifier> ShortcutModifier::fromRawValue(const QString& raw)
{
    // Comparing with rawValue keeps each spelling in one place; a new case is found here once
    // all() lists it.
    for (const ShortcutModifier modifier : all()) {
        if (modifier.rawValue() == raw)
            return modifier;
    }
    return std::nullopt;
}

QString ShortcutModifier::glyphs() const
{
    switch (m_value) {
    case ctrlOpt:
        return QStringLiteral("\u2303\u2325");
    case ctrlOptCmd:
        return QStringLiteral("\u2303\u2325") + superSign;
    case ctrlOptShift:
        return QStringLiteral("\u2303\u2325\u21E7");
    }
    return QStringLiteral("\u2303\u2325");
}

QString ShortcutModifier::words() const
{
    switch (m_value) {
    case ctrlOpt:
        return QStringLiteral("Ctrl+Alt");
    case ctrlOptCmd:
        return QStringLiteral("Ctrl+Alt+Super");
    case ctrlOptShift:
        return QStringLiteral("Ctrl+Alt+Shift");
    }
    return QStringLiteral("Ctrl+Alt");
}

QStringList ShortcutModifier::signs(const QString& keys)
{
    const QStringList characters = Characters::split(keys);
    QStringList signs;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        // The word is a sign only among modifier signs: "⌃⌥S" stays three keys, "Super" alone five letters.
        const bool afterModifier = !signs.isEmpty() && isModifierSign(signs.constLast());
        // In "⌃⌥Super1" the five characters from index 2 join to "Super"; near the end of the text
        // mid gives fewer, which cannot match.
        if (afterModifier && characters.mid(i, superSign.size()).join(QString()) == superSign) {
            signs.append(superSign);
            // Together with the loop's own step this passes all five letters: index 2 becomes 6,
            // then 7, the "1".
            i += superSign.size() - 1;
            continue;
        }
        signs.append(characters[i]);
    }
    return signs;
}

bool ShortcutModifier::isModifierSign(const QString& sign)
{
    return sign == QStringLiteral("\u2303") || sign == QStringLiteral("\u2325") || sign == QStringLiteral("\u21E7")
        || sign == superSign;
}

QList<ShortcutModifier> ShortcutModifier::all()
{
    return {ctrlOpt, ctrlOptCmd, ctrlOptShift};
}

ShortcutModifier ShortcutModifier::current(const Preferences& preferences)
{
    const std::optional<QString> stored = PreferenceKeys::shortcutModifier.read(preferences);
    if (!stored)
        return ctrlOpt;
    return fromRawValue(*stored).value_or(ctrlOpt);
}

namespace {

const Preferences* textPreferences = nullptr;

} // namespace

ShortcutModifier ShortcutModifier::current()
{
    return textPreferences ? current(*textPreferences) : ctrlOpt;
}

void ShortcutModifier::useForTexts(const Preferences* preferences)
{
    textPreferences = preferences;
}

void ShortcutModifier::setCurrent(ShortcutModifier modifier, Preferences& preferences)
{
    PreferenceKeys::shortcutModifier.write(preferences, modifier.rawValue());
}

size_t qHash(ShortcutModifier modifier, size_t seed) noexcept
{
    // Hashes the one field that equality compares, so equal sets hash alike.
    return qHash(static_cast<int>(modifier.value()), seed);
}
