/*
 * Works out which programs compete for the hot keys and words the advice shown about it. Two
 * sources feed the answers: the desktop's running apps, matched against a fixed table of window
 * tools, and the refusal reported by the hot keys, which is put down to the window manager. The
 * window manager's own name for itself is cut down to a short one before it is shown or compared.
 * Apart from the constant table nothing is kept between calls, so each answer reflects the desktop
 * at that moment.
 */
#include "shell/Shortcuts.h"

#include "core/Localized.h"
#include "platform/AppAliases.h"
#include "platform/Desktop.h"
#include "shell/HotKeys.h"

#include <algorithm>

const QMap<QString, QString>& Shortcuts::knownWindowManagers()
{
    static const QMap<QString, QString> table = {
        {QStringLiteral("com.onemenu.OneMenu"), QStringLiteral("OneMenu")},
        {QStringLiteral("com.knollsoft.Rectangle"), QStringLiteral("Rectangle")},
        {QStringLiteral("com.knollsoft.Hookshot"), QStringLiteral("Hookshot")},
        {QStringLiteral("com.crowdcafe.windowmagnet"), QStringLiteral("Magnet")},
        {QStringLiteral("com.manytricks.Moom"), QStringLiteral("Moom")},
        {QStringLiteral("com.hegenberg.BetterSnapTool"), QStringLiteral("BetterSnapTool")},
        {QStringLiteral("com.divisiblebyzero.Spectacle"), QStringLiteral("Spectacle")},
        {QStringLiteral("com.mizage.Divvy"), QStringLiteral("Divvy")},
        {QStringLiteral("com.mizage.direct.Divvy"), QStringLiteral("Divvy")},
        {QStringLiteral("com.koekeishiya.yabai"), QStringLiteral("yabai")},
        {QStringLiteral("com.amethyst.Amethyst"), QStringLiteral("Amethyst")},
        {QStringLiteral("com.lwouis.alt-tab-macos"), QStringLiteral("AltTab")},
    };
    return table;
}

namespace {

// Whether the screenshot run asks: it must never show a clash, whatever runs on the machine.
bool quiet()
{
    return qEnvironmentVariableIsSet("QUORVANT_SNAPSHOT_DIR");
}

} // namespace

QStringList Shortcuts::runningTools(Desktop& desktop)
{
    if (quiet())
        return {};
    QStringList names;
    const QMap<QString, QString>& known = knownWindowManagers();
    for (const RunningApp& app : desktop.runningApps()) {
        if (app.bundleID().isEmpty())
            continue;
        // The whole table is walked because AppAliases decides what matches, so a plain lookup by
        // key would not do. The loop does not stop at a hit: one app may add several names, and
        // repeats are removed below.
        for (auto entry = known.constBegin(); entry != known.constEnd(); ++entry) {
            if (AppAliases::matches(entry.key(), app.bundleID()))
                names.append(entry.value());
        }
    }
    // QString's operator< compares UTF-16 code units: plain character order.
    std::sort(names.begin(), names.end());
    // std::unique drops only neighbouring repeats, so the sort has to come first.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

QStringList Shortcuts::conflictingApps(Desktop& desktop, const HotKeys& hotKeys)
{
    QStringList names = runningTools(desktop);
    // The quiet check is needed again here: an empty list from runningTools() would not keep the
    // window manager from being put in front.
    if (!quiet() && hotKeys.keysTaken()) {
        const QString windowManager = shortName(desktop.windowManagerName().value_or(QString()));
        const QString taker = windowManager.isEmpty() ? localized(QStringLiteral("Another application")) : windowManager;
        // A window manager that is also in the list moves to the front instead of appearing twice.
        // The comparison is exact, case included.
        names.removeAll(taker);
        names.prepend(taker);
    }
    return names;
}

std::optional<QString> Shortcuts::windowManagerAdvice(Desktop& desktop, const HotKeys& hotKeys,
                                                      ShortcutModifier modifier)
{
    if (quiet())
        return std::nullopt;
    const QString name = shortName(desktop.windowManagerName().value_or(QString()));
    // A refusal takes precedence, so the IceWM hint below is reached only when no key was refused.
    if (hotKeys.keysTaken()) {
        if (name.isEmpty())
            return localized(QStringLiteral(
                "Your window manager holds some of these shortcuts for itself. Pick other keys under “Shortcut keys” "
                "above."));
        return localized(
            QStringLiteral("%@ holds some of these shortcuts for itself. Pick other keys under “Shortcut keys” above."),
            name);
    }
    // IceWM grabs Super alone for its menu, so a press with Super never reaches another program
    // although the desktop refuses none of our keys.
    if (modifier == ShortcutModifier::ctrlOptCmd && name.compare(QStringLiteral("IceWM"), Qt::CaseInsensitive) == 0)
        return localized(QStringLiteral(
            "IceWM keeps the Super key for its menu, so no shortcut with Super reaches Quorvant. To free it, set "
            "Win95Keys=0 in ~/.icewm/preferences and restart IceWM, or pick other keys under “Shortcut keys” above."));
    return std::nullopt;
}

QString Shortcuts::shortName(const QString& windowManagerName)
{
    // Skipping empty parts trims the name and guarantees that front() below has a character to
    // read.
    const QStringList words = windowManagerName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    qsizetype named = 0;
    while (named < words.size() && !words[named].front().isDigit() && words[named].front() != QLatin1Char('('))
        ++named;
    // A window manager that grew out of another gives the elder's name first and its own in
    // brackets: "Metacity (Marco)" is marco, "Mutter (Muffin)" muffin.
    const QString rest = words.sliced(named).join(QLatin1Char(' '));
    // Exactly one pair of brackets must span the whole rest. "IceWM 3.3.1 (Linux/x86_64)" leaves
    // "3.3.1 (Linux/x86_64)", which starts with a digit, so the result is "IceWM".
    if (rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')')) && rest.count(QLatin1Char('(')) == 1
        && rest.count(QLatin1Char(')')) == 1) {
        // The inner text holds no brackets, so the recursion ends after one level. For "Foo (2.1)"
        // it yields an empty name, and "Foo" is returned below.
        const QString running = shortName(rest.sliced(1, rest.size() - 2));
        if (!running.isEmpty())
            return running;
    }
    // Empty when the first word starts with a digit or the input is blank; callers treat that as
    // no name given.
    return words.first(named).join(QLatin1Char(' '));
}
