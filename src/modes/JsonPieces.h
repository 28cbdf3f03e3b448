#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Reads a large JSON array or object one element (or member) at a time. A document of the
// whole text holds several times the text's size in small allocations; read piece by piece,
// only one piece's document exists at a time.
//
// The split goes by quotes and brackets alone, so a piece is known to be valid JSON only once
// it has been parsed. A reader that meets a piece it cannot use falls back on the whole
// document: only that can say whether (and why) the text is broken, and which of two members
// with the same key counts.
namespace JsonPieces {

// The texts of the elements of the array (`open` is '[') or of the members ("key": value) of
// the object (`open` is '{') that is the whole of `text`, blanks around it allowed. Nothing when
// `text` is not shaped so (another value, a byte order mark, something after the end). An empty
// array or object gives no pieces.
std::optional<QList<QByteArrayView>> split(QByteArrayView text, char open);

// Parses pieces, reusing one buffer. Each piece is parsed inside the brackets it came from, so
// it has the same nesting depth as in the whole text and meets the same depth limit.
class Reader {
public:
    // The value of an element piece; nothing unless the piece is exactly one valid value.
    std::optional<QJsonValue> element(QByteArrayView piece);
    // The key and value of a member piece; nothing unless the piece is exactly one valid member.
    std::optional<std::pair<QString, QJsonValue>> member(QByteArrayView piece);

private:
    QByteArray m_buffer;
};

} // namespace JsonPieces
