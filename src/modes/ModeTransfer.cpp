#include "modes/ModeTransfer.h"

#include "core/Banner.h"
#include "core/Characters.h"
#include "core/Dialogs.h"
#include "core/Localized.h"
#include "modes/JsonFields.h"
#include "modes/ModeExtras.h"
#include "modes/ModeStore.h"
#include "platform/JsonText.h"
#include "platform/ShortcutsFolder.h"
#include "platform/StoredFile.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QUuid>

#include <cmath>

#include <variant>

namespace {

const QString fileSuffix = QStringLiteral("quorvant");

// A text that names a thing to open or run (a link, a path, a shortcut) is kept only as it is:
// cleaning it would name another thing.
bool isClean(const QString& text)
{
    return Characters::plainText(text, Characters::LineBreaks::spaced) == text;
}

// The file's `text` as one log line can show it: control and format characters written as
// "\u{...}", and cut short, so a line break or a reversal in the file cannot forge a line.
QString loggable(const QString& text)
{
    QString shown;
    for (const char32_t c : Characters::leading(text, 200).toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            shown += QStringLiteral("\\u{%1}").arg(static_cast<uint>(c), 0, 16);
        else
            shown.append(QString::fromUcs4(&c, 1));
    }
    return shown;
}

QString uniqueName(const QString& name, const QSet<QString>& taken)
{
    if (!taken.contains(name))
        return name;
    for (qint64 number = 2;; ++number) {
        const QString candidate = name + QLatin1Char(' ') + QString::number(number);
        if (!taken.contains(candidate))
            return candidate;
    }
}

// Reads a regular file of at most `limit` bytes, never blocking (see StoredFile::read).
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, ModeTransfer::Error& error)
{
    std::variant<QByteArray, StoredFile::Error> read = StoredFile::read(path, limit);
    if (QByteArray* bytes = std::get_if<QByteArray>(&read)) {
        error = ModeTransfer::Error::none;
        return std::move(*bytes);
    }
    switch (std::get<StoredFile::Error>(read).failure) {
    case StoredFile::Failure::missing:
    case StoredFile::Failure::notRegular:
        error = ModeTransfer::Error::notRegularFile;
        break;
    case StoredFile::Failure::tooLarge:
        error = ModeTransfer::Error::tooLarge;
        break;
    case StoredFile::Failure::unreadable:
        error = ModeTransfer::Error::unreadable;
        break;
    }
    return std::nullopt;
}

} // namespace

ModeTransfer::ModeTransfer(ModeStore& store, Banner banner, Banner failureBanner, Alert alert, SaveDialog saveDialog,
                           OpenDialog openDialog)
    : m_store(store)
    , m_banner(std::move(banner))
    , m_failureBanner(std::move(failureBanner))
    , m_alert(std::move(alert))
    , m_saveDialog(std::move(saveDialog))
    , m_openDialog(std::move(openDialog))
{
}

ModeTransfer::ModeTransfer(ModeStore& store, ::Banner& banner, Dialogs& dialogs)
    : ModeTransfer(
        store, [&banner](const QString& title, const QString& subtitle) { banner.show(title, subtitle); },
        [&banner](const QString& title, const QString& subtitle) { banner.showFailure(title, subtitle); },
        [&dialogs](const QString& title, const QString& text) { dialogs.alert(title, text); },
        [&dialogs](const QString& proposedFileName, const QString& message) {
            return dialogs.saveFile(proposedFileName, fileSuffix, message);
        },
        [&dialogs] { return dialogs.openFile({fileSuffix, QStringLiteral("json")}); })
{
}

QByteArray ModeTransfer::encode(const QList<Mode>& modes)
{
    // QJsonObject keeps its keys sorted, and the writer writes them in that order at every
    // level, so the file is pretty-printed with sorted keys throughout.
    QJsonObject file;
    file.insert(QLatin1StringView("format"), QLatin1StringView(formatName));
    file.insert(QLatin1StringView("version"), formatVersion);
    file.insert(QLatin1StringView("modes"), Mode::toJsonArray(modes));
    return JsonText::write(QJsonDocument(file), QJsonDocument::Indented);
}

std::optional<QList<Mode>> ModeTransfer::decode(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const QString& reason) -> std::optional<QList<Mode>> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const std::optional<QJsonDocument> document = JsonFields::document(bytes, error);
    if (!document)
        return std::nullopt;
    if (!document->isObject())
        return fail(QStringLiteral("not a JSON object"));

    JsonFields fields(document->object());
    const QString format = fields.text(QLatin1StringView("format"));
    fields.integer(QLatin1StringView("version")); // must be a whole number; any value is read
    const QJsonArray modesJson = fields.array(QLatin1StringView("modes"));
    if (!fields.ok())
        return fail(fields.error());
    QString reason;
    std::optional<QList<Mode>> modes = Mode::fromJsonArray(modesJson, &reason);
    if (!modes)
        return fail(reason);
    if (format != QLatin1StringView(formatName))
        return fail(QStringLiteral("the format is \"%1\"").arg(format));
    if (modes->isEmpty())
        return fail(QStringLiteral("the file has no modes"));
    return modes;
}

bool ModeTransfer::isUsableFrame(const WindowSnapshot& window)
{
    auto within = [](double value, double low) { return std::isfinite(value) && value >= low && value <= maxCoordinate; };
    return within(window.x, -maxCoordinate) && within(window.y, -maxCoordinate) && within(window.width, minWindowSide)
        && within(window.height, minWindowSide);
}

std::optional<int> ModeTransfer::fail(Error error)
{
    m_lastError = error;
    return std::nullopt;
}

std::optional<int> ModeTransfer::importFile(const QString& path)
{
    Error readError = Error::none;
    const std::optional<QByteArray> bytes = readRegularFile(path, maxFileSize, readError);
    if (!bytes)
        return fail(readError);
    const std::optional<QList<Mode>> fileModes = decode(*bytes);
    if (!fileModes)
        return fail(Error::notTransferFile);

    QList<Mode> modes = m_store.modes();
    QSet<QString> names;
    for (const Mode& mode : modes)
        names.insert(mode.name);

    QList<Mode> added;
    int switchingTurnedOff = 0;
    for (qsizetype i = 0; i < fileModes->size() && i < maxModes; ++i) {
        Mode mode = fileModes->at(i);
        // Texts shown as labels lose what would hide or reorder what the user reads and are cut
        // to their bounds; a window whose frame could not be placed is dropped, and so is a mode
        // left without windows.
        auto keptWindows = [this, i](const QList<WindowSnapshot>& windows) {
            QList<WindowSnapshot> kept;
            for (WindowSnapshot window : windows) {
                if (!isUsableFrame(window)) {
                    tell(QStringLiteral("import: mode %1 drops a window of %2: its frame cannot be placed")
                             .arg(QString::number(i + 1), loggable(window.bundleID)));
                    continue;
                }
                window.bundleID = Characters::line(window.bundleID, maxWindowTextLength);
                window.title = Characters::line(window.title, maxWindowTextLength);
                window.appName = Characters::line(window.appName, maxWindowTextLength);
                kept.append(std::move(window));
            }
            return kept;
        };
        mode.windows = keptWindows(mode.windows);
        if (mode.windows.isEmpty())
            continue;
        if (mode.layouts) {
            QMap<QString, QList<WindowSnapshot>> layouts;
            for (auto layout = mode.layouts->cbegin(); layout != mode.layouts->cend(); ++layout) {
                // The editor shows the key. A layout all of whose windows are dropped goes; one
                // that was empty stays; of two keys that clean alike the first stays.
                const QString key = Characters::line(layout.key(), maxLayoutKeyLength);
                if (QList<WindowSnapshot> windows = keptWindows(layout.value());
                    (!windows.isEmpty() || layout->isEmpty()) && !layouts.contains(key))
                    layouts.insert(key, std::move(windows));
            }
            mode.layouts = layouts;
        }
        if (mode.quitApps) {
            for (AppRef& app : *mode.quitApps) {
                app.bundleID = Characters::line(app.bundleID, maxWindowTextLength);
                app.name = Characters::line(app.name, maxWindowTextLength);
            }
        }
        if (mode.symbol)
            mode.symbol = Characters::line(*mode.symbol, maxSymbolLength);
        // The file's identifiers are never used: an import only ever adds.
        mode.id = QUuid::createUuid();
        QString name = Characters::line(mode.name, maxNameLength);
        if (name.trimmed().isEmpty())
            name = localized(QStringLiteral("Imported mode"));
        mode.name = uniqueName(name, names);
        names.insert(mode.name);
        // A picture is kept only when it is a file on this machine; a relative path would
        // depend on the program's working folder.
        if (mode.wallpaper && (!isClean(*mode.wallpaper) || !QFileInfo(*mode.wallpaper).isAbsolute() || !QFileInfo::exists(*mode.wallpaper)))
            mode.wallpaper.reset();
        // Open items from another machine are held to a narrower rule than typed ones: only
        // what opens as a document, never a program, a loopback service or a guessed link.
        if (mode.openItems) {
            QStringList items;
            for (const QString& item : *mode.openItems) {
                if (const std::optional<QString> kept = ModeExtras::importedItem(item); kept && isClean(*kept))
                    items.append(*kept);
                else
                    tell(QStringLiteral("import: mode %1 drops the open item \"%2\"").arg(QString::number(i + 1), loggable(item)));
            }
            mode.openItems = items;
        }
        // Only a plain file name in the Shortcuts folder may be run.
        if (mode.shortcutName && (!ShortcutsFolder::isValidName(*mode.shortcutName) || !isClean(*mode.shortcutName)))
            mode.shortcutName.reset();
        // A mode from someone else switches only when the user chooses it: switching by itself,
        // it would hide applications and open its items unasked.
        if (mode.trigger) {
            mode.trigger.reset();
            ++switchingTurnedOff;
        }
        added.append(std::move(mode));
    }
    if (added.isEmpty())
        return fail(Error::noModes);

    modes.append(added);
    m_store.setModes(modes);
    m_lastError = Error::none;
    m_lastSwitchingTurnedOff = switchingTurnedOff;
    return static_cast<int>(added.size());
}

QString ModeTransfer::importedNote() const
{
    if (m_lastSwitchingTurnedOff == 0)
        return localized(QStringLiteral("Find them in Settings → Modes."));
    return localizedCount(QStringLiteral("Automatic switching is off for %n of them. Find them in Settings → Modes."),
                          m_lastSwitchingTurnedOff);
}

void ModeTransfer::tell(const QString& line) const
{
    if (m_log)
        m_log(line);
}

void ModeTransfer::exportModes()
{
    if (m_store.modes().isEmpty())
        return;
    const QString path = m_saveDialog(localized(QStringLiteral("My Quorvant modes")) + QLatin1Char('.') + fileSuffix,
                                      localized(QStringLiteral(
                                          "Open this file in Quorvant on your other computer: Settings → Modes → Import.")));
    if (path.isEmpty())
        return;

    const QList<Mode> modes = m_store.modes();
    const QByteArray bytes = encode(modes);
    if (const std::optional<QString> failed = StoredFile::replace(path, bytes)) {
        m_alert(localized(QStringLiteral("Couldn't save the file.")), *failed);
        return;
    }
    m_banner(localized(QStringLiteral("%d modes exported"), static_cast<qint64>(modes.size())),
             QFileInfo(path).fileName());
}

void ModeTransfer::importModes()
{
    const QString path = m_openDialog();
    if (path.isEmpty())
        return;
    if (const std::optional<int> count = importFile(path)) {
        if (m_store.lastSaveFailed()) {
            const ::Banner::Text failed = ::Banner::saveFailed(m_store.filePath());
            m_failureBanner(failed.title, failed.subtitle);
        } else {
            m_banner(localized(QStringLiteral("%d modes imported"), static_cast<qint64>(*count)),
                     importedNote());
        }
    } else {
        m_alert(localized(QStringLiteral("This file can't be imported.")),
                localized(QStringLiteral("Choose a .quorvant file exported from Quorvant.")));
    }
}
