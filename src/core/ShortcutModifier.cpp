#include "core/ShortcutModifier.h"

#include "core/PreferenceKeys.h"
#include "platform/Preferences.h"

#include <QHashFunctions>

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
    return QStringLiteral("ctrlOpt");
}

std::optional<ShortcutModifier> ShortcutModifier::fromRawValue(const QString& raw)
{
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
        return QStringLiteral("\u2303\u2325\u2318");
    case ctrlOptShift:
        return QStringLiteral("\u2303\u2325\u21E7");
    }
    return QStringLiteral("\u2303\u2325");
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
    return qHash(static_cast<int>(modifier.value()), seed);
}
