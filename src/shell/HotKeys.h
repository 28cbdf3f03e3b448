#pragma once

#include "core/ShortcutModifier.h"
#include "platform/HotKeyGrabber.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class DiagnosticLog;
class Preferences;

// The program's system-wide keyboard shortcuts. They all share the user's modifier set and
// differ by one key: the digits 1 to 9 (identifiers 1 to 9) switch modes, S (100) saves, Z (101)
// undoes, M (102) opens the quick switcher and, while snapping is on, the arrow keys and C, D, F,
// G snap the focused window (the identifiers of the snap actions, 200 to 206). This class only
// registers, receives and forwards: what an identifier does is up to onPress. Registrations,
// the handler's installation, every press and the keys a keyboard change takes or gives back go
// to the diagnostic log. Main thread only.
class HotKeys final : public QObject {
public:
    // The key symbols of the digit keys 1 to 9, in digit order.
    static constexpr std::array<quint32, 9> digitKeys = {
        HotKeyGrabber::KeySymbol::digit(1),
        HotKeyGrabber::KeySymbol::digit(2),
        HotKeyGrabber::KeySymbol::digit(3),
        HotKeyGrabber::KeySymbol::digit(4),
        HotKeyGrabber::KeySymbol::digit(5),
        HotKeyGrabber::KeySymbol::digit(6),
        HotKeyGrabber::KeySymbol::digit(7),
        HotKeyGrabber::KeySymbol::digit(8),
        HotKeyGrabber::KeySymbol::digit(9),
    };

    HotKeys(HotKeyGrabber& grabber, DiagnosticLog& log, Preferences& preferences);

    // The program's hot keys (the application object's).
    static HotKeys& shared();

    // Called with the pressed hot key's identifier, always in a later turn of the main event
    // loop than the press's own handling. Nothing happens on a press while it is unset.
    std::function<void(int)> onPress;

    // Replaces every registration: removes the old ones, then registers the 12 keys (19 with
    // `snap`) under the modifier set in force now. A key that cannot be registered is listed in
    // failures(); the others still work.
    void registerKeys(bool snap);

    // One entry per registration attempt of the last registerKeys(), in attempt order; empty
    // where the attempt failed.
    const QList<std::optional<quint64>>& refs() const { return m_refs; }
    // "<identifier>:<status>" for each failed attempt of the last registerKeys().
    const QStringList& failures() const { return m_failures; }
    // The identifiers whose key does not work: their registration failed in the last
    // registerKeys(), for whatever reason, or a keyboard change since took their key and none
    // gave it back.
    QSet<int> failedIds() const;
    // Whether some of these keys are refused because another program holds them (the window
    // manager, as a rule: it grabs its own bindings on every desktop).
    bool keysTaken() const;

    // The hot key of an identifier as shown, under `modifier`: "⌃⌥1", "⌃⌥S", "⌃⌥←"; empty for
    // an identifier that has no key.
    static QString keys(int identifier, ShortcutModifier modifier);

    // The grabber's modifier keys for a modifier set.
    static HotKeyGrabber::Modifiers modifiers(ShortcutModifier modifier);
    // The key symbol of a snap action's hot key.
    static quint32 snapKey(int snapIdentifier);

private:
    void installHandlerOnce();
    void unregisterAll();
    void add(quint32 keySymbol, int identifier);
    void handlePress(int identifier);
    void handleChanges(const QList<HotKeyGrabber::Change>& changes);

    HotKeyGrabber& m_grabber;
    DiagnosticLog& m_log;
    Preferences& m_preferences;
    QList<std::optional<quint64>> m_refs;
    bool m_handlerInstalled = false;
    QStringList m_failures;
    QList<QPair<int, int>> m_failed; // identifier, status; of the keys that do not work now
};
