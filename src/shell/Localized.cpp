/*
 * Translates a text and fills its placeholders from left to right.
 */
#include "shell/Localized.h"

#include <QCoreApplication>

QString localizedWith(const QString& key, const QList<TextValue>& values)
{
    QString text = QCoreApplication::translate("Quorvant", key.toUtf8().constData());
    for (const TextValue& value : values) {
        const int at = text.indexOf(QLatin1Char('%'));
        if (at < 0)
            break;
        const QString filled = std::holds_alternative<qint64>(value) ? QString::number(std::get<qint64>(value))
                                                                      : std::get<QString>(value);
        // A placeholder is two characters long, so the value 3 turns "%d modes imported" into "3
        // modes imported".
        text.replace(at, 2, filled);
    }
    return text;
}
