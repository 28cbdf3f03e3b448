/*
 * Checks splitting a JSON array or object into its top-level pieces of raw text, and reading such
 * a piece on its own. Splitting follows brackets and strings; whether a piece is valid JSON is for
 * the Reader to find out. Its answers have to agree with Qt's parser on the whole text, which the
 * helpers ask directly.
 */
#include "modes/JsonPieces.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <gtest/gtest.h>

namespace {

// A refused text and an empty container both give an empty list here, so a test that needs the
// difference looks at the optional itself.
QList<QByteArray> texts(const std::optional<QList<QByteArrayView>>& pieces)
{
    QList<QByteArray> result;
    for (const QByteArrayView piece : pieces.value_or(QList<QByteArrayView>()))
        result.append(piece.toByteArray());
    return result;
}

bool parses(const QByteArray& text)
{
    QJsonParseError error{};
    QJsonDocument::fromJson(text, &error);
    return error.error == QJsonParseError::NoError;
}

// `depth` arrays, one inside the other.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

TEST(JsonPieces, SplitsAtTheTopLevelOnlyWhateverTheTextsHold)
{
    // Whitespace around a piece stays in it, as in the blank after -1.5e3. Brackets and commas
    // inside strings do not count, even after an escaped quote.
    const QByteArray array = R"( [ {"a":"],[{\"","b":[1,{"c":"}"}]} , "\\" ,"x\"y",[[]],-1.5e3 ]
)";
    EXPECT_EQ(texts(JsonPieces::split(array, '[')),
              (QList<QByteArray>{R"( {"a":"],[{\"","b":[1,{"c":"}"}]} )", R"( "\\" )", R"("x\"y")", "[[]]", "-1.5e3 "}));

    const QByteArray object = R"({"k,}":{"x":[1,2]},"":"{" , "\"q":null})";
    EXPECT_EQ(texts(JsonPieces::split(object, '{')),
              (QList<QByteArray>{R"("k,}":{"x":[1,2]})", R"("":"{" )", R"( "\"q":null)"}));

    for (const QByteArray& empty : {QByteArray("[]"), QByteArray(" [ \r\n\t] \n")}) {
        const std::optional<QList<QByteArrayView>> pieces = JsonPieces::split(empty, '[');
        ASSERT_TRUE(pieces) << empty.toStdString();
        EXPECT_TRUE(pieces->isEmpty());
    }
}

TEST(JsonPieces, RefusesTextsThatAreNotOneContainerOfThatKind)
{
    // In the entry that ends with an escaped quote and a bracket the string never closes, so the
    // bracket belongs to the string and the array has no end.
    const QByteArray refused[] = {
        "",
        "  ",
        "{}",
        "[1]]",
        "[1] x",
        "[1}",
        "[1,\"]",
        "[1,\"a\\\"]",
        "[[1]",
        "\xef\xbb\xbf[1]", // byte order mark
        "\f[1]",
        "[1]\f",
    };
    for (const QByteArray& text : refused) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(JsonPieces::split(text, '['));
    }
}

TEST(JsonPieces, APieceReadsOnlyWhenItIsExactlyOneValidValueOrMember)
{
    JsonPieces::Reader reader;
    EXPECT_EQ(reader.element(R"( {"a":[1,"]"]} )"), QJsonValue(QJsonObject{{QStringLiteral("a"), QJsonArray{1, QStringLiteral("]")}}}));
    EXPECT_EQ(reader.element("\"\\u00e9\""), QJsonValue(QStringLiteral("\u00e9")));
    // A form feed is not JSON whitespace, and a name with a value is a member, not an element.
    for (const QByteArray& bad : {QByteArray(""), QByteArray(" "), QByteArray("1 2"), QByteArray("1]"), QByteArray("\f1"),
                                  QByteArray("[1"), QByteArray("\"a\":1"), QByteArray("NaN")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(reader.element(bad));
    }

    const std::optional<std::pair<QString, QJsonValue>> member = reader.member(R"( "d\"1" : {"x":2} )");
    ASSERT_TRUE(member);
    EXPECT_EQ(member->first, QStringLiteral("d\"1"));
    EXPECT_EQ(member->second, QJsonValue(QJsonObject{{QStringLiteral("x"), 2}}));
    for (const QByteArray& bad : {QByteArray(""), QByteArray("1"), QByteArray("\"a\""), QByteArray("\"a\":"),
                                  QByteArray("\"a\":1 \"b\":2")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(reader.member(bad));
    }
}

// Read whole, an element sits one level deeper than on its own; read as a piece it must meet
// the depth limit exactly where the whole text meets it.
TEST(JsonPieces, APieceMeetsTheDepthLimitOfTheWholeText)
{
    // The limit is measured, so the test holds for whatever limit the Qt in use has. The bound
    // only stops the search where there is none.
    int deepest = 1;
    while (deepest < 100000 && parses(nested(deepest + 1)))
        ++deepest;
    ASSERT_LT(deepest, 100000) << "the JSON reader has no depth limit";

    JsonPieces::Reader reader;
    // With deepest - 1 the whole text has deepest levels and parses. With deepest it has one too
    // many, though the piece alone would parse, so the reader must refuse it. The split succeeds
    // both times.
    for (const int depth : {deepest - 1, deepest}) {
        SCOPED_TRACE(depth);
        const QByteArray whole = "[1," + nested(depth) + "]";
        const std::optional<QList<QByteArrayView>> pieces = JsonPieces::split(whole, '[');
        ASSERT_TRUE(pieces);
        ASSERT_EQ(pieces->size(), 2);
        EXPECT_EQ(reader.element(pieces->at(1)).has_value(), parses(whole));
        EXPECT_EQ(reader.member("\"k\":" + nested(depth)).has_value(), parses("{\"k\":" + nested(depth) + "}"));
    }
    EXPECT_TRUE(parses("[1," + nested(deepest - 1) + "]"));
    EXPECT_FALSE(parses("[1," + nested(deepest) + "]"));
}
