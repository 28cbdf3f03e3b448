#include "platform/AppAliases.h"

#include <QHash>

#include <algorithm>

namespace {

// macOS-style identifier → the desktop-entry IDs of the same application on Linux, in
// order of preference: distribution package first, then Flatpak, then Snap (whose IDs read
// "<snap>_<app>"). The system's own applications (file manager, terminal, mail, …) map to
// the common desktops' counterparts.
//
// Identifiers without an entry stand for themselves. Among them are the window tools that
// may clash with our hot keys (Rectangle, Magnet, Moom, Divvy, AltTab, …) and the
// applications that have no Linux release (Apple's Pages, Numbers, Keynote, FaceTime,
// Final Cut, iMovie, Xcode; Microsoft's Office apps; Sketch, Affinity, Pixelmator,
// CapCut, Bear, Ulysses, Evernote, Notion, OneNote, Spark, Superhuman, Arc, LINE,
// WhatsApp, Canva, Figma, Photoshop, Illustrator, Premiere Pro, Nova, iTerm2, the new
// Teams, the AI desktop apps, Google Drive, TikTok LIVE Studio).
const QList<std::pair<const char*, QStringList>>& aliasList()
{
    static const QList<std::pair<const char*, QStringList>> list = {
        // Browsers
        {"com.google.Chrome",
         {"google-chrome", "com.google.Chrome", "chromium", "chromium-browser", "org.chromium.Chromium",
          "chromium_chromium"}},
        {"com.apple.Safari", {"org.gnome.Epiphany", "epiphany"}},
        {"com.microsoft.edgemac", {"microsoft-edge", "com.microsoft.Edge"}},
        {"com.brave.Browser", {"brave-browser", "com.brave.Browser", "brave_brave"}},
        {"org.mozilla.firefox", {"firefox", "firefox-esr", "org.mozilla.firefox", "firefox_firefox"}},
        {"com.operasoftware.Opera", {"opera", "com.opera.Opera", "opera_opera"}},
        // Notes
        {"md.obsidian", {"obsidian", "md.obsidian.Obsidian", "obsidian_obsidian"}},
        {"com.apple.Notes", {"org.gnome.Notes", "org.gnome.Gnote", "gnote"}},
        // Editors
        {"com.microsoft.VSCode",
         {"code", "code-oss", "com.visualstudio.code", "com.visualstudio.code-oss", "code_code", "codium",
          "com.vscodium.codium"}},
        {"com.todesktop.230313mzl4w4u92", {"cursor"}},
        {"com.google.antigravity", {"antigravity"}},
        {"dev.zed.Zed", {"dev.zed.Zed", "zed"}},
        {"com.jetbrains.intellij",
         {"jetbrains-idea", "com.jetbrains.IntelliJ-IDEA-Ultimate", "intellij-idea-ultimate_intellij-idea-ultimate"}},
        {"com.jetbrains.pycharm",
         {"jetbrains-pycharm", "com.jetbrains.PyCharm-Professional", "pycharm-professional_pycharm-professional"}},
        {"com.jetbrains.WebStorm", {"jetbrains-webstorm", "com.jetbrains.WebStorm", "webstorm_webstorm"}},
        {"com.sublimetext.4", {"sublime_text", "com.sublimetext.three"}},
        // Terminals
        {"dev.warp.Warp-Stable", {"dev.warp.Warp", "warp-terminal"}},
        {"com.mitchellh.ghostty", {"com.mitchellh.ghostty", "ghostty"}},
        {"net.kovidgoyal.kitty", {"kitty"}},
        {"com.apple.Terminal",
         {"org.gnome.Terminal", "org.gnome.Console", "gnome-terminal", "org.gnome.Ptyxis", "xfce4-terminal",
          "org.kde.konsole", "konsole", "mate-terminal", "lxterminal", "com.gexperts.Tilix", "terminator",
          "debian-xterm", "xterm"}},
        // Meetings and chat
        {"us.zoom.xos", {"Zoom", "us.zoom.Zoom", "zoom-client_zoom-client"}},
        {"com.microsoft.teams", {"teams"}},
        {"com.cisco.webexmeetingsapp", {"webex"}},
        {"com.hnc.Discord", {"discord", "com.discordapp.Discord", "discord_discord"}},
        {"ru.keepcoder.Telegram",
         {"org.telegram.desktop", "telegram-desktop", "telegram-desktop_telegram-desktop"}},
        {"com.tinyspeck.slackmacgap", {"slack", "com.slack.Slack", "slack_slack"}},
        // Video and music
        {"com.blackmagic-design.DaVinciResolve", {"com.blackmagicdesign.resolve", "resolve"}},
        {"com.blackmagic-design.DaVinciResolveLite", {"com.blackmagicdesign.resolve", "resolve"}},
        {"com.obsproject.obs-studio", {"com.obsproject.Studio", "obs", "obs-studio_obs-studio"}},
        {"com.spotify.client", {"spotify", "com.spotify.Client", "spotify_spotify"}},
        {"com.apple.Music", {"org.gnome.Music", "org.gnome.Rhythmbox3", "rhythmbox", "org.kde.elisa"}},
        {"com.apple.podcasts", {"org.gnome.Podcasts"}},
        // Office and mail
        {"org.libreoffice.script",
         {"libreoffice-startcenter", "libreoffice-writer", "libreoffice-calc", "libreoffice-impress",
          "libreoffice-draw", "org.libreoffice.LibreOffice", "libreoffice_libreoffice"}},
        {"com.apple.mail",
         {"org.gnome.Evolution", "org.gnome.Geary", "thunderbird", "org.mozilla.Thunderbird", "org.kde.kmail2"}},
        // Files
        {"com.apple.finder",
         {"org.gnome.Nautilus", "nautilus", "thunar", "org.kde.dolphin", "nemo", "caja", "pcmanfm",
          "pcmanfm-qt"}},
    };
    return list;
}

// The same table keyed by the identifier in lower case, for case-insensitive lookups.
const QHash<QString, QStringList>& aliasTable()
{
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> byKey;
        for (const auto& [identity, ids] : aliasList())
            byKey.insert(QString::fromLatin1(identity).toLower(), ids);
        return byKey;
    }();
    return table;
}

} // namespace

namespace AppAliases {

QStringList candidates(const QString& identity)
{
    const auto found = aliasTable().constFind(identity.toLower());
    if (found == aliasTable().constEnd())
        return {identity};
    return *found;
}

bool matches(const QString& wanted, const QString& found)
{
    if (found.isEmpty())
        return false;
    const QStringList ids = candidates(wanted);
    return std::any_of(ids.begin(), ids.end(),
                       [&](const QString& id) { return id.compare(found, Qt::CaseInsensitive) == 0; });
}

} // namespace AppAliases
