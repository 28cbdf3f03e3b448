#include "platform/JsonText.h"

#include <QByteArrayView>

QByteArray JsonText::write(const QJsonDocument& document, QJsonDocument::JsonFormat format)
{
    QByteArray text = document.toJson(format);
    static constexpr QByteArrayView rawMark("\xEF\xBB\xBF");
    if (text.contains(rawMark))
        text.replace(rawMark, QByteArrayView("\\ufeff"));
    return text;
}
