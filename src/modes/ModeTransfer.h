#pragma once

#include "modes/Mode.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Banner;
class Dialogs;
class ModeStore;

// Moves modes between machines in a ".quorvant" transfer file: one JSON object with the format
// name, a version and every mode, pretty-printed with its keys sorted at every level.
//
// Importing only ever appends new modes (fresh ids, names made unique, no automatic switching);
// nothing already in the store is changed, and any failure leaves the store exactly as it was.
// The file comes from outside: only a regular file is opened, its size is bounded before and
// while reading, and its content is decoded strictly. Main thread.
class ModeTransfer {
public:
    // Why the last import failed. The user sees one alert for all of them.
    enum class Error {
        none,
        notRegularFile,  // missing, a folder, a device, a pipe, a socket, ...
        tooLarge,        // more than maxFileSize bytes
        unreadable,      // the file could not be opened or read
        notTransferFile, // not valid UTF-8 / JSON, or not in the transfer file's form
        noModes,         // no mode with windows among the first maxModes
    };

    // Shows the confirmation banner (already translated texts); the failure banner is shown
    // also while the user has turned the notices off.
    using Banner = std::function<void(const QString& title, const QString& subtitle)>;
    // A modal alert with one default button (already translated texts).
    using Alert = std::function<void(const QString& title, const QString& text)>;
    // Asks for the file to save to; an empty result means cancelled.
    using SaveDialog = std::function<QString(const QString& proposedFileName, const QString& message)>;
    // Asks for the file to import; an empty result means cancelled.
    using OpenDialog = std::function<QString()>;
    // Takes one line for the diagnostic log.
    using Log = std::function<void(const QString& line)>;

    static constexpr const char* formatName = "quorvant-modes";
    static constexpr qint64 formatVersion = 1;
    static constexpr qint64 maxFileSize = 4'999'999; // bytes; one more is refused
    static constexpr int maxModes = 100;             // modes looked at in one file
    // Bounds of imported texts, in user-perceived characters; each text also takes at most
    // Characters::unitsPerCharacter UTF-16 code units per character of its bound.
    static constexpr int maxNameLength = 60;
    static constexpr int maxSymbolLength = 16;
    static constexpr int maxWindowTextLength = 200; // a window's title, app name or identity
    static constexpr int maxLayoutKeyLength = 200;  // a display set's key: 16 displays of 3840x2160 fit
    // Bounds of an imported window's frame, in points: no side smaller than a window anyone
    // could use, nothing beyond any screen arrangement.
    static constexpr double minWindowSide = 20;
    static constexpr double maxCoordinate = 100'000;

    // Every function must be set.
    ModeTransfer(ModeStore& store, Banner banner, Banner failureBanner, Alert alert, SaveDialog saveDialog,
                 OpenDialog openDialog);
    // Confirms in `banner` and asks through `dialogs`; both must outlive the transfer.
    ModeTransfer(ModeStore& store, ::Banner& banner, Dialogs& dialogs);

    // Where the import tells what it dropped; unset, nothing is told.
    void setLog(Log log) { m_log = std::move(log); }

    // Whether an imported frame is kept: finite, sides from minWindowSide, within maxCoordinate.
    static bool isUsableFrame(const WindowSnapshot& window);

    // Imports the file at `path` and returns the number of modes added (at least 1); nothing,
    // and the store unchanged, on any failure, whose kind lastError() then tells. The modes
    // arrive without their automatic switching. Their names, symbols, window and application
    // texts and display-set keys arrive as one clean line each (Characters::line) within their
    // bounds; an open item, picture or shortcut name that cleaning would change is dropped.
    std::optional<int> importFile(const QString& path);
    Error lastError() const { return m_lastError; }
    // The subtitle of the banner that confirms the last import that added modes: where to find
    // them, and how many of them lost their automatic switching, when any did.
    QString importedNote() const;

    // Writes every mode into a file chosen in the save dialog, then shows the banner or the
    // alert. Does nothing at all while the store has no modes.
    void exportModes();
    // Imports a file chosen in the open dialog, then shows the alert, or the banner: the modes
    // imported, or in the failure banner that the mode list could not be saved (the modes are
    // then in memory only).
    void importModes();

    // The transfer file of these modes.
    static QByteArray encode(const QList<Mode>& modes);
    // The modes of a transfer file, decoded strictly: nothing when the bytes are not valid
    // UTF-8 JSON in the file's form, the format name is not exactly formatName or the list is
    // empty. Their texts are as the file holds them; importFile() cleans them.
    static std::optional<QList<Mode>> decode(const QByteArray& bytes, QString* error = nullptr);

private:
    std::optional<int> fail(Error error);
    void tell(const QString& line) const;

    ModeStore& m_store;
    Banner m_banner;
    Banner m_failureBanner;
    Alert m_alert;
    SaveDialog m_saveDialog;
    OpenDialog m_openDialog;
    Log m_log;
    Error m_lastError = Error::none;
    int m_lastSwitchingTurnedOff = 0;
};
