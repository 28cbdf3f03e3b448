#pragma once

// Mode lists as users save them, for the benchmarks that load, show and edit many modes.

#include "modes/Mode.h"

#include <QByteArray>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <iterator>
#include <random>

namespace SampleModes {

struct App {
    const char* bundleID;
    const char* name;
};

constexpr App apps[] = {
    {"org.gnome.Terminal", "Terminal"},
    {"firefox", "Firefox"},
    {"org.gnome.Nautilus", "Files"},
    {"code", "Visual Studio Code"},
    {"thunderbird", "Thunderbird"},
    {"org.gnome.TextEditor", "Text Editor"},
    {"slack", "Slack"},
    {"libreoffice-writer", "LibreOffice Writer"},
    {"org.gnome.Calendar", "Calendar"},
    {"spotify", "Spotify"},
    {"gimp", "GNU Image Manipulation Program"},
    {"org.keepassxc.KeePassXC", "KeePassXC"},
};
constexpr int appTotal = int(std::size(apps));

inline const QString wide = QStringLiteral("1920x1080");
inline const QString twoScreens = QStringLiteral("1920x1080+2560x1440");

inline QUuid randomId(std::mt19937_64& random)
{
    const quint64 high = random();
    const quint64 low = random();
    return QUuid(quint32(high >> 32), quint16(high >> 16), quint16((high & 0x0fff) | 0x4000),
                 uchar(((low >> 56) & 0x3f) | 0x80), uchar(low >> 48), uchar(low >> 40), uchar(low >> 32),
                 uchar(low >> 24), uchar(low >> 16), uchar(low >> 8), uchar(low));
}

// A mode as a user saves it: two to five windows of different applications, kept also as the
// layout of the display set it was saved on, and on some modes the optional parts.
inline Mode realisticMode(int n, std::mt19937_64& random)
{
    Mode mode;
    mode.id = randomId(random);
    mode.name = QStringLiteral("Mode %1").arg(n + 1);
    const int windowCount = 2 + int(random() % 4);
    const int firstApp = int(random() % appTotal);
    for (int w = 0; w < windowCount; ++w) {
        const App& app = apps[(firstApp + w) % appTotal];
        WindowSnapshot window;
        window.bundleID = QString::fromLatin1(app.bundleID);
        window.appName = QString::fromLatin1(app.name);
        window.title = QStringLiteral("Project %1 \u2014 %2").arg(n % 97).arg(window.appName);
        window.index = w % 2;
        window.setFrame(QRectF(w * 480, 32 + (w % 2) * 520, 960 - (n % 5) * 16, 520 + (n % 3) * 10.5));
        mode.windows.append(window);
    }
    mode.hideOtherApps = n % 2 == 0;
    mode.launchMissingApps = n % 3 != 0;
    mode.layouts = QMap<QString, QList<WindowSnapshot>>{{wide, mode.windows}};
    if (n % 2 == 1) {
        QList<WindowSnapshot> moved = mode.windows;
        for (WindowSnapshot& window : moved)
            window.x += 1920;
        mode.layouts->insert(twoScreens, moved);
    }
    if (n % 5 == 0)
        mode.layoutTemplate = LayoutTemplates::all().at(n / 5 % LayoutTemplates::all().size());
    if (n % 4 == 0)
        mode.trigger = ModeTrigger{ModeTrigger::Kind::schedule, std::nullopt, 8 * 60 + n % 120,
                                   ModeTrigger::Days::weekdays};
    else if (n % 4 == 1)
        mode.trigger = ModeTrigger{ModeTrigger::Kind::appOpened, mode.windows.first().bundleID, std::nullopt,
                                   std::nullopt};
    if (n % 3 == 0)
        mode.openItems = QStringList{QStringLiteral("https://example.org/board/%1").arg(n),
                                     QStringLiteral("/home/me/Documents/notes-%1.md").arg(n)};
    if (n % 6 == 0)
        mode.quitApps = QList<AppRef>{{QStringLiteral("slack"), QStringLiteral("Slack")}};
    if (n % 10 == 0)
        mode.shortcutName = QStringLiteral("Start %1").arg(n);
    if (n % 7 == 0)
        mode.wallpaper = QStringLiteral("/home/me/Pictures/wall-%1.png").arg(n % 12);
    if (n % 2 == 0)
        mode.symbol = QStringLiteral("briefcase");
    return mode;
}

// The mode list of `count` such modes, the same for every call, as the store writes it.
inline QByteArray modeList(int count)
{
    std::mt19937_64 random(20260302);
    QList<Mode> modes;
    modes.reserve(count);
    for (int n = 0; n < count; ++n)
        modes.append(realisticMode(n, random));
    return Mode::encodeList(modes);
}

// The mode list of `count` lean modes: two windows each, nothing else (about 400 bytes a mode,
// so 100,000 of them come to some 39 MiB, under the store's size limit).
inline QByteArray leanModeList(int count)
{
    std::mt19937_64 random(20261217);
    QList<Mode> modes;
    modes.reserve(count);
    for (int n = 0; n < count; ++n) {
        Mode mode;
        mode.id = randomId(random);
        mode.name = QStringLiteral("Mode %1").arg(n + 1);
        for (int w = 0; w < 2; ++w) {
            const App& app = apps[(n + w) % appTotal];
            WindowSnapshot window;
            window.bundleID = QString::fromLatin1(app.bundleID);
            window.appName = QString::fromLatin1(app.name);
            window.title = QStringLiteral("Project %1 \u2014 %2").arg(n % 97).arg(window.appName);
            window.setFrame(QRectF(w * 960, 32, 960, 1048));
            mode.windows.append(window);
        }
        mode.hideOtherApps = true;
        mode.launchMissingApps = true;
        modes.append(mode);
    }
    return Mode::encodeList(modes);
}

} // namespace SampleModes
