/*
 * Holds a fixed table of ready-made modes and turns an entry into a mode for the applications
 * installed here. The small list functions supply the candidates, recipe() binds them to a
 * template and localized texts, and ModeRecipe::all() puts the table together. From there apps()
 * does the real work: it asks the InstalledAppCache for each candidate and settles on the
 * applications to use. Both isAvailable() and makeMode() start from its result, so the check and
 * the finished mode follow the same choice. Nothing is stored here; the caller receives plain
 * values.
 */
#include "modes/ModeRecipe.h"

#include "core/Localized.h"
#include "modes/InstalledAppCache.h"

#include <QRectF>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace {

// The candidate lists, each in order of preference. Several recipes share a list; "chat"
// uses the chat list for all three of its slots.
const QStringList& browsers()
{
    // Built at the first call and kept for the whole run; recipes get copies of it. Order decides
    // the outcome: with both Chrome and Safari found, a browser slot takes Chrome.
    static const QStringList list = {
        QStringLiteral("com.google.Chrome"),
        QStringLiteral("com.apple.Safari"),
        QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("com.microsoft.edgemac"),
        QStringLiteral("com.brave.Browser"),
        QStringLiteral("org.mozilla.firefox"),
        QStringLiteral("com.operasoftware.Opera"),
    };
    return list;
}

const QStringList& notes()
{
    static const QStringList list = {
        QStringLiteral("notion.id"),
        QStringLiteral("md.obsidian"),
        QStringLiteral("com.microsoft.onenote.mac"),
        QStringLiteral("com.apple.Notes"),
        QStringLiteral("com.evernote.Evernote"),
        QStringLiteral("net.shinyfrog.bear"),
    };
    return list;
}

const QStringList& ai()
{
    static const QStringList list = {
        QStringLiteral("com.openai.chat"),
        QStringLiteral("com.anthropic.claudefordesktop"),
        QStringLiteral("com.openai.codex"),
        QStringLiteral("com.google.Gemini"),
    };
    return list;
}

const QStringList& editors()
{
    static const QStringList list = {
        QStringLiteral("com.microsoft.VSCode"),
        QStringLiteral("com.todesktop.230313mzl4w4u92"),
        QStringLiteral("com.google.antigravity"),
        QStringLiteral("dev.zed.Zed"),
        QStringLiteral("com.apple.dt.Xcode"),
        QStringLiteral("com.jetbrains.intellij"),
        QStringLiteral("com.jetbrains.pycharm"),
        QStringLiteral("com.jetbrains.WebStorm"),
        QStringLiteral("com.sublimetext.4"),
        QStringLiteral("com.panic.Nova"),
    };
    return list;
}

const QStringList& terminals()
{
    static const QStringList list = {
        QStringLiteral("com.googlecode.iterm2"),
        QStringLiteral("dev.warp.Warp-Stable"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("net.kovidgoyal.kitty"),
        QStringLiteral("com.apple.Terminal"),
    };
    return list;
}

const QStringList& meetings()
{
    // com.microsoft.teams is asked for only when com.microsoft.teams2 is not found, because a slot
    // stops at its first match.
    static const QStringList list = {
        QStringLiteral("us.zoom.xos"),
        QStringLiteral("com.microsoft.teams2"),
        QStringLiteral("com.microsoft.teams"),
        QStringLiteral("com.apple.FaceTime"),
        QStringLiteral("com.cisco.webexmeetingsapp"),
        QStringLiteral("com.hnc.Discord"),
    };
    return list;
}

const QStringList& design()
{
    static const QStringList list = {
        QStringLiteral("com.figma.Desktop"),
        QStringLiteral("com.bohemiancoding.sketch3"),
        QStringLiteral("com.canva.CanvaDesktop"),
        QStringLiteral("com.adobe.Photoshop"),
        QStringLiteral("com.adobe.illustrator"),
        QStringLiteral("com.seriflabs.affinitydesigner2"),
        QStringLiteral("com.pixelmatorteam.pixelmator.x"),
    };
    return list;
}

// WhatsApp is listed under two identities. Should both resolve to the same installed application,
// apps() uses it once and the next slot moves on to another candidate.
const QStringList& chats()
{
    static const QStringList list = {
        QStringLiteral("net.whatsapp.WhatsApp"),
        QStringLiteral("desktop.WhatsApp"),
        QStringLiteral("ru.keepcoder.Telegram"),
        QStringLiteral("com.tinyspeck.slackmacgap"),
        QStringLiteral("com.hnc.Discord"),
        QStringLiteral("com.microsoft.teams2"),
        QStringLiteral("jp.naver.line.mac"),
    };
    return list;
}

const QStringList& video()
{
    static const QStringList list = {
        QStringLiteral("com.lemon.lvoverseas"),
        QStringLiteral("com.apple.FinalCut"),
        QStringLiteral("com.blackmagic-design.DaVinciResolve"),
        QStringLiteral("com.blackmagic-design.DaVinciResolveLite"),
        QStringLiteral("com.apple.iMovieApp"),
        QStringLiteral("com.adobe.PremierePro.25"),
        QStringLiteral("com.adobe.PremierePro.24"),
        QStringLiteral("com.obsproject.obs-studio"),
        QStringLiteral("com.tiktok.livestudio.desktop"),
    };
    return list;
}

const QStringList& music()
{
    static const QStringList list = {
        QStringLiteral("com.spotify.client"),
        QStringLiteral("com.apple.Music"),
        QStringLiteral("com.apple.podcasts"),
    };
    return list;
}

// Shares org.libreoffice.script with sheets(), and "office" uses both lists. If LibreOffice
// already fills the spreadsheet slot, this slot passes over it and tries the later entries.
const QStringList& writing()
{
    static const QStringList list = {
        QStringLiteral("com.microsoft.Word"),
        QStringLiteral("com.apple.iWork.Pages"),
        QStringLiteral("org.libreoffice.script"),
        QStringLiteral("com.google.drivefs"),
        QStringLiteral("com.ulyssesapp.mac"),
        QStringLiteral("notion.id"),
        QStringLiteral("md.obsidian"),
    };
    return list;
}

const QStringList& sheets()
{
    static const QStringList list = {
        QStringLiteral("com.microsoft.Excel"),
        QStringLiteral("com.apple.iWork.Numbers"),
        QStringLiteral("org.libreoffice.script"),
    };
    return list;
}

// With neither of these installed, "office" simply gets no application for this slot, and the mail
// application moves up one place in the result.
const QStringList& slides()
{
    static const QStringList list = {
        QStringLiteral("com.microsoft.Powerpoint"),
        QStringLiteral("com.apple.iWork.Keynote"),
    };
    return list;
}

const QStringList& mail()
{
    static const QStringList list = {
        QStringLiteral("com.microsoft.Outlook"),
        QStringLiteral("com.apple.mail"),
        QStringLiteral("com.readdle.smartemail-Mac"),
        QStringLiteral("com.superhuman.electron"),
    };
    return list;
}

// Fills the struct by position, so the values must stay in the order in which ModeRecipe declares
// its members. The id is read as Latin-1 and never localized, which keeps it the same in every
// language. The closing 1 is `required`: each recipe built here depends on its first slot alone.
ModeRecipe recipe(const char* id, const QString& symbol, const char* name, const char* detail,
                  LayoutTemplate layout, QList<QStringList> slots)
{
    return ModeRecipe{QString::fromLatin1(id),
                      symbol,
                      localized(QString::fromUtf8(name)),
                      localized(QString::fromUtf8(detail)),
                      layout,
                      std::move(slots),
                      1};
}

} // namespace

QList<ModeRecipe> ModeRecipe::all()
{
    using T = LayoutTemplate;
    // The first list of each entry carries the most weight: it picks before the others and, with
    // `required` at 1, decides whether the recipe is available. Put the application a recipe
    // cannot do without there.
    return {
        recipe("study", QStringLiteral("📚"), "Study", "Browser for the material, notes beside it.", T::split60,
               {browsers(), notes(), ai()}),
        // The editor takes the large slot; the other two share the narrow side.
        recipe("coding", QStringLiteral("💻"), "Coding", "Editor in the main spot, terminal and browser stacked.",
               T::split60, {editors(), terminals(), browsers()}),
        recipe("meeting", QStringLiteral("🎥"), "Meeting", "Call on the left, your notes on the right.",
               T::split60, {meetings(), notes()}),
        recipe("design", QStringLiteral("🎨"), "Design", "Design app large, references and chat beside it.",
               T::split60, {design(), browsers(), chats()}),
        recipe("content", QStringLiteral("🎬"), "Content", "Video editor large, browser and music beside it.",
               T::split60, {video(), browsers(), music()}),
        recipe("writing", QStringLiteral("\u270D\uFE0F"), "Writing", "Your document and a browser for research.",
               T::split60, {writing(), browsers(), ai()}),
        recipe("office", QStringLiteral("📊"), "Office", "Spreadsheet, document, slides and mail in a grid.",
               T::grid, {sheets(), writing(), slides(), mail()}),
        recipe("chat", QStringLiteral("💬"), "Chats", "All your chat apps side by side.", T::columns3,
               {chats(), chats(), chats()}),
        recipe("ai", QStringLiteral("🤖"), "AI research", "AI assistant next to your browser and notes.",
               T::columns3, {ai(), browsers(), notes()}),
    };
}

// Slots are served greedily from first to last, and an earlier choice is never revised. A slot
// without a match adds no placeholder, so a position in the result is not a slot number. For
// "chat" with only Telegram and Slack found, the first slot takes Telegram, the second skips it
// and takes Slack, and the third adds nothing.
QList<AppRef> ModeRecipe::apps(InstalledAppCache& installed) const
{
    // Two candidates can name the same application here (both LibreOffice lists, the two
    // DaVinci Resolve editions), so "taken" is the identity that was found, not the one asked for.
    QList<AppRef> picked;
    QSet<QString> taken;
    for (const QStringList& candidates : slots) {
        for (const QString& candidate : candidates) {
            const std::optional<AppRef> app = installed.lookup(candidate);
            // The test for a missing application has to come first, since the second test reads
            // its identity.
            if (!app || taken.contains(app->bundleID))
                continue;
            picked.append(*app);
            taken.insert(app->bundleID);
            // Ends the search for this slot only; without it one slot would collect every
            // installed candidate.
            break;
        }
    }
    return picked;
}

bool ModeRecipe::isAvailable(InstalledAppCache& installed) const
{
    QSet<QString> picked;
    for (const AppRef& app : apps(installed))
        picked.insert(app.bundleID);
    // Keeps the count between 0 and the number of slots, so slots.at() stays in range. With a
    // count of 0 the loop is skipped and the recipe is available even if nothing is installed.
    const qsizetype leading = std::min<qsizetype>(std::max(required, 0), slots.size());
    for (qsizetype i = 0; i < leading; ++i) {
        const QStringList& candidates = slots.at(i);
        const bool filled = std::any_of(candidates.begin(), candidates.end(), [&](const QString& candidate) {
            // Candidates are looked up again because the picked set holds the identities that were
            // found, which can differ from the ones listed in the slot.
            const std::optional<AppRef> app = installed.lookup(candidate);
            return app && picked.contains(app->bundleID);
        });
        if (!filled)
            return false;
    }
    return true;
}

// Does not consult isAvailable(): if nothing is picked, the result is a mode without windows. Each
// call creates a fresh id, so two modes from one recipe remain distinct. Unlike
// ModeStore::addMode(), it records no layout for the current display set.
Mode ModeRecipe::makeMode(InstalledAppCache& installed) const
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    // A cascade from the top-left corner; placement uses the template's slots while the mode
    // has one, so these frames only matter if the template is taken away later.
    const QList<AppRef> picked = apps(installed);
    for (qsizetype i = 0; i < picked.size(); ++i) {
        WindowSnapshot window;
        window.bundleID = picked.at(i).bundleID;
        window.appName = picked.at(i).name;
        window.index = 0;
        // Each window is shifted by 40 both ways: the first sits at (0, 0), the third at (80, 80),
        // all 900 by 600.
        window.setFrame(QRectF(40.0 * double(i), 40.0 * double(i), 900, 600));
        mode.windows.append(window);
    }
    mode.hideOtherApps = true;
    mode.launchMissingApps = true;
    // The template is set as it is, even when fewer applications were picked than the recipe has
    // slots.
    mode.layoutTemplate = layout;
    mode.symbol = symbol;
    return mode;
}
