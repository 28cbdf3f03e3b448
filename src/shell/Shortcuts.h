#pragma once

#include "core/ShortcutModifier.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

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
    // (its short name; "Another application" when it gives none): it grabs its bindings on every
    // desktop, and there is no asking X who holds a key. Then runningTools(). Empty in the
    // screenshot run (QUORVANT_SNAPSHOT_DIR set, whatever its value).
    static QStringList conflictingApps(Desktop& desktop, const HotKeys& hotKeys);
    // The known window tools running now, without duplicates and in plain character order (not
    // the locale's). Empty in the screenshot run.
    static QStringList runningTools(Desktop& desktop);

    // What the General page tells about the window manager and our hot keys, translated: that
    // it holds some of them (the desktop refused them), naming it by its short name, and where
    // to pick other keys; or, under IceWM with Super among `modifier`, that no press arrives
    // although every key registered (it keeps Super for its menu) and how to free the key.
    // Nothing otherwise, and in the screenshot run.
    static std::optional<QString> windowManagerAdvice(Desktop& desktop, const HotKeys& hotKeys,
                                                      ShortcutModifier modifier);

    // The name a window manager is known by, from the name it gives itself: up to its version
    // or its first bracket ("IceWM 3.3.1 (Linux/x86_64)" is IceWM), trimmed; but where the name
    // is "A (B)", B's ("Metacity (Marco)" is Marco).
    static QString shortName(const QString& windowManagerName);
};
