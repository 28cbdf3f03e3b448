#pragma once

#include "core/ShortcutModifier.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The seven places the focused window can snap to. The raw value of each is also the
// identifier of its global hot key.
class SnapAction {
public:
    enum Case {
        leftHalf = 200,
        rightHalf = 201,
        maximize = 202,
        center = 203,
        leftThird = 204,
        middleThird = 205,
        rightThird = 206,
    };

    // Implicit on purpose: SnapAction::center is usable wherever an action is.
    constexpr SnapAction(Case value)
        : m_value(value)
    {
    }

    constexpr Case value() const { return m_value; }
    constexpr int rawValue() const { return int(m_value); }
    constexpr bool operator==(const SnapAction&) const = default;

    // The action with that raw value; nothing outside 200 ... 206.
    static std::optional<SnapAction> fromRawValue(int raw);
    // Every action in the order they are shown.
    static QList<SnapAction> all();

    // The displayed title, translated at every call.
    QString title() const;
    // The key of its hot key without modifiers: "←", "→", "↑", "C", "D", "F" or "G".
    QString key() const;
    // The key hint: the glyphs of the modifier set in force followed by the key, e.g. "⌃⌥←".
    QString keys() const;
    QString keys(ShortcutModifier modifier) const;

    // The target in the unit square, origin at the top-left corner.
    QRectF unitRect() const;

private:
    Case m_value;
};

size_t qHash(SnapAction action, size_t seed = 0) noexcept;
