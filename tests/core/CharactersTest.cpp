/*
 * Checks how untrusted-looking text is reduced to plain text and how long text is cut without
 * splitting what a reader sees as one character. Every test walks a table of cases and prints the
 * case's label when it fails. The cutting tests measure in different units: leading() and
 * shortened() take a number of characters but also bound the UTF-16 code units, while
 * leadingBytes() takes a number of UTF-8 bytes.
 */
#include "core/Characters.h"

#include <gtest/gtest.h>

namespace {

using Characters::LineBreaks;

// Format characters are dropped unless they hold an emoji together, so U+200B goes while U+200D
// and the tag characters stay.
TEST(Characters, PlainTextCanNeitherReorderNorHideWhatIsAroundIt)
{
    const QString family = QStringLiteral("👩‍👩‍👧");             // joined by U+200D
    const QString scotland = QStringLiteral("🏴󠁧󠁢󠁳󠁣󠁴󠁿"); // tag characters
    // The mark limit starts over at the next letter: Z keeps four of its 100 marks and joiners,
    // and the y after it still has its accent. A tab becomes a space in both modes, whereas other
    // controls vanish.
    const struct {
        const char* what;
        QString text;
        QString kept;   // LineBreaks::kept
        QString spaced; // LineBreaks::spaced
    } cases[] = {
        {"a reversal", QStringLiteral("0.2.0 \u202Eexe.live"), QStringLiteral("0.2.0 exe.live"),
         QStringLiteral("0.2.0 exe.live")},
        {"isolates, marks and invisible ones", QStringLiteral("a\u2066b\u2069\u200Fc\u200Bd\uFEFFe\u2060f"),
         QStringLiteral("abcdef"), QStringLiteral("abcdef")},
        {"every kind of line break", QStringLiteral("a\r\nb\rc\nd\u0085e\u2028f\u2029g"),
         QStringLiteral("a\nb\nc\nd\ne\nf\ng"), QStringLiteral("a b c d e f g")},
        {"tabs and other controls", QStringLiteral("a\tb\u0000c\u0007d\u001Be\u007Ff\u009Bg"), QStringLiteral("a bcdefg"),
         QStringLiteral("a bcdefg")},
        {"markup is text", QStringLiteral("<b>R-1</b>"), QStringLiteral("<b>R-1</b>"), QStringLiteral("<b>R-1</b>")},
        {"emoji keep what joins them", family + scotland, family + scotland, family + scotland},
        {"a format character beyond the first plane", QStringLiteral("a") + QString::fromUcs4(U"\U0001D173") + QStringLiteral("b"),
         QStringLiteral("ab"), QStringLiteral("ab")},
        {"unpaired surrogates", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00),
         QStringLiteral("ab"), QStringLiteral("ab")},
        {"no more than four marks and joiners piled on one letter",
         QStringLiteral("Z") + QStringLiteral("\u0301\u200D").repeated(50) + QStringLiteral("y\u0301"),
         QStringLiteral("Z\u0301\u200D\u0301\u200Dy\u0301"), QStringLiteral("Z\u0301\u200D\u0301\u200Dy\u0301")},
        {"one joiner of a row", QStringLiteral("a") + QStringLiteral("\u200D").repeated(10'000) + QStringLiteral("b"),
         QStringLiteral("a\u200Db"), QStringLiteral("a\u200Db")},
    };
    // The two modes differ just for line breaks, where "\r\n" counts as one break and not two.
    for (const auto& c : cases) {
        EXPECT_EQ(Characters::plainText(c.text, LineBreaks::kept), c.kept) << c.what;
        EXPECT_EQ(Characters::plainText(c.text, LineBreaks::spaced), c.spaced) << c.what;
    }
}

// Two limits apply together. Three families of 8 units make 24 and are kept, but three families of
// four would make 33, so two of them, 22 units, remain.
TEST(Characters, LeadingCountsTheCodeUnitsItKeeps)
{
    const QString family = QStringLiteral("👩‍👩‍👧");                          // 8 code units
    const QString familyOfFour = QStringLiteral("👩‍👩‍👧‍👦");             // 11
    // 100 pairs of 3 units and a last emoji of 2 make 302 units. As a single character that does
    // not fit, it is left out whole, which gives an empty result if nothing stands before it.
    const QString joined = QStringLiteral("😀\u200D").repeated(100) + QStringLiteral("😀"); // one character
    const struct {
        const char* what;
        QString text;
        qsizetype count;
        QString kept;
    } cases[] = {
        {"fewer characters", QStringLiteral("ab"), 3, QStringLiteral("ab")},
        {"cut by characters", QStringLiteral("abcd"), 3, QStringLiteral("abc")},
        {"families to the last unit", family.repeated(4), 3, family.repeated(3)},
        {"a family of four takes 11", familyOfFour.repeated(3), 3, familyOfFour.repeated(2)},
        {"a character longer than all units", joined + QStringLiteral("a"), 3, QString()},
        {"the one before it stays", QStringLiteral("a") + joined, 3, QStringLiteral("a")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Characters::leading(c.text, c.count), c.kept) << c.what;
}

// The ellipsis takes one of the four places, so a cut leaves three characters: "abcde" becomes
// "abc…", while "abcd" is untouched.
TEST(Characters, ShortenedEndsInAnEllipsisOnlyWhenItCuts)
{
    const QString family = QStringLiteral("👩‍👩‍👧");
    const QString familyOfFour = QStringLiteral("👩‍👩‍👧‍👦");             // 11 code units
    // A single character this long cannot be kept whole. Here the cut falls back to three code
    // points inside it, so that something is still shown, unlike leading(), which returns nothing.
    const QString jamo(5000, QChar(0x1100));                                              // one character
    const QString joined = QStringLiteral("😀\u200D").repeated(999) + QStringLiteral("😀"); // one character
    // Four families are 32 units and stay whole. Three families of four have fewer characters but
    // 33 units, so they are cut to two.
    const struct {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        {"empty", QString(), QString()},
        {"fewer characters", QStringLiteral("abc"), QStringLiteral("abc")},
        {"as many as allowed", QStringLiteral("abcd"), QStringLiteral("abcd")},
        {"one more", QStringLiteral("abcde"), QStringLiteral("abc…")},
        {"whole characters", family.repeated(4), family.repeated(4)},
        {"whole characters, cut", family.repeated(5), family.repeated(3) + QStringLiteral("…")},
        {"5,000 characters", QString(5000, QLatin1Char('x')), QStringLiteral("xxx…")},
        {"few characters, too many code units", familyOfFour.repeated(3), familyOfFour.repeated(2) + QStringLiteral("…")},
        {"one character of 5,000 Hangul jamo", jamo, QString(3, QChar(0x1100)) + QStringLiteral("…")},
        {"one character of 1,000 joined emoji", joined, QStringLiteral("😀\u200D😀…")},
        {"a letter, then such a character", QStringLiteral("a") + joined, QStringLiteral("a😀\u200D…")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Characters::shortened(c.text, 4), c.shown) << c.what;
}

// The limit is an upper bound: the result may be shorter when the next character does not fit
// whole. With 12 bytes, "a" and one flag take 9, and the second flag would need 17.
TEST(Characters, LeadingBytesCutsOnlyBetweenWholeCharacters)
{
    const QString flag = QStringLiteral("🇮🇩");        // 8 bytes
    const QString accent = QStringLiteral("e\u0301"); // 3 bytes, one character
    const struct {
        const char* what;
        QString text;
        qsizetype bytes;
        QString kept;
    } cases[] = {
        {"fits", QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {"cut", QStringLiteral("abcd"), 3, QStringLiteral("abc")},
        {"nothing fits", QStringLiteral("abc"), 0, QString()},
        {"not inside a two-byte letter", QStringLiteral("aé"), 2, QStringLiteral("a")},
        {"not inside a flag", QStringLiteral("a") + flag + flag, 12, QStringLiteral("a") + flag},
        {"not between a letter and its accent", QStringLiteral("a") + accent, 3, QStringLiteral("a")},
        {"the accent fits too", QStringLiteral("a") + accent + QStringLiteral("b"), 4, QStringLiteral("a") + accent},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Characters::leadingBytes(c.text, c.bytes), c.kept) << c.what;

    // One byte per letter lets the cut land exactly on the limit, 65,536 bytes out of a million.
    const QString large(1'000'000, QLatin1Char('x'));
    EXPECT_EQ(Characters::leadingBytes(large, 64 * 1024).size(), 64 * 1024);
}

} // namespace
