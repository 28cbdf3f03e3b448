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
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype taken = 0;
    while (taken < count && finder.toNextBoundary() != -1)
        ++taken;
    return taken < count ? text : text.left(finder.position());
}

QString Characters::trailing(const QString& text, qsizetype count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    for (qsizetype taken = 0; taken < count; ++taken) {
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
    while (cut > 0 && (uchar(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    // Whole code points that fit, then back to the start of the character they end in.
    const qsizetype units = QString::fromUtf8(utf8.first(cut)).size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(units);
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
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            if (!isInvisibleFormat(QChar::surrogateToUcs4(unit, text.at(i + 1))))
                plain.append(text.mid(i, 2));
            ++i;
            continue;
        }
        if (unit == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            plain.append(lineBreak);
        } else if (unit == QLatin1Char('\n') || unit == QChar(0x85) || unit == QChar::LineSeparator
                   || unit == QChar::ParagraphSeparator) {
            plain.append(lineBreak);
        } else if (unit == QLatin1Char('\t')) {
            plain.append(QLatin1Char(' '));
        } else if (!unit.isSurrogate() && unit.category() != QChar::Other_Control && !isInvisibleFormat(unit.unicode())) {
            plain.append(unit);
        }
    }
    return plain;
}

QString Characters::withMarksCapped(const QString& text, int most)
{
    QString kept;
    kept.reserve(text.size());
    int marks = 0;
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isMark(c))
            marks = 0;
        else if (++marks > most)
            continue;
        kept.append(QString::fromUcs4(&c, 1));
    }
    return kept;
}
