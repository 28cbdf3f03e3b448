/*
 * Reads and sets the desktop picture by running gsettings and converting between local paths, file
 * URIs and quoted GVariant strings. Reading undoes the quoting and then the URI; setting applies
 * them in the opposite order. The screen number is ignored throughout.
 */
#include "platform/GnomeDesktopPicture.h"

#include <QUrl>

namespace {

const QString gsettings = QStringLiteral("gsettings");
const QString schema = QStringLiteral("org.gnome.desktop.background");

} // namespace

GnomeDesktopPicture::GnomeDesktopPicture(CommandRunner& runner)
    : m_runner(runner) {}

bool GnomeDesktopPicture::available(CommandRunner& runner)
{
    const CommandRunner::Result result = runner.run(gsettings, {QStringLiteral("list-keys"), schema});
    // Whole lines are compared, so picture-uri-dark alone does not count as picture-uri.
    return result.succeeded() && QString::fromUtf8(result.output).split(QLatin1Char('\n')).contains(QStringLiteral("picture-uri"));
}

QString GnomeDesktopPicture::monitor(int /*screen*/)
{
    return {}; // one picture for all screens
}

std::optional<QString> GnomeDesktopPicture::picture(int /*screen*/)
{
    const CommandRunner::Result result = m_runner.run(gsettings, {QStringLiteral("get"), schema, QStringLiteral("picture-uri")});
    if (!result.succeeded())
        return std::nullopt;
    // Trimming drops the newline gsettings prints, which would otherwise stand where the parser
    // expects the closing quote.
    const std::optional<QString> uri = parseVariantString(QString::fromUtf8(result.output).trimmed());
    if (!uri)
        return std::nullopt;
    const QUrl url(*uri);
    if (!url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}

bool GnomeDesktopPicture::setPicture(int /*screen*/, const QString& path)
{
    const QString uri = variantString(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    bool ok = true;
    for (const QString& key : {QStringLiteral("picture-uri"), QStringLiteral("picture-uri-dark")}) {
        // Older releases have no dark key; the light one is what counts.
        const CommandRunner::Result result = m_runner.run(gsettings, {QStringLiteral("set"), schema, key, uri});
        if (key == QLatin1String("picture-uri"))
            ok = result.succeeded();
    }
    return ok;
}

QString GnomeDesktopPicture::variantString(const QString& text)
{
    QString quoted = text;
    // Backslashes go first; done second, this would double the ones added before quotes. The text
    // it's becomes 'it\'s'.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::optional<QString> GnomeDesktopPicture::parseVariantString(const QString& printed)
{
    if (printed.size() < 2)
        return std::nullopt;
    // The opening quote may be either kind, but the closing one must match it.
    const QChar quote = printed.front();
    if ((quote != QLatin1Char('\'') && quote != QLatin1Char('"')) || printed.back() != quote)
        return std::nullopt;
    QString text;
    for (qsizetype i = 1; i < printed.size() - 1; ++i) {
        QChar c = printed.at(i);
        // A backslash is dropped and the character after it kept, so \' yields a plain quote. The
        // bound keeps the closing quote from being taken as an escaped character.
        if (c == QLatin1Char('\\') && i + 1 < printed.size() - 1)
            c = printed.at(++i);
        text.append(c);
    }
    return text;
}
