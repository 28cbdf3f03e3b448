/*
 * Reads and writes the picture by running the gsettings tool once for each key. A read unquotes
 * the printed value and turns it into a path; a write goes the other way, from path to stored form
 * to quoted text. The setting given at construction chooses the schema, the keys and whether
 * values are URIs or plain paths. An empty path means no picture in both directions, while a
 * missing value means the answer is unknown, so the two must stay distinct.
 */
#include "platform/GSettingsDesktopPicture.h"

#include <QUrl>

namespace {

const QString gsettings = QStringLiteral("gsettings");

} // namespace

GSettingsDesktopPicture::Setting GSettingsDesktopPicture::gnome()
{
    return {QStringLiteral("org.gnome.desktop.background"), QStringLiteral("picture-uri"),
            QStringLiteral("picture-uri-dark"), Setting::Form::fileUri};
}

GSettingsDesktopPicture::Setting GSettingsDesktopPicture::mate()
{
    return {QStringLiteral("org.mate.background"), QStringLiteral("picture-filename"), {}, Setting::Form::path};
}

GSettingsDesktopPicture::Setting GSettingsDesktopPicture::cinnamon()
{
    return {QStringLiteral("org.cinnamon.desktop.background"), QStringLiteral("picture-uri"), {}, Setting::Form::fileUri};
}

GSettingsDesktopPicture::GSettingsDesktopPicture(CommandRunner& runner, Setting setting)
    : m_runner(runner)
    , m_setting(std::move(setting))
{
}

bool GSettingsDesktopPicture::available(CommandRunner& runner, const Setting& setting)
{
    // Whole lines are compared, so a schema that lists only "picture-uri-dark" does not pass for
    // one with "picture-uri".
    const CommandRunner::Result result = runner.run(gsettings, {QStringLiteral("list-keys"), setting.schema});
    return result.succeeded() && !setting.key.isEmpty()
        && QString::fromUtf8(result.output).split(QLatin1Char('\n')).contains(setting.key);
}

QString GSettingsDesktopPicture::monitor(int /*screen*/)
{
    return {}; // one picture for all screens
}

std::optional<QString> GSettingsDesktopPicture::picture(int /*screen*/)
{
    return read(m_setting.key);
}

bool GSettingsDesktopPicture::setPicture(int /*screen*/, const QString& path)
{
    const bool ok = write(m_setting.key, path);
    if (!m_setting.darkKey.isEmpty())
        write(m_setting.darkKey, path);
    return ok;
}

std::optional<QString> GSettingsDesktopPicture::darkPicture()
{
    if (m_setting.darkKey.isEmpty())
        return std::nullopt;
    return read(m_setting.darkKey);
}

bool GSettingsDesktopPicture::setDarkPicture(const QString& path)
{
    // Without a dark key this is false before any command runs.
    return !m_setting.darkKey.isEmpty() && write(m_setting.darkKey, path);
}

std::optional<QString> GSettingsDesktopPicture::read(const QString& key)
{
    const CommandRunner::Result result = m_runner.run(gsettings, {QStringLiteral("get"), m_setting.schema, key});
    if (!result.succeeded())
        return std::nullopt;
    const std::optional<QString> value = parseVariantString(QString::fromUtf8(result.output).trimmed());
    if (!value)
        return std::nullopt;
    if (value->isEmpty())
        return QString(); // no picture
    // A value that is not an absolute path counts as unknown rather than as no picture.
    if (m_setting.form == Setting::Form::path)
        return value->startsWith(QLatin1Char('/')) ? value : std::nullopt;
    const QUrl url(*value);
    // A URI of another scheme, such as http, has no local path to report.
    if (!url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}

bool GSettingsDesktopPicture::write(const QString& key, const QString& path)
{
    const QString value = path.isEmpty() || m_setting.form == Setting::Form::path
                            ? path
                            : QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    return m_runner.run(gsettings, {QStringLiteral("set"), m_setting.schema, key, variantString(value)}).succeeded();
}

QString GSettingsDesktopPicture::variantString(const QString& text)
{
    QString quoted = text;
    // Backslashes go first. In the other order, the one added before a quote would itself be
    // doubled, and the quote would end the string early. As it is, it's becomes 'it\'s'.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::optional<QString> GSettingsDesktopPicture::parseVariantString(const QString& printed)
{
    // A single quote character would otherwise pass as both the opening and the closing one.
    if (printed.size() < 2)
        return std::nullopt;
    // GVariant prints a string in double quotes when it contains a single quote, so either kind is
    // accepted as long as both ends match.
    const QChar quote = printed.front();
    if ((quote != QLatin1Char('\'') && quote != QLatin1Char('"')) || printed.back() != quote)
        return std::nullopt;
    QString text;
    for (qsizetype i = 1; i < printed.size() - 1; ++i) {
        QChar c = printed.at(i);
        // Drops the backslash and keeps the character after it, so \' gives '. The bound keeps the
        // closing quote from being taken as an escaped character.
        if (c == QLatin1Char('\\') && i + 1 < printed.size() - 1)
            c = printed.at(++i);
        text.append(c);
    }
    return text;
}
