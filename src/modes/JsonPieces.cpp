/*
 * Cuts the text of a JSON array or object into the texts of its elements or members, and parses
 * such pieces one by one. split() makes a single pass that counts brackets and steps over quoted
 * texts. It copies no text: the pieces are views, so the original must outlive them. A Reader puts
 * the brackets back around a piece and leaves the real checking to Qt's parser.
 */
#include "modes/JsonPieces.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// The blanks JSON allows between tokens; no others (a form feed is an error).
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAllBlank(QByteArrayView text)
{
    for (const char c : text) {
        if (!isBlank(c))
            return false;
    }
    return true;
}

} // namespace

std::optional<QList<QByteArrayView>> JsonPieces::split(QByteArrayView text, char open)
{
    const char close = open == '[' ? ']' : '}';
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && isBlank(text[i]))
        ++i;
    if (i == size || text[i] != open)
        return std::nullopt;
    ++i;

    QList<QByteArrayView> pieces;
    qsizetype start = i;
    qsizetype depth = 0; // brackets open inside the current piece
    for (;; ++i) {
        if (i == size)
            return std::nullopt;
        const char c = text[i];
        // Brackets and commas inside quotes must not count. A backslash takes the next character
        // with it, so an escaped quote does not end the text.
        if (c == '"') {
            for (++i; i < size && text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    ++i;
            }
            // A backslash as the last character moves i one past size, hence >= and not ==.
            if (i >= size)
                return std::nullopt;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ']' || c == '}' || (c == ',' && depth == 0)) {
            // In "[1,[2,3]]" the first comma cuts off "1", the second is at depth 1 and stays
            // inside, and the last bracket cuts off "[2,3]".
            const QByteArrayView piece = text.sliced(start, i - start);
            const bool end = c != ',';
            if (end && c != close)
                return std::nullopt;
            // Only "[ ]" or "{ }" may end in a blank piece; parsing rejects any other.
            if (!(end && pieces.isEmpty() && isAllBlank(piece)))
                pieces.append(piece);
            if (end)
                break;
            start = i + 1;
        }
    }
    for (++i; i < size; ++i) {
        if (!isBlank(text[i]))
            return std::nullopt;
    }
    return pieces;
}

std::optional<QJsonValue> JsonPieces::Reader::element(QByteArrayView piece)
{
    // Shrinking to 0 keeps the allocated memory for the next piece.
    m_buffer.resize(0);
    m_buffer.append('[').append(piece).append(']');
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(m_buffer, &error);
    // The size test refuses a blank piece, which parses as an empty array, and one like "1,2",
    // which gives two values.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

std::optional<std::pair<QString, QJsonValue>> JsonPieces::Reader::member(QByteArrayView piece)
{
    m_buffer.resize(0);
    m_buffer.append('{').append(piece).append('}');
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(m_buffer, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A blank piece parses as an empty object and is refused here.
    if (object.size() != 1)
        return std::nullopt;
    return std::pair<QString, QJsonValue>(object.begin().key(), object.begin().value());
}
