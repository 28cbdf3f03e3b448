/*
 * Maps each snap action to its title, its key and its target rectangle by a switch over the enum
 * value. The switches have no default, so a compiler can warn when a new case is left out; the
 * return after each one serves only values outside the enum.
 */
#include "modes/SnapAction.h"

#include "core/Localized.h"

#include <QHashFunctions>

std::optional<SnapAction> SnapAction::fromRawValue(int raw)
{
    // The range test relies on the cases being numbered without gaps from leftHalf to rightThird:
    // 199 and 207 give nothing, 206 gives rightThird. A case added beyond either end needs a new
    // bound.
    if (raw < int(leftHalf) || raw > int(rightThird))
        return std::nullopt;
    return SnapAction(static_cast<Case>(raw));
}

QList<SnapAction> SnapAction::all()
{
    // Kept by hand: a new case does not appear here by itself.
    return {leftHalf, rightHalf, maximize, center, leftThird, middleThird, rightThird};
}

QString SnapAction::title() const
{
    switch (m_value) {
    case leftHalf:
        return localized(QStringLiteral("Left half"));
    case rightHalf:
        return localized(QStringLiteral("Right half"));
    case maximize:
        return localized(QStringLiteral("Fill screen"));
    case center:
        return localized(QStringLiteral("Center"));
    case leftThird:
        return localized(QStringLiteral("Left third"));
    case middleThird:
        return localized(QStringLiteral("Middle third"));
    case rightThird:
        return localized(QStringLiteral("Right third"));
    }
    return QString();
}

QString SnapAction::key() const
{
    switch (m_value) {
    case leftHalf:
        return QStringLiteral("\u2190");
    case rightHalf:
        return QStringLiteral("\u2192");
    case maximize:
        return QStringLiteral("\u2191");
    case center:
        return QStringLiteral("C");
    case leftThird:
        return QStringLiteral("D");
    case middleThird:
        return QStringLiteral("F");
    case rightThird:
        return QStringLiteral("G");
    }
    return QString();
}

QString SnapAction::keys() const
{
    return keys(ShortcutModifier::current());
}

QString SnapAction::keys(ShortcutModifier modifier) const
{
    return modifier.glyphs() + key();
}

QRectF SnapAction::unitRect() const
{
    constexpr double third = 1.0 / 3.0;
    constexpr double twoThirds = 2.0 / 3.0;
    switch (m_value) {
    case leftHalf:
        return {0, 0, 0.5, 1};
    case rightHalf:
        return {0.5, 0, 0.5, 1};
    case maximize:
        return {0, 0, 1, 1};
    case center:
        // Centred by equal margins: 0.15 + 0.7 + 0.15 across and 0.1 + 0.8 + 0.1 down.
        return {0.15, 0.1, 0.7, 0.8};
    case leftThird:
        return {0, 0, third, 1};
    case middleThird:
        // On an area 1920 wide this is x 640 and width 640.
        return {third, 0, third, 1};
    case rightThird:
        return {twoThirds, 0, third, 1};
    }
    return {};
}

size_t qHash(SnapAction action, size_t seed) noexcept
{
    // Hashes the same value that operator== compares, so equal actions hash alike.
    return qHash(action.rawValue(), seed);
}
