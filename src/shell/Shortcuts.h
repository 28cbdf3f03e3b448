#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class Desktop;

// The other window tools whose own hot keys may clash with ours.
class Shortcuts {
public:
    Shortcuts() = delete;

    // Application identity (macOS-style, resolved through AppAliases) → display name;
    // 12 entries, built at first use. Two identities share the name "Divvy".
    static const QMap<QString, QString>& knownWindowManagers();

    // The display names of the known window tools running now, without duplicates and in
    // plain character order (not the locale's). Empty in the screenshot run
    // (QUORVANT_SNAPSHOT_DIR set, whatever its value).
    static QStringList conflictingApps(Desktop& desktop);
};
