#pragma once

#include <QString>
#include <QStringList>

// Text counted in user-perceived characters (extended grapheme clusters): a flag, an emoji with
// a skin tone or a joined family counts as one and is never cut apart.
namespace Characters {

// Every character of `text`, in order.
QStringList split(const QString& text);
// UTF-16 code units a text cut to n characters may take: n × unitsPerCharacter. A family of
// three joined people takes 8; only a character piled up from joiners or tags by the hundred
// takes more.
inline constexpr qsizetype unitsPerCharacter = 8;
// Combining marks and joiners (U+200D) in a row on one letter that plainText() keeps. No script
// needs more than a few; marks stacked by the thousand smear over the lines around them.
inline constexpr int maxMarks = 4;

// The first `count` characters of `text` (all of it when it has fewer), within
// count × unitsPerCharacter UTF-16 code units: what does not fit goes with the character it is
// part of.
QString leading(const QString& text, qsizetype count);
// `text` when it has at most `count` characters within count × unitsPerCharacter UTF-16 code
// units; otherwise its first count − 1 (by leading()) and "…". A character too long for the
// units of count − 1 is cut between its code points, each then counted as a character, so that
// what is shown keeps within both bounds.
QString shortened(const QString& text, qsizetype count);
// The last `count` characters of `text` (all of it when it has fewer).
QString trailing(const QString& text, qsizetype count);
// The first characters of `text` whose UTF-8 form takes at most `bytes` bytes (all of it when
// it fits).
QString leadingBytes(const QString& text, qsizetype bytes);

// Whether `c` is an invisible format character (Unicode category Cf) other than the ones emoji
// are built with, the zero width joiner and the tag characters of subdivision flags. The
// bidirectional overrides and isolates are among them.
bool isInvisibleFormat(char32_t c);

// What becomes of line breaks (line feed, carriage return and the pair of both, U+0085,
// U+2028, U+2029) in plainText().
enum class LineBreaks {
    kept,   // each one a line feed
    spaced, // each one a space: the text is one line
};
// Text from outside (a server's answer, an imported file) as it may be shown and stored: a tab
// becomes a space, line breaks as `breaks` says, and every other control character and every
// invisible format character is removed, so it can neither reorder nor hide what is shown
// around it. Unpaired surrogates are removed too. No letter keeps more than maxMarks combining
// marks and joiners in a row, and a joiner right after another goes: one joins all there is.
QString plainText(const QString& text, LineBreaks breaks);

// Text from outside as one line of at most `count` characters: plainText() with line breaks as
// spaces, cut by leading().
QString line(const QString& text, qsizetype count);

} // namespace Characters
