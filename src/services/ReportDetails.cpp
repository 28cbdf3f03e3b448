/*
 * Turns gathered facts into the fixed five-line text of a report, and reads the two files that
 * feed it: the diagnostic log and the computer's model. Both files go through StoredFile::read
 * with a size limit, and a read that yields no bytes gives an empty string instead of an error.
 */
#include "services/ReportDetails.h"

#include "core/Characters.h"
#include "platform/StoredFile.h"

#include <QStringDecoder>

#include <variant>

namespace {

// The log is rewritten from empty once it passes 100,000 bytes; a file many times larger is
// not one the program wrote.
constexpr qint64 maxLogBytes = 16 * 1024 * 1024;
constexpr qint64 maxModelBytes = 4096;

// The caller chooses the word for off, so that lost window control stands out as "OFF" while
// snapping is a plain "off".
QString onOff(bool on, const QString& off)
{
    return on ? QStringLiteral("on") : off;
}

} // namespace

QString ReportDetails::text(const Facts& facts)
{
    QStringList screens;
    for (const QSizeF& size : facts.screens)
        screens.append(QStringLiteral("%1×%2").arg(qint64(size.width())).arg(qint64(size.height())));
    // What is not known is left out, with the dot that would stand beside it.
    QStringList computer;
    if (!facts.model.isEmpty())
        computer.append(facts.model);
    if (!screens.isEmpty())
        computer.append(screens.join(QStringLiteral(", ")));
    // The space after "Computer:" comes only with content. Without a model, one 1920.5 by 1080
    // screen gives "Computer: 1920×1080"; with nothing known the line ends at the colon, so there
    // are still five lines.
    const QStringList lines{
        QStringLiteral("Computer:") + (computer.isEmpty() ? QString() : u' ' + computer.join(QStringLiteral(" · "))),
        QStringLiteral("Window control: ") + onOff(facts.trusted, QStringLiteral("OFF")),
        QStringLiteral("Shortcut keys: ") + facts.modifier.glyphs() + QStringLiteral(" · snap ")
            + onOff(facts.snapEnabled, QStringLiteral("off")),
        QStringLiteral("Modes: ") + QString::number(facts.modeCount),
        QStringLiteral("Language: ") + (facts.languages.isEmpty() ? QStringLiteral("?") : facts.languages.first()),
    };
    return lines.join(QLatin1Char('\n'));
}

QString ReportDetails::logTail(const QString& path)
{
    const auto read = StoredFile::read(path, maxLogBytes);
    const QByteArray* bytes = std::get_if<QByteArray>(&read);
    if (!bytes)
        return {};
    QStringDecoder decoder(QStringConverter::Utf8);
    // The decoder records bad input while it converts, so hasError() has a meaning only after this
    // line.
    const QString text = decoder(*bytes);
    if (decoder.hasError())
        return {};

    return Characters::trailing(text, logTailLength);
}

QString ReportDetails::machineModel(const QString& path)
{
    const auto read = StoredFile::read(path, maxModelBytes);
    const QByteArray* bytes = std::get_if<QByteArray>(&read);
    // Unlike in the log, invalid UTF-8 is replaced here and does not empty the result.
    return bytes ? QString::fromUtf8(*bytes).trimmed() : QString();
}
