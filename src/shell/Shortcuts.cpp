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

QStringList Shortcuts::conflictingApps(Desktop& desktop, const HotKeys& hotKeys)
{
    // The screenshot run must never show a clash, whatever runs on the machine.
    if (qEnvironmentVariableIsSet("QUORVANT_SNAPSHOT_DIR"))
        return {};

    QStringList names;
    const QMap<QString, QString>& known = knownWindowManagers();
    for (const RunningApp& app : desktop.runningApps()) {
        if (app.bundleID().isEmpty())
            continue;
        for (auto entry = known.constBegin(); entry != known.constEnd(); ++entry) {
            if (AppAliases::matches(entry.key(), app.bundleID()))
                names.append(entry.value());
        }
    }
    // QString's operator< compares UTF-16 code units: plain character order.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    if (hotKeys.keysTaken()) {
        const QString windowManager =
            desktop.windowManagerName().value_or(QString()).trimmed();
        const QString taker = windowManager.isEmpty() ? localized(QStringLiteral("Another application")) : windowManager;
        names.removeAll(taker);
        names.prepend(taker);
    }
    return names;
}
