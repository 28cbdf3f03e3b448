#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class Desktop;
class HotKeys;

// The other programs whose own hot keys clash, or may clash, with ours.
class Shortcuts {
public:
    Shortcuts() = delete;

    // Application identity (macOS-style, resolved through AppAliases) → display name;
    // 12 entries, built at first use. Two identities share the name "Divvy".
    static const QMap<QString, QString>& knownWindowManagers();

    // The display names of the programs that take or may take our hot keys. First, when the
    // desktop refused some of `hotKeys` because another program holds them, the window manager
    // (its own name; "Another application" when it gives none): it grabs its bindings on every
    // desktop, and there is no asking X who holds a key. Then the known window tools running
    // now, without duplicates and in plain character order (not the locale's). Empty in the
    // screenshot run (QUORVANT_SNAPSHOT_DIR set, whatever its value).
    static QStringList conflictingApps(Desktop& desktop, const HotKeys& hotKeys);
};
