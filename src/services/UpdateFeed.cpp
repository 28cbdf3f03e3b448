/*
 * Turns the bytes of a feed answer into a release to offer or a fixed reason for refusing it, and
 * compares dotted version numbers. parse() checks the version first, then the address, and stops
 * at the first failure; the notes are read last and cannot cause a refusal. Nothing is remembered
 * between calls, so the functions can be used in any order.
 */
#include "services/UpdateFeed.h"

#include "core/Characters.h"
#include "services/ServiceAddresses.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

qint64 versionNumber(const QString& piece)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(piece).hasMatch())
        return 0;
    bool ok = false;
    const qint64 number = piece.toLongLong(&ok);
    // toLongLong() reports an overflow through `ok`: 9223372036854775808, one past the largest
    // value, gives 0.
    return ok ? number : 0;
}

QList<qint64> versionNumbers(const QString& version)
{
    QList<qint64> numbers;
    // Dropping empty pieces makes "1..2" read as 1, 2, the same as "1.2". An empty version gives
    // an empty list, which compares like "0".
    for (const QString& piece : version.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        numbers.append(versionNumber(piece));
    return numbers;
}

QMap<QString, QString> notesByLanguage(const QJsonValue& value)
{
    if (!value.isObject())
        return {};
    QMap<QString, QString> notes;
    const QJsonObject object = value.toObject();
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        // One entry that is not a text discards the notes already collected too, so no partial set
        // is returned.
        if (!entry.value().isString())
            return {};
        notes.insert(entry.key(), entry.value().toString());
    }
    return notes;
}

} // namespace

QString UpdateFeed::versionOf(const std::optional<Bundle>& bundle)
{
    // A bundle that states no version falls back to the built-in one, just like a missing bundle.
    const QString version = bundle ? bundle->version() : QString();
    return version.isEmpty() ? QStringLiteral(QUORVANT_VERSION) : version;
}

bool UpdateFeed::isNewer(const QString& candidate, const QString& reference)
{
    const QList<qint64> mine = versionNumbers(candidate);
    const QList<qint64> theirs = versionNumbers(reference);
    // Numbers are compared, not text: "1.10" against "1.9" is equal at 1, then 10 > 9 gives true.
    // The shorter list is padded with 0, so "1.2" against "1.2.0" runs to the end and gives false.
    const qsizetype positions = std::max(mine.size(), theirs.size());
    for (qsizetype i = 0; i < positions; ++i) {
        const qint64 a = mine.value(i, 0);
        const qint64 b = theirs.value(i, 0);
        if (a != b)
            return a > b;
    }
    return false;
}

std::optional<QUrl> UpdateFeed::downloadAddress(const QUrl& url, const QUrl& feed)
{
    QUrl address = url;
    if (address.host() != feed.host()) {
        address.setScheme(feed.scheme());
        address.setHost(feed.host());
        // port() is -1 when the feed names none, which clears a port the archive address brought
        // along.
        address.setPort(feed.port());
        // Going back to the original address restores its foreign host, so the host test below
        // refuses it.
        if (!address.isValid())
            address = url;
    }
    if (address.host() != feed.host())
        return std::nullopt;
    if (!ServiceAddresses::isUsable(address))
        return std::nullopt;
    return address;
}

QString UpdateFeed::language(const QStringList& preferredLanguages)
{
    return !preferredLanguages.isEmpty() && preferredLanguages.first().startsWith(QLatin1String("id"))
             ? QStringLiteral("id")
             : QStringLiteral("en");
}

std::optional<QString> UpdateFeed::shownVersion(const QString& version)
{
    const QString shown = Characters::plainText(version, Characters::LineBreaks::spaced).trimmed();
    // leading() returning a shorter text means something had to be cut. Trimming came first, so
    // surrounding spaces do not count towards the limit.
    if (Characters::leading(shown, maxVersionLength).size() != shown.size())
        return std::nullopt;
    return shown;
}

UpdateFeed::Answer UpdateFeed::parse(const QByteArray& body, const QUrl& feed, const QString& language)
{
    auto refused = [](const QString& reason) { return Answer{std::nullopt, reason}; };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refused(QStringLiteral("the answer is not a JSON object"));
    const QJsonObject answer = document.object();
    const QJsonValue version = answer.value(QLatin1String("version"));
    const QJsonValue url = answer.value(QLatin1String("url"));
    // A missing key reads as an undefined value, so it is refused here like one of the wrong type.
    if (!version.isString())
        return refused(QStringLiteral("\"version\" is not a text"));
    const std::optional<QString> shown = shownVersion(version.toString());
    if (!shown)
        return refused(QStringLiteral("\"version\" is longer than %1 characters").arg(maxVersionLength));
    if (!url.isString())
        return refused(QStringLiteral("\"url\" is not a text"));
    // QUrl's default mode would repair some malformed addresses; strict mode makes them invalid
    // instead.
    const QUrl named(url.toString(), QUrl::StrictMode);
    if (!named.isValid())
        return refused(QStringLiteral("\"url\" is not an address"));
    const std::optional<QUrl> address = downloadAddress(named, feed);
    if (!address)
        return refused(QStringLiteral("\"url\" is not an archive address this feed may name"));

    const QMap<QString, QString> notes = notesByLanguage(answer.value(QLatin1String("notes")));
    // An empty text in the wanted language is kept; only a missing entry falls back to English.
    const QString text = notes.contains(language) ? notes.value(language) : notes.value(QStringLiteral("en"));
    const QString shownNotes =
        Characters::leadingBytes(Characters::plainText(text, Characters::LineBreaks::kept), maxNotesBytes);
    return {UpdateRelease{*shown, *address, shownNotes}, {}};
}
