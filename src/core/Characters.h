#pragma once

#include <QString>
#include <QStringList>

// Text counted in user-perceived characters (extended grapheme clusters): a flag, an emoji with
// a skin tone or a joined family counts as one and is never cut apart.
namespace Characters {

// Every character of `text`, in order.
QStringList split(const QString& text);
// The first `count` characters of `text` (all of it when it has fewer).
QString leading(const QString& text, qsizetype count);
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
// Text from outside (a server's answer) as it may be shown: a tab becomes a space, line breaks
// as `breaks` says, and every other control character and every invisible format character
// is removed, so it can neither reorder nor hide what is shown around it. Unpaired surrogates
// are removed too.
QString plainText(const QString& text, LineBreaks breaks);

// `text` with at most `most` combining marks in a row: each further mark stacked on the same
// letter is dropped. Marks drawn on one letter by the thousand smear over the lines around it;
// no script needs more than a few.
QString withMarksCapped(const QString& text, int most);

} // namespace Characters
