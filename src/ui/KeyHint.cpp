#include "ui/KeyHint.h"

#include "core/Localized.h"

#include <QWidget>

namespace KeyHint {

QSet<int> refused(const RefusedKeys& source)
{
    return source ? source() : QSet<int>{};
}

QString notWorkingText()
{
    return localized(QStringLiteral("This shortcut doesn't work on this desktop."));
}

QFont struck(QFont font)
{
    font.setStrikeOut(true);
    return font;
}

void markNotWorking(QWidget& hint)
{
    hint.setFont(struck(hint.font()));
    hint.setToolTip(notWorkingText());
    hint.setAccessibleDescription(notWorkingText());
}

} // namespace KeyHint
