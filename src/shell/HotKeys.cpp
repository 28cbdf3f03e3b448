/*
 * Registers the program's global shortcuts with the grabber, passes presses on to onPress and
 * keeps track of the keys that don't work. registerKeys() starts afresh each time: it installs the
 * press handler if needed, drops the old registrations and adds each key under the modifier set in
 * the preferences. Failures are kept twice: m_failures records the last registration, while
 * m_failed also follows later keyboard changes through handleChanges() and feeds failedIds() and
 * keysTaken(). Presses arrive in handlePress(), which queues the call to onPress.
 */
#include "shell/HotKeys.h"

#include "core/DiagnosticLog.h"
#include "modes/SnapAction.h"
#include "platform/Preferences.h"
#include "shell/HotKeyId.h"

#include <QMetaObject>

#include <algorithm>

HotKeys::HotKeys(HotKeyGrabber& grabber, DiagnosticLog& log, Preferences& preferences)
    : m_grabber(grabber)
    , m_log(log)
    , m_preferences(preferences)
{
    m_grabber.installChangeHandler([this](const QList<HotKeyGrabber::Change>& changes) { handleChanges(changes); });
}

HotKeyGrabber::Modifiers HotKeys::modifiers(ShortcutModifier modifier)
{
    switch (modifier.value()) {
    case ShortcutModifier::ctrlOpt:
        return HotKeyGrabber::control | HotKeyGrabber::alt;
    case ShortcutModifier::ctrlOptCmd:
        return HotKeyGrabber::control | HotKeyGrabber::alt | HotKeyGrabber::super;
    case ShortcutModifier::ctrlOptShift:
        return HotKeyGrabber::control | HotKeyGrabber::alt | HotKeyGrabber::shift;
    }
    // A value outside the three cases gets the same control and alt pair as ctrlOpt, so the mask
    // is never empty.
    return HotKeyGrabber::control | HotKeyGrabber::alt;
}

// Must stay in step with the text of SnapAction::keys(): keys() shows that text to the user, while
// the key that is really registered comes from this table. An identifier without a snap key gives
// 0.
quint32 HotKeys::snapKey(int snapIdentifier)
{
    using Key = HotKeyGrabber::KeySymbol;
    switch (snapIdentifier) {
    case SnapAction::leftHalf:
        return Key::left;
    case SnapAction::rightHalf:
        return Key::right;
    case SnapAction::maximize:
        return Key::up;
    case SnapAction::center:
        return Key::letter('c');
    case SnapAction::leftThird:
        return Key::letter('d');
    case SnapAction::middleThird:
        return Key::letter('f');
    case SnapAction::rightThird:
        return Key::letter('g');
    default:
        return 0;
    }
}

// Snap actions supply their own text; the other identifiers are the modifier glyphs plus one
// character. With ctrlOpt, 3 gives "⌃⌥3" and 100 gives "⌃⌥S", while 50 gives an empty string.
QString HotKeys::keys(int identifier, ShortcutModifier modifier)
{
    if (const std::optional<SnapAction> action = SnapAction::fromRawValue(identifier))
        return action->keys(modifier);
    if (identifier >= raw(HotKeyId::firstMode) && identifier <= raw(HotKeyId::lastMode))
        return modifier.glyphs() + QString::number(identifier);
    switch (identifier) {
    case raw(HotKeyId::save):
        return modifier.glyphs() + QLatin1Char('S');
    case raw(HotKeyId::undo):
        return modifier.glyphs() + QLatin1Char('Z');
    case raw(HotKeyId::quickSwitcher):
        return modifier.glyphs() + QLatin1Char('M');
    default:
        return {};
    }
}

QSet<int> HotKeys::failedIds() const
{
    QSet<int> ids;
    for (const auto& [identifier, status] : m_failed)
        ids.insert(identifier);
    return ids;
}

bool HotKeys::keysTaken() const
{
    return std::any_of(m_failed.begin(), m_failed.end(),
                       [](const QPair<int, int>& failure) { return failure.second == HotKeyGrabber::taken; });
}

namespace {

// Why a key does not work, for the log.
QString failureReason(int status)
{
    switch (status) {
    case HotKeyGrabber::taken:
        return QStringLiteral("another program holds it");
    case HotKeyGrabber::noKeyCode:
        return QStringLiteral("no key makes it");
    case HotKeyGrabber::noDisplay:
        return QStringLiteral("no display");
    default:
        return QStringLiteral("error %1").arg(status);
    }
}

// A key that does not work, for the log: "⌃⌥S (another program holds it)".
QString notWorking(int identifier, int status, ShortcutModifier modifier)
{
    return HotKeys::keys(identifier, modifier) + QStringLiteral(" (") + failureReason(status) + QLatin1Char(')');
}

} // namespace

void HotKeys::registerKeys(bool snap)
{
    installHandlerOnce();
    unregisterAll();
    m_failures.clear();
    m_failed.clear();

    // Index 0 holds the digit 1, so i + 1 is both the digit and the mode's identifier: index 8
    // registers the key 9 for the ninth mode.
    for (int i = 0; i < int(digitKeys.size()); ++i)
        add(digitKeys[size_t(i)], i + 1);
    add(HotKeyGrabber::KeySymbol::letter('s'), raw(HotKeyId::save));
    add(HotKeyGrabber::KeySymbol::letter('z'), raw(HotKeyId::undo));
    add(HotKeyGrabber::KeySymbol::letter('m'), raw(HotKeyId::quickSwitcher));
    if (snap) {
        for (const SnapAction action : SnapAction::all())
            add(snapKey(action.rawValue()), action.rawValue());
    }

    const ShortcutModifier modifier = ShortcutModifier::current(m_preferences);
    if (!m_failed.isEmpty()) {
        QStringList refused;
        for (const auto& [identifier, status] : std::as_const(m_failed))
            refused.append(notWorking(identifier, status, modifier));
        m_log.append(QStringLiteral("keys that do not work: ") + refused.join(QStringLiteral(", ")));
    }

    QStringList quoted;
    for (const QString& failure : std::as_const(m_failures))
        quoted.append(QLatin1Char('"') + failure + QLatin1Char('"'));
    // The count is filled in first; the other three values go in together through one arg() call,
    // so a percent sign inside one of them is not taken for a place marker.
    m_log.append(QStringLiteral("registered %1 hotkeys with %2, snap=%3, failed ids: [%4]")
                     .arg(m_refs.size())
                     .arg(modifier.glyphs(),
                          snap ? QStringLiteral("true") : QStringLiteral("false"),
                          quoted.join(QStringLiteral(", "))));
}

// A key counts as working only with both an ok status and a handle. A failure doesn't stop the
// others: a failing status of 2 for save puts "100:2" in m_failures, the pair (100, 2) in m_failed
// and an empty entry in m_refs, which so keeps one entry per attempt.
void HotKeys::add(quint32 keySymbol, int identifier)
{
    const HotKeyGrabber::Modifiers mask = modifiers(ShortcutModifier::current(m_preferences));
    const HotKeyGrabber::Registration registration = m_grabber.registerHotKey(identifier, keySymbol, mask);
    if (registration.status != HotKeyGrabber::ok || !registration.handle) {
        m_failures.append(QString::number(identifier) + QLatin1Char(':') + QString::number(registration.status));
        m_failed.append({identifier, registration.status});
    }
    m_refs.append(registration.status == HotKeyGrabber::ok ? registration.handle : std::nullopt);
}

void HotKeys::unregisterAll()
{
    m_grabber.unregisterAll();
    m_refs.clear();
}

void HotKeys::handleChanges(const QList<HotKeyGrabber::Change>& changes)
{
    const ShortcutModifier modifier = ShortcutModifier::current(m_preferences);
    QStringList lost;
    QStringList back;
    for (const HotKeyGrabber::Change& change : changes) {
        // The old entry goes first whatever the new status is, so a key that fails again is listed
        // once, with its latest status. m_failures and m_refs stay as the last registration left
        // them.
        m_failed.removeIf([&](const QPair<int, int>& failure) { return failure.first == change.identifier; });
        if (change.status == HotKeyGrabber::ok) {
            back.append(keys(change.identifier, modifier));
        } else {
            m_failed.append({change.identifier, change.status});
            lost.append(notWorking(change.identifier, change.status, modifier));
        }
    }
    if (!lost.isEmpty())
        m_log.append(QStringLiteral("keys that do not work after a keyboard change: ") + lost.join(QStringLiteral(", ")));
    if (!back.isEmpty())
        m_log.append(QStringLiteral("keys that work again after a keyboard change: ") + back.join(QStringLiteral(", ")));
}

void HotKeys::installHandlerOnce()
{
    if (m_handlerInstalled)
        return;
    const int status = m_grabber.installPressHandler([this](int identifier) { handlePress(identifier); });
    // Set only on ok, so a failed installation is tried again at the next registerKeys().
    m_handlerInstalled = status == HotKeyGrabber::ok;
    m_log.append(QStringLiteral("event handler installed: status %1").arg(status));
}

void HotKeys::handlePress(int identifier)
{
    m_log.append(QStringLiteral("pressed id %1").arg(identifier));
    // The press is handled in a later turn of the main loop, never inside the grabber's own
    // event handling.
    QMetaObject::invokeMethod(
        this,
        [this, identifier] {
            // Read when the queued call runs, so a handler set after the press still receives it.
            // The queued call is dropped if this object is destroyed first.
            if (onPress)
                onPress(identifier);
        },
        Qt::QueuedConnection);
}
