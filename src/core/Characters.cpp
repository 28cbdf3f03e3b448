#include "core/Characters.h"

#include <QTextBoundaryFinder>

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
