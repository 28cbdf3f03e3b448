/*
 * Maps a screen to its xfconf properties, then reads or writes them by running xfconf-query
 * through the command runner. monitor(), picture() and setPicture() all go through monitorOf(),
 * which lists the channel afresh each time, so no listing is kept between calls. Reading asks for
 * the first matching property only, while writing goes to every one.
 */
#include "platform/XfceDesktopPicture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

namespace {

const QString xfconfQuery = QStringLiteral("xfconf-query");
const QString channel = QStringLiteral("xfce4-desktop");

QStringList qtScreenNames()
{
    QStringList names;
    // Without a QGuiApplication there are no screens to ask; the list stays empty and monitorOf()
    // can then match by number only.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* screen : QGuiApplication::screens())
            names.append(screen->name());
    }
    return names;
}

QStringList lastImageProperties(const QByteArray& listing)
{
    QStringList found;
    for (const QString& line : QString::fromUtf8(listing).split(QLatin1Char('\n'))) {
        const QString property = line.trimmed();
        if (property.startsWith(QLatin1String("/backdrop/")) && property.endsWith(QLatin1String("/last-image")))
            found.append(property);
    }
    return found;
}

} // namespace

XfceDesktopPicture::XfceDesktopPicture(CommandRunner& runner, ScreenNames screenNames)
    : m_runner(runner)
    , m_screenNames(screenNames ? std::move(screenNames) : ScreenNames(qtScreenNames))
{
}

bool XfceDesktopPicture::available(CommandRunner& runner)
{
    const CommandRunner::Result result = runner.run(xfconfQuery, {QStringLiteral("-c"), channel, QStringLiteral("-l")});
    return result.succeeded() && !lastImageProperties(result.output).isEmpty();
}

QStringList XfceDesktopPicture::properties()
{
    const CommandRunner::Result result = m_runner.run(xfconfQuery, {QStringLiteral("-c"), channel, QStringLiteral("-l")});
    if (!result.succeeded())
        return {};
    return lastImageProperties(result.output);
}

// Tries the output name first, then the number: screen 1 named "HDMI-1" looks for
// "/monitorHDMI-1/" and, if no property has it, for "/monitor1/".
XfceDesktopPicture::Monitor XfceDesktopPicture::monitorOf(int screen)
{
    const QStringList all = properties();
    const QStringList names = m_screenNames();
    QStringList monitors;
    if (screen >= 0 && screen < names.size() && !names.at(screen).isEmpty())
        monitors.append(QStringLiteral("monitor") + names.at(screen));
    monitors.append(QStringLiteral("monitor") + QString::number(screen));
    for (const QString& monitor : monitors) {
        // The slashes on both sides keep "monitor1" from matching "monitor10".
        const QString segment = QLatin1Char('/') + monitor + QLatin1Char('/');
        QStringList matching;
        for (const QString& property : all) {
            if (property.contains(segment))
                matching.append(property);
        }
        if (!matching.isEmpty())
            return Monitor{monitor, matching};
    }
    return Monitor{QString(), all};
}

QString XfceDesktopPicture::monitor(int screen)
{
    return monitorOf(screen).name;
}

std::optional<QString> XfceDesktopPicture::picture(int screen)
{
    const QStringList candidates = monitorOf(screen).properties;
    if (candidates.isEmpty())
        return std::nullopt;
    const CommandRunner::Result result =
        m_runner.run(xfconfQuery, {QStringLiteral("-c"), channel, QStringLiteral("-p"), candidates.first()});
    if (!result.succeeded())
        return std::nullopt;
    QString path = QString::fromUtf8(result.output);
    // Takes off just the newline that ends the output; trimming would also cut spaces that belong
    // to the file name.
    if (path.endsWith(QLatin1Char('\n')))
        path.chop(1);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool XfceDesktopPicture::setPicture(int screen, const QString& path)
{
    // Absolute, so the value can never be read as an option of the tool.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QStringList targets = monitorOf(screen).properties;
    // A screen without properties counts as a failure, since nothing would be written.
    bool ok = !targets.isEmpty();
    for (const QString& property : targets) {
        const CommandRunner::Result result = m_runner.run(
            xfconfQuery, {QStringLiteral("-c"), channel, QStringLiteral("-p"), property, QStringLiteral("-s"), absolute});
        // The command runs before this test, so one failed property does not keep the remaining
        // ones from being set.
        ok = ok && result.succeeded();
    }
    return ok;
}
