#pragma once

#include <QList>
#include <QString>

#include <optional>

class Preferences;

// The modifier keys that every global hot key shares. Stored by its raw value (the case
// name) under the preference "shortcutModifier"; the default is ctrlOpt.
class ShortcutModifier {
public:
    enum Case {
        ctrlOpt,      // ⌃⌥  Control + Alt
        ctrlOptCmd,   // ⌃⌥Super Control + Alt + Super (the raw value keeps its first name)
        ctrlOptShift, // ⌃⌥⇧ Control + Alt + Shift
    };

    // Implicit on purpose: ShortcutModifier::ctrlOptCmd is usable wherever a set is.
    constexpr ShortcutModifier(Case value = ctrlOpt)
        : m_value(value)
    {
    }

    constexpr Case value() const { return m_value; }
    constexpr bool operator==(const ShortcutModifier&) const = default;

    // The stored text: "ctrlOpt", "ctrlOptCmd" or "ctrlOptShift".
    QString rawValue() const;
    // The case whose raw value is exactly `raw` (letter case counts).
    static std::optional<ShortcutModifier> fromRawValue(const QString& raw);

    // "⌃⌥", "⌃⌥Super" or "⌃⌥⇧": shown in front of a key, and what displayed texts put in
    // place of "⌃⌥". Super is written as PC keyboards and Linux desktops name it. Never
    // translated.
    QString glyphs() const;
    // The keys in words, as the modifier picker names them: "Ctrl+Alt", "Ctrl+Alt+Super" or
    // "Ctrl+Alt+Shift". Never translated.
    QString words() const;

    // The signs of a hot-key text, one per key: "⌃⌥Super1" gives ⌃, ⌥, Super and 1; every other
    // user-perceived character is a sign of its own.
    static QStringList signs(const QString& keys);
    // Whether `sign` is one of the modifier signs ⌃, ⌥, ⇧ and Super.
    static bool isModifierSign(const QString& sign);

    // The cases in the order the modifier picker shows them.
    static QList<ShortcutModifier> all();

    // The set in force, read afresh from the preferences at every call: the stored raw
    // value when it is one exactly; otherwise (missing, not a text, other text) ctrlOpt.
    static ShortcutModifier current(const Preferences& preferences);
    // The set in force for the program's texts: read from the preferences the program installed
    // with useForTexts(), at every call; ctrlOpt while none are installed.
    static ShortcutModifier current();
    // Installs the preferences current() reads; they must outlive their use. Main thread.
    static void useForTexts(const Preferences* preferences);
    // Stores the raw value and does nothing else; re-registering the hot keys is the
    // caller's job.
    static void setCurrent(ShortcutModifier modifier, Preferences& preferences);

private:
    Case m_value;
};

size_t qHash(ShortcutModifier modifier, size_t seed = 0) noexcept;
