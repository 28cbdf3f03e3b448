#pragma once

#include "modes/Mode.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class ShortcutsFolder;

// A mode's extras besides its windows: its open items (web links and file or folder paths)
// and the shortcut it runs. Judges and labels items for the mode editor and the import, lists
// the user's shortcuts, and carries both out when a mode is switched on. Main thread.
class ModeExtras {
public:
    // Opens a URL with the user's default handler; returns whether it was handed over.
    using Opener = std::function<bool(const QUrl&)>;

    // `opener` empty: QDesktopServices::openUrl.
    explicit ModeExtras(ShortcutsFolder& shortcuts, Opener opener = {});

    // The form of an item the user typed, or nothing when it is no usable item:
    // a web link as typed (trimmed), an existing absolute path (a leading "~" expanded), or a
    // bare host name with a path made a secure link.
    static std::optional<QString> normalized(const QString& text);
    // The form of an item that came in a transfer file, or nothing when it may not be kept:
    // an http or https link (trimmed) without user info whose host is not this machine, or the
    // absolute path of an existing regular file or folder in the user's home folder (as written
    // and with its links followed), below no hidden folder, that is neither a hidden file, a
    // program (any execute bit) nor a desktop entry. Unlike normalized(), nothing is completed:
    // another machine's relative text names nothing here.
    static std::optional<QString> importedItem(const QString& text);
    // Whether the link's host is this machine: "localhost" and the other loopback names,
    // 127.0.0.0/8, 0.0.0.0/8 ("this host"), and these also written as IPv6 (::, ::1,
    // ::ffff:127.0.0.1, ...).
    static bool isThisMachine(const QUrl& url);
    // The text as an http or https link with a host; nothing otherwise.
    static std::optional<QUrl> webURL(const QString& text);
    // The item's short label: a link without "https://", else the file or folder name.
    static QString title(const QString& item);

    // The user's shortcut names, sorted; `done` is called once on the main thread.
    void shortcutNames(std::function<void(const QStringList&)> done);
    // Starts the shortcut and does not wait; a refused name or a failed start is ignored.
    void runShortcut(const QString& name);
    // Opens the mode's links and existing files in order, then runs its shortcut.
    void run(const Mode& mode);

private:
    ShortcutsFolder& m_shortcuts;
    Opener m_opener;
};
