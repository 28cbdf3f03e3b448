/*
 * Finds the configured list text and turns it into addresses that may be fetched from. parse()
 * splits the text and passes each piece to address(), which tests the spelling first and then
 * applies isUsable(), the rule that also serves callers holding a parsed address. Unusable pieces
 * are dropped silently, so a list can come out empty.
 */
#include "services/ServiceAddresses.h"

#include "platform/Bundle.h"

#include <QRegularExpression>

namespace {

const QLatin1String secureScheme("https://");
const QLatin1String plainScheme("http://");

// The authority as written, so that even an empty "user@" is seen.
QString writtenAuthority(const QString& piece)
{
    const qsizetype start = piece.indexOf(QLatin1String("://")) + 3;
    static const QRegularExpression end(QStringLiteral("[/?#]"));
    return piece.mid(start).section(end, 0, 0);
}

std::optional<QUrl> address(const QString& piece)
{
    if (!piece.startsWith(secureScheme) && !piece.startsWith(plainScheme))
        return std::nullopt;
    const QUrl url(piece, QUrl::StrictMode);
    if (!url.isValid() || writtenAuthority(piece).contains(QLatin1Char('@')) || !ServiceAddresses::isUsable(url))
        return std::nullopt;
    return url;
}

} // namespace

QString ServiceAddresses::configured(const QProcessEnvironment& environment, const QString& variable,
                                     const std::optional<Bundle>& bundle, const QString& bundleKey)
{
    if (environment.contains(variable))
        return environment.value(variable);
    return bundle ? bundle->text(bundleKey) : QString();
}

QList<QUrl> ServiceAddresses::parse(const QString& text)
{
    // A line feed right after a carriage return is no separator: the pair is one line break,
    // which keeps the addresses around it one piece.
    static const QRegularExpression separators(QStringLiteral(" |(?<!\\r)\\n"));
    QList<QUrl> addresses;
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        if (const std::optional<QUrl> url = address(piece))
            addresses.append(*url);
    }
    return addresses;
}

bool ServiceAddresses::isLoopbackHost(const QString& host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("::1") || host == QLatin1String("localhost");
}

bool ServiceAddresses::isUsable(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    return url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && isLoopbackHost(url.host()));
}
