/*
 * Turns the sizes of the connected screens into a text key, and that key into a label for people;
 * title() relies on the "+" and "x" that signature() writes.
 */
#include "modes/Displays.h"

#include "core/Localized.h"

#include <QStringList>

#include <algorithm>

QString Displays::signature(const ScreenList& screens)
{
    QStringList sizes;
    for (const ScreenInfo& screen : screens.screens) {
        // Dropping the fraction keeps a 982.5-point-high screen at 982.
        const auto width = static_cast<qint64>(screen.frame.width());
        const auto height = static_cast<qint64>(screen.frame.height());
        sizes.append(QStringLiteral("%1x%2").arg(width).arg(height));
    }
    // Makes the key independent of the order the screens are listed in; as text, "1920x1080" comes
    // before "800x600".
    std::sort(sizes.begin(), sizes.end());
    return sizes.join(QLatin1Char('+'));
}

QString Displays::title(const QString& signature)
{
    // An empty signature gives no pieces and so takes the plural form with a count of 0.
    QStringList pieces = signature.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    for (QString& piece : pieces)
        piece.replace(QLatin1Char('x'), QChar(0x00D7));
    if (pieces.size() == 1)
        return localized(QStringLiteral("One display (%@)"), pieces.first());
    return localized(QStringLiteral("%d displays (%@)"), static_cast<qint64>(pieces.size()),
                     pieces.join(QStringLiteral(", ")));
}
