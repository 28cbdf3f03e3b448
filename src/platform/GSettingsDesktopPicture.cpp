#include "platform/GSettingsDesktopPicture.h"

#include <QUrl>

namespace {

const QString gsettings = QStringLiteral("gsettings");

} // namespace

GSettingsDesktopPicture::Setting GSettingsDesktopPicture::gnome()
{
    return {QStringLiteral("org.gnome.desktop.background"),
            {QStringLiteral("picture-uri"), QStringLiteral("picture-uri-dark")},
            Setting::Form::fileUri};
}

GSettingsDesktopPicture::Setting GSettingsDesktopPicture::mate()
{
    return {QStringLiteral("org.mate.background"), {QStringLiteral("picture-filename")}, Setting::Form::path};
}

GSettingsDesktopPicture::Setting GSettingsDesktopPicture::cinnamon()
{
    return {QStringLiteral("org.cinnamon.desktop.background"), {QStringLiteral("picture-uri")}, Setting::Form::fileUri};
}

GSettingsDesktopPicture::GSettingsDesktopPicture(CommandRunner& runner, Setting setting)
    : m_runner(runner)
    , m_setting(std::move(setting))
{
}

bool GSettingsDesktopPicture::available(CommandRunner& runner, const Setting& setting)
{
    const CommandRunner::Result result = runner.run(gsettings, {QStringLiteral("list-keys"), setting.schema});
    return result.succeeded() && !setting.keys.isEmpty()
        && QString::fromUtf8(result.output).split(QLatin1Char('\n')).contains(setting.keys.first());
}

QString GSettingsDesktopPicture::monitor(int /*screen*/)
{
    return {}; // one picture for all screens
}

std::optional<QString> GSettingsDesktopPicture::picture(int /*screen*/)
{
    if (m_setting.keys.isEmpty())
        return std::nullopt;
    const CommandRunner::Result result =
        m_runner.run(gsettings, {QStringLiteral("get"), m_setting.schema, m_setting.keys.first()});
    if (!result.succeeded())
        return std::nullopt;
    const std::optional<QString> value = parseVariantString(QString::fromUtf8(result.output).trimmed());
    if (!value || value->isEmpty())
        return std::nullopt;
    if (m_setting.form == Setting::Form::path)
        return value->startsWith(QLatin1Char('/')) ? value : std::nullopt;
    const QUrl url(*value);
    if (!url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}

bool GSettingsDesktopPicture::setPicture(int /*screen*/, const QString& path)
{
    const QString value = variantString(m_setting.form == Setting::Form::path
                                            ? path
                                            : QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    bool ok = !m_setting.keys.isEmpty();
    for (const QString& key : m_setting.keys) {
        // Older releases may lack the other keys; the one that is read is what counts.
        const CommandRunner::Result result = m_runner.run(gsettings, {QStringLiteral("set"), m_setting.schema, key, value});
        if (key == m_setting.keys.first())
            ok = result.succeeded();
    }
    return ok;
}

QString GSettingsDesktopPicture::variantString(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

std::optional<QString> GSettingsDesktopPicture::parseVariantString(const QString& printed)
{
    if (printed.size() < 2)
        return std::nullopt;
    const QChar quote = printed.front();
    if ((quote != QLatin1Char('\'') && quote != QLatin1Char('"')) || printed.back() != quote)
        return std::nullopt;
    QString text;
    for (qsizetype i = 1; i < printed.size() - 1; ++i) {
        QChar c = printed.at(i);
        if (c == QLatin1Char('\\') && i + 1 < printed.size() - 1)
            c = printed.at(++i);
        text.append(c);
    }
    return text;
}
