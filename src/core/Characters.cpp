/*
 * Cuts and cleans text without breaking what a reader sees as one character. The cutting functions
 * walk grapheme boundaries with a QTextBoundaryFinder and turn the position reached into a
 * substring, so counts are in characters while positions are in UTF-16 units. plainText() instead
 * goes unit by unit, pairing surrogates itself, and line() cleans with it before leading() cuts.
 * Nothing is shared between calls.
 */
#include "core/Characters.h"

#include <QTextBoundaryFinder>

#include <algorithm>

QStringList Characters::split(const QString& text)
{
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            characters.append(text.mid(start, end - start));
        start = end;
    }
    return characters;
}

QString Characters::leading(const QString& text, qsizetype count)
{
    const qsizetype units = count * unitsPerCharacter;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // With count 1 the limit is 8 units: a first character of 9 is left out whole and the
        // result is empty.
        if (next == -1 || next > units)
            break;
        end = next;
    }
    return text.left(end);
}

QString Characters::shortened(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    // Stops at count + 1 characters, enough to know the text is too long without walking all of
    // it.
    while (characters <= count && finder.toNextBoundary() != -1)
        ++characters;
    if (characters <= count && text.size() <= count * unitsPerCharacter)
        return text;
    const qsizetype kept = std::max<qsizetype>(count - 1, 0);
    QString shown = leading(text, kept);
    // A character that alone takes more units than the count − 1 may (parts joined by the
    // thousand) would leave out everything after the characters before it: it is cut between its
    // code points, each counted as a character; it has more of them than are taken, none taking
    // over two units.
    finder.setPosition(shown.size());
    // For count 3 the limit is 16 units: "a" followed by a 16-unit character gives "a…", but a
    // 17-unit one is cut after its first code point.
    if (finder.toNextBoundary() - shown.size() > kept * unitsPerCharacter) {
        qsizetype end = shown.size();
        for (qsizetype left = kept - split(shown).size(); left > 0; --left) {
            const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
            end += pair ? 2 : 1;
        }
        shown = text.left(end);
    }
    return shown + QChar(0x2026);
}

QString Characters::trailing(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    for (qsizetype taken = 0; taken < count; ++taken) {
        // Reaching the start, or -1 for an empty text, means there are no more than `count`
        // characters.
        if (finder.toPreviousBoundary() <= 0)
            return text;
    }
    return text.mid(finder.position());
}

QString Characters::leadingBytes(const QString& text, qsizetype bytes)
{
    // A UTF-16 unit takes at most 3 bytes in UTF-8 (a surrogate pair 4 for two units).
    if (text.size() <= bytes / 3)
        return text;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= bytes)
        return text;
    qsizetype cut = std::max<qsizetype>(bytes, 0);
    // utf8[cut] is the first byte left out; a continuation byte there means the cut splits a code
    // point. "aé" in 2 bytes steps back from 2 to 1 and gives "a".
    while (cut > 0 && (uchar(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    // Whole code points that fit, then back to the start of the character they end in.
    const qsizetype units = QString::fromUtf8(utf8.first(cut)).size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(units);
    // An "e" with a separate combining accent, cut to 1 byte, lands between the two and goes back
    // to 0: no bare "e" is left.
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    return text.left(std::max<qsizetype>(finder.position(), 0));
}

bool Characters::isInvisibleFormat(char32_t c)
{
    if (QChar::category(c) != QChar::Other_Format)
        return false;
    return c != 0x200D && (c < 0xE0020 || c > 0xE007F);
}

QString Characters::plainText(const QString& text, LineBreaks breaks)
{
    const QChar lineBreak = breaks == LineBreaks::kept ? QLatin1Char('\n') : QLatin1Char(' ');
    constexpr char32_t joiner = 0x200D;
    QString plain;
    plain.reserve(text.size());
    int piled = 0;       // marks and joiners kept on the last letter
    bool joined = false; // the last character kept is a joiner
    // Only a kept character that is neither mark nor joiner restarts the count. A removed one
    // never gets here, so marks on both sides of it share one allowance.
    auto keep = [&](QStringView kept, char32_t c) {
        plain.append(kept);
        joined = c == joiner;
        if (c != joiner && !QChar::isMark(c))
            piled = 0;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(unit, text.at(i + 1));
            if (!isInvisibleFormat(c) && (!QChar::isMark(c) || piled++ < maxMarks))
                keep(QStringView(text).mid(i, 2), c);
            ++i;
            continue;
        }
        if (unit == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            keep(QStringView(&lineBreak, 1), lineBreak.unicode());
        } else if (unit == QLatin1Char('\n') || unit == QChar(0x85) || unit == QChar::LineSeparator
                   || unit == QChar::ParagraphSeparator) {
            keep(QStringView(&lineBreak, 1), lineBreak.unicode());
        } else if (unit == QLatin1Char('\t')) {
            // Tab and the line breaks are handled before the last branch, which would drop a tab
            // or line feed as a control character.
            keep(u" ", ' ');
        } else if (unit.unicode() == joiner) {
            // Joiners and marks share the limit: after three marks and a joiner, a further mark is
            // dropped.
            if (!joined && piled++ < maxMarks)
                keep(QStringView(&unit, 1), joiner);
        } else if (unit.isMark()) {
            if (piled++ < maxMarks)
                keep(QStringView(&unit, 1), unit.unicode());
        } else if (!unit.isSurrogate() && unit.category() != QChar::Other_Control && !isInvisibleFormat(unit.unicode())) {
            keep(QStringView(&unit, 1), unit.unicode());
        }
    }
    return plain;
}

QString Characters::line(const QString& text, qsizetype count)
{
    // Cleaning first keeps removed characters from using up the count: U+202E before "abc" with
    // count 2 gives "ab".
    return leading(plainText(text, LineBreaks::spaced), count);
}
