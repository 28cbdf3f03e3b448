#include "core/Localized.h"

#include <QCoreApplication>
#include <QMap>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// A text with placeholders, parsed once. The placeholders understood are "%d", "%ld",
// "%lld" (a whole number), "%@" (a text), their positional forms "%1$d" … "%9$@" (so a
// translation may reorder its values) and "%%" (a percent sign). Anything else after a
// "%" is ordinary text: a translation is never handed to a C formatting function, so a
// stray "%s" or "%n" in it can do no harm.
class TextFormat {
public:
    enum class Kind {
        number,
        text
    };

    explicit TextFormat(const QString& text) { parse(text); }

    // Which value each placeholder takes and as what. Two formats that agree here take
    // the same values the same way, whatever their order in the text.
    const QMap<int, Kind>& signature() const { return m_signature; }
    // False when positional and sequential placeholders are mixed, or one value is taken
    // both as a number and as a text.
    bool isConsistent() const { return m_consistent; }

    QString filled(const QList<TextValue>& values) const
    {
        QString result;
        for (const Piece& piece : m_pieces) {
            if (piece.argument < 0) {
                result += piece.text;
                continue;
            }
            // A value that is missing or of a type the placeholder cannot show leaves the
            // placeholder as written, so the fault is visible instead of filled with junk.
            if (piece.argument >= values.size()) {
                result += piece.text;
                continue;
            }
            const TextValue& value = values.at(piece.argument);
            if (const qint64* number = std::get_if<qint64>(&value)) {
                result += formatNumber(*number);
            } else if (piece.kind == Kind::text) {
                result += std::get<QString>(value);
            } else {
                result += piece.text;
            }
        }
        return result;
    }

private:
    struct Piece {
        QString text;      // literal text, or the placeholder as written
        int argument = -1; // the value's position; -1 for literal text
        Kind kind = Kind::text;
    };

    // Whole numbers are shown as the platform's "%d" shows them with the user's locale:
    // ASCII digits, a leading "-" when negative, no group separators.
    static QString formatNumber(qint64 number) { return QString::number(number); }

    static bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

    void appendLiteral(const QString& text)
    {
        if (!m_pieces.isEmpty() && m_pieces.last().argument < 0)
            m_pieces.last().text += text;
        else
            m_pieces.append(Piece{text});
    }

    // Reads a placeholder that starts with the "%" at `start`; returns its length, or 0
    // when the text there is not one of the placeholders understood.
    static qsizetype readPlaceholder(const QString& text, qsizetype start, int* position, Kind* kind)
    {
        qsizetype at = start + 1;
        *position = 0;
        if (at < text.size() && isDigit(text.at(at)) && text.at(at) != QLatin1Char('0')) {
            qsizetype digitsEnd = at;
            while (digitsEnd < text.size() && isDigit(text.at(digitsEnd)) && digitsEnd - at < 3)
                ++digitsEnd;
            if (digitsEnd >= text.size() || text.at(digitsEnd) != QLatin1Char('$'))
                return 0;
            *position = text.mid(at, digitsEnd - at).toInt();
            at = digitsEnd + 1;
        }
        const QStringView rest = QStringView(text).mid(at);
        if (rest.startsWith(QLatin1Char('@'))) {
            *kind = Kind::text;
            return at + 1 - start;
        }
        for (const QLatin1String spelling : {QLatin1String("d"), QLatin1String("ld"), QLatin1String("lld")}) {
            if (rest.startsWith(spelling)) {
                *kind = Kind::number;
                return at + spelling.size() - start;
            }
        }
        return 0;
    }

    void parse(const QString& text)
    {
        bool sawPositional = false;
        bool sawSequential = false;
        int nextSequential = 0;
        qsizetype literalStart = 0;
        qsizetype at = 0;
        while (at < text.size()) {
            if (text.at(at) != QLatin1Char('%')) {
                ++at;
                continue;
            }
            if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('%')) {
                appendLiteral(text.mid(literalStart, at - literalStart) + QLatin1Char('%'));
                at += 2;
                literalStart = at;
                continue;
            }
            int position = 0;
            Kind kind = Kind::text;
            const qsizetype length = readPlaceholder(text, at, &position, &kind);
            if (length == 0) {
                ++at; // not a placeholder: the "%" stays as ordinary text
                continue;
            }
            if (at > literalStart)
                appendLiteral(text.mid(literalStart, at - literalStart));
            int argument = 0;
            if (position > 0) {
                sawPositional = true;
                argument = position - 1;
            } else {
                sawSequential = true;
                argument = nextSequential++;
            }
            m_pieces.append(Piece{text.mid(at, length), argument, kind});
            const auto known = m_signature.constFind(argument);
            if (known != m_signature.constEnd() && *known != kind)
                m_consistent = false;
            m_signature.insert(argument, kind);
            at += length;
            literalStart = at;
        }
        if (literalStart < text.size())
            appendLiteral(text.mid(literalStart));
        if (sawPositional && sawSequential)
            m_consistent = false;
    }

    QList<Piece> m_pieces;
    QMap<int, Kind> m_signature;
    bool m_consistent = true;
};

// `count` picks the plural form of a table entry that has them; -1: none.
QString translated(const QString& key, int count = -1)
{
    // QCoreApplication::translate gives the key back when no table has an entry for it.
    return QCoreApplication::translate("Quorvant", key.toUtf8().constData(), nullptr, count);
}

int pluralCount(qint64 count)
{
    return static_cast<int>(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
}

QString filled(const QString& key, const QString& translation, const QList<TextValue>& values)
{
    const TextFormat keyFormat(key);
    if (translation != key) {
        const TextFormat translationFormat(translation);
        // A translation must take exactly the values the English text takes, each the
        // same way; otherwise the English text is shown rather than a wrong one.
        if (keyFormat.isConsistent() && translationFormat.isConsistent()
            && translationFormat.signature() == keyFormat.signature())
            return translationFormat.filled(values);
    }
    return keyFormat.filled(values);
}

// The text's own "⌃⌥" written as the modifier set's glyphs. Only the text itself, before any
// value is filled in: a value (a mode's name, say) is shown as it is.
QString withModifier(QString text, ShortcutModifier modifier)
{
    if (modifier != ShortcutModifier::ctrlOpt)
        text.replace(ShortcutModifier(ShortcutModifier::ctrlOpt).glyphs(), modifier.glyphs(), Qt::CaseSensitive);
    return text;
}

} // namespace

QString localizedWith(const QString& key, const QList<TextValue>& values, ShortcutModifier modifier)
{
    // A text that starts its values with a number takes the table's plural form for it
    // ("%d apps" reads "1 app"); a table entry without plural forms is the same for every number.
    const qint64* first = values.isEmpty() ? nullptr : std::get_if<qint64>(&values.first());
    const QString translation = withModifier(translated(key, first ? pluralCount(*first) : -1), modifier);
    if (values.isEmpty())
        return translation;
    // The glyphs hold no "%", so the key and its translation keep their placeholders.
    return filled(withModifier(key, modifier), translation, values);
}

QString localizedWith(const QString& key, const QList<TextValue>& values)
{
    return localizedWith(key, values, ShortcutModifier::current());
}

QString localizedCount(const QString& key, qint64 count)
{
    // Qt puts the number in place of "%n", in the translation's plural form for it or in the key.
    return withModifier(translated(key, pluralCount(count)), ShortcutModifier::current());
}
