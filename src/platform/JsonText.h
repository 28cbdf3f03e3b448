#pragma once

#include <QByteArray>
#include <QJsonDocument>

// The text of a JSON document as every stored file and message of this program writes it.
//
// Qt's writer puts U+FEFF into strings as its raw UTF-8 bytes, and Qt's reader drops those
// bytes at the start of a string (it takes them for a byte order mark), so a name starting
// with that character would change on the next read. Written as the escape "\ufeff" it reads
// back as it was. Outside strings JSON holds only ASCII, so the bytes only ever occur inside one.
namespace JsonText {

QByteArray write(const QJsonDocument& document, QJsonDocument::JsonFormat format);

} // namespace JsonText
