/*
 * Checks that the fixed table of recipes, the picking of installed applications for a recipe's
 * slots, and the modes and icons derived from them behave as specified. A slot is a list of
 * candidate identities in order of preference; a cache resolves each identity against an
 * application catalog, and the first installed candidate not already taken fills the slot. The
 * tests start with the table itself, then run picks against a simulated catalog, then repeat them
 * against real desktop entry files in temporary folders. Catalogs must outlive the caches and icon
 * stores built on them, and cached answers survive catalog changes until cleared.
 */
#include "modes/InstalledAppCache.h"
#include "modes/ModeRecipe.h"
#include "ui/AppIcons.h"

#include "platform/CurrentDesktopEntries.h"
#include "platform/DesktopAppCatalog.h"
#include "platform/sim/SimAppCatalog.h"
#include "shell/Translations.h"

#include "support/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Scans the table afresh on each call and returns a copy. ADD_FAILURE is not fatal, so an unknown
// id marks the test as failed but the caller carries on with a default-constructed recipe.
ModeRecipe recipeNamed(const QString& id)
{
    for (const ModeRecipe& recipe : ModeRecipe::all()) {
        if (recipe.id == id)
            return recipe;
    }
    ADD_FAILURE() << "no recipe " << id.toStdString();
    return {};
}

// Keeps the order of the picks and drops the display names, so a test can compare desktop IDs
// alone.
QStringList idsOf(const QList<AppRef>& apps)
{
    QStringList ids;
    for (const AppRef& app : apps)
        ids.append(app.bundleID);
    return ids;
}

// --- The table -------------------------------------------------------------------------

TEST(ModeRecipeTable, NineRecipesInOrderWithTheirSymbolsTemplatesAndSlots)
{
    ensureApplication();
    // One expected table row. The symbols are QString because they lie outside Latin-1, while id
    // and name are plain literals that go through fromLatin1 when compared.
    struct Row {
        const char* id;
        QString symbol;
        const char* name;
        LayoutTemplate layout;
        QList<int> slotSizes;
    };
    // slotSizes gives the number of candidates in each slot, so study with {7, 6, 4} has three
    // slots and 17 candidates. The order of the rows matters, since row i is compared with recipe
    // i.
    const QList<Row> rows = {
        {"study", QStringLiteral("📚"), "Study", LayoutTemplate::split60, {7, 6, 4}},
        {"coding", QStringLiteral("💻"), "Coding", LayoutTemplate::split60, {10, 5, 7}},
        {"meeting", QStringLiteral("🎥"), "Meeting", LayoutTemplate::split60, {6, 6}},
        {"design", QStringLiteral("🎨"), "Design", LayoutTemplate::split60, {7, 7, 7}},
        {"content", QStringLiteral("🎬"), "Content", LayoutTemplate::split60, {9, 7, 3}},
        {"writing", QStringLiteral("\u270D\uFE0F"), "Writing", LayoutTemplate::split60, {7, 7, 4}},
        {"office", QStringLiteral("📊"), "Office", LayoutTemplate::grid, {3, 7, 2, 4}},
        {"chat", QStringLiteral("💬"), "Chats", LayoutTemplate::columns3, {7, 7, 7}},
        {"ai", QStringLiteral("🤖"), "AI research", LayoutTemplate::columns3, {4, 7, 6}},
    };
    const QList<ModeRecipe> all = ModeRecipe::all();
    // Fatal on purpose: the loop below indexes the table with the row count and would run past the
    // end of a shorter table.
    ASSERT_EQ(all.size(), rows.size());
    QSet<QString> identities;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        const ModeRecipe& recipe = all[i];
        EXPECT_EQ(recipe.id, QString::fromLatin1(rows[i].id));
        EXPECT_EQ(recipe.symbol, rows[i].symbol);
        EXPECT_EQ(recipe.name, QString::fromLatin1(rows[i].name));
        EXPECT_FALSE(recipe.detail.isEmpty());
        EXPECT_EQ(recipe.layout, rows[i].layout);
        // Ties availability to the first slot. The coding case without an editor shows the effect:
        // two later slots are filled, yet the recipe is unavailable.
        EXPECT_EQ(recipe.required, 1);
        QList<int> sizes;
        for (const QStringList& slot : recipe.slots) {
            sizes.append(int(slot.size()));
            // A set drops duplicates, so equal sizes mean no repeats within one slot. Repeats
            // across slots are allowed, and chat relies on them.
            EXPECT_EQ(QSet<QString>(slot.begin(), slot.end()).size(), slot.size()) << "a list names an app twice";
            for (const QString& candidate : slot)
                identities.insert(candidate);
        }
        EXPECT_EQ(sizes, rows[i].slotSizes);
    }
    // The slot sizes above add up to 163 candidates, of which 75 are distinct because recipes
    // share lists and single identities. Adding or removing a candidate can change this number as
    // well as a slot size.
    EXPECT_EQ(identities.size(), 75);
    // Shared lists stay in their order of preference wherever they are used.
    EXPECT_EQ(all[0].slots[0], all[1].slots[2]);
    // Index 7 is chat, so reordering the table also breaks these index-based checks.
    EXPECT_EQ(all[7].slots[0], all[7].slots[2]);
    EXPECT_EQ(all[0].slots[0].first(), QStringLiteral("com.google.Chrome"));
    // mid(2, 2) takes the third and fourth candidates of coding's second slot, which pins their
    // order relative to each other.
    EXPECT_EQ(all[1].slots[1].mid(2, 2),
              (QStringList{QStringLiteral("com.mitchellh.ghostty"), QStringLiteral("net.kovidgoyal.kitty")}));
}

// Reads the table three times: before, during and after the lifetime of an Indonesian translation.
// A table cached at first use would fail, because name and detail have to be looked up again on
// each read.
TEST(ModeRecipeTable, NamesAndDetailsFollowTheLanguageAtEveryRead)
{
    ensureApplication();
    const QList<ModeRecipe> english = ModeRecipe::all();
    QList<ModeRecipe> indonesian;
    {
        // The inner scope ends the translation's lifetime before the final comparison, which
        // expects the first language to be back in force.
        Translations translations{QLocale(QLocale::Indonesian, QLocale::Indonesia)};
        // Without this check a translation that failed to load would only show up as a series of
        // confusing name mismatches below.
        ASSERT_TRUE(translations.isInstalled());
        indonesian = ModeRecipe::all();
    }
    ASSERT_EQ(indonesian.size(), english.size());
    EXPECT_EQ(indonesian[0].name, QStringLiteral("Belajar"));
    EXPECT_EQ(indonesian[7].name, QStringLiteral("Obrolan"));
    for (qsizetype i = 0; i < english.size(); ++i) {
        SCOPED_TRACE(english[i].id.toStdString());
        // Each name has to differ between the two languages, so a translation spelled exactly like
        // the English name fails here.
        EXPECT_NE(indonesian[i].name, english[i].name);
        EXPECT_NE(indonesian[i].detail, english[i].detail);
        // Ids and slots are lookup keys and must stay the same in every language; only the visible
        // text may change.
        EXPECT_EQ(indonesian[i].id, english[i].id);
        EXPECT_EQ(indonesian[i].slots, english[i].slots);
    }
    EXPECT_EQ(ModeRecipe::all(), english) << "the table is rebuilt in the language now in force";
}

// --- Picking applications against the simulated catalog --------------------------------

struct PickCase {
    // Becomes the test name suffix, so it must be unique within the table and made of characters
    // GoogleTest accepts in names, which rules out spaces and dashes.
    const char* label;
    QStringList installed; // desktop IDs
    const char* recipe;
    // A slot that finds nothing leaves no gap: coding without an editor expects two entries for
    // its three slots.
    QStringList apps; // the desktop IDs picked, in slot order
    bool available;
};

class RecipePicks : public ::testing::TestWithParam<PickCase> {};

TEST_P(RecipePicks, FirstInstalledCandidatePerSlotWithoutReuse)
{
    ensureApplication();
    const PickCase& c = GetParam();
    SimAppCatalog catalog;
    // The upper-cased name is mere filler, because these cases compare desktop IDs only.
    for (const QString& id : c.installed)
        catalog.addInstalled(InstalledApp{id, id.toUpper(), {}, {}});
    InstalledAppCache installed(catalog);
    const ModeRecipe recipe = recipeNamed(QString::fromLatin1(c.recipe));

    EXPECT_EQ(idsOf(recipe.apps(installed)), c.apps);
    EXPECT_EQ(recipe.isAvailable(installed), c.available);
}

// Installed applications are given by desktop ID, such as google-chrome, while the recipes name
// identities such as com.google.Chrome, so the cases also exercise the mapping between the two. In
// the last case discord fills a later design slot, but the first slot stays empty and the recipe
// is therefore unavailable.
INSTANTIATE_TEST_SUITE_P(
    Table, RecipePicks,
    ::testing::Values(
        PickCase{"NothingInstalled", {}, "study", {}, false},
        // Every slot of "chat" is the same list: one app fills one slot only.
        PickCase{"ChatWithOneApp", {QStringLiteral("discord")}, "chat", {QStringLiteral("discord")}, true},
        PickCase{"ChatKeepsListOrderNotInstallOrder",
                 {QStringLiteral("com.microsoft.teams2"), QStringLiteral("discord")},
                 "chat",
                 {QStringLiteral("discord"), QStringLiteral("com.microsoft.teams2")},
                 true},
        // Both office lists name LibreOffice: the document slot finds it taken.
        PickCase{"OfficeWithLibreOfficeOnly",
                 {QStringLiteral("libreoffice-startcenter")},
                 "office",
                 {QStringLiteral("libreoffice-startcenter")},
                 true},
        // Two identities, one application: the second one counts as taken, too.
        PickCase{"ContentWithResolveOnce",
                 {QStringLiteral("resolve"), QStringLiteral("firefox"), QStringLiteral("spotify")},
                 "content",
                 {QStringLiteral("resolve"), QStringLiteral("firefox"), QStringLiteral("spotify")},
                 true},
        PickCase{"CodingWithoutEditor",
                 {QStringLiteral("org.gnome.Terminal"), QStringLiteral("firefox")},
                 "coding",
                 {QStringLiteral("org.gnome.Terminal"), QStringLiteral("firefox")},
                 false},
        PickCase{"DesignWithDesignAppOnly",
                 {QStringLiteral("com.figma.Desktop")},
                 "design",
                 {QStringLiteral("com.figma.Desktop")},
                 true},
        PickCase{"StudyPrefersTheEarlierBrowser",
                 {QStringLiteral("org.gnome.Epiphany"), QStringLiteral("google-chrome")},
                 "study",
                 {QStringLiteral("google-chrome")},
                 true},
        PickCase{"ChromiumStandsInForChrome",
                 {QStringLiteral("chromium"), QStringLiteral("firefox")},
                 "study",
                 {QStringLiteral("chromium")},
                 true},
        PickCase{"MeetingFallsBackToDiscord",
                 {QStringLiteral("discord"), QStringLiteral("obsidian")},
                 "meeting",
                 {QStringLiteral("discord"), QStringLiteral("obsidian")},
                 true},
        PickCase{"DesignShareChatsWithNothingElse",
                 {QStringLiteral("discord")},
                 "design",
                 {QStringLiteral("discord")},
                 false}),
    [](const ::testing::TestParamInfo<PickCase>& param) { return std::string(param.param.label); });

// Gives each test its own empty catalog and cache. The cache is built before anything is
// installed, which works because it asks the catalog only when an identity is looked up.
class RecipeLookup : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
    void install(const QString& id, const QString& name) { catalog.addInstalled(InstalledApp{id, name, {}, {}}); }

    SimAppCatalog catalog;
    // Must be declared after catalog: members are initialised in declaration order and destroyed
    // in reverse, so the cache never refers to a catalog that does not exist.
    InstalledAppCache installed{catalog};
};

TEST_F(RecipeLookup, AnswersIncludingMissesAreKeptUntilCleared)
{
    install(QStringLiteral("firefox"), QStringLiteral("Firefox"));
    const ModeRecipe study = recipeNamed(QStringLiteral("study"));
    // Also primes the cache: Chrome, the first candidate, is recorded as missing and Firefox as
    // found.
    ASSERT_EQ(idsOf(study.apps(installed)), QStringList{QStringLiteral("firefox")});

    catalog.removeInstalled(QStringLiteral("firefox"));
    install(QStringLiteral("google-chrome"), QStringLiteral("Google Chrome"));
    // Holds only if both kinds of answer are kept. A forgotten miss would let the preferred Chrome
    // win, and a forgotten hit would lose Firefox.
    EXPECT_EQ(idsOf(study.apps(installed)), QStringList{QStringLiteral("firefox")});
    EXPECT_TRUE(study.isAvailable(installed));

    installed.clear();
    EXPECT_EQ(idsOf(study.apps(installed)), QStringList{QStringLiteral("google-chrome")});
}

TEST_F(RecipeLookup, DisplayNameIsTheEntrysNameWithoutAnyAppSuffix)
{
    install(QStringLiteral("firefox"), QStringLiteral("Firefox Web Browser"));
    // The suffix occurs twice, once in the middle, to show that every occurrence is removed and
    // not just one at the end.
    install(QStringLiteral("obsidian"), QStringLiteral("Obsidian.app Vault.app"));
    EXPECT_EQ(installed.lookup(QStringLiteral("org.mozilla.firefox")),
              (AppRef{QStringLiteral("firefox"), QStringLiteral("Firefox Web Browser")}));
    EXPECT_EQ(installed.lookup(QStringLiteral("md.obsidian")),
              (AppRef{QStringLiteral("obsidian"), QStringLiteral("Obsidian Vault")}));
    // An identity with no installed application yields a result that tests as false.
    EXPECT_FALSE(installed.lookup(QStringLiteral("com.apple.Safari")));
}

TEST_F(RecipeLookup, MakeModeCascadesOneWindowPerPickedAppUnderTheTemplate)
{
    install(QStringLiteral("code"), QStringLiteral("Visual Studio Code"));
    install(QStringLiteral("kitty"), QStringLiteral("kitty"));
    install(QStringLiteral("firefox"), QStringLiteral("Firefox"));
    const ModeRecipe coding = recipeNamed(QStringLiteral("coding"));

    const Mode mode = coding.makeMode(installed);
    EXPECT_FALSE(mode.id.isNull());
    EXPECT_EQ(mode.name, QStringLiteral("Coding"));
    EXPECT_EQ(mode.symbol, std::optional<QString>(QStringLiteral("💻")));
    EXPECT_EQ(mode.layoutTemplate, std::optional<LayoutTemplate>(LayoutTemplate::split60));
    EXPECT_TRUE(mode.hideOtherApps);
    EXPECT_TRUE(mode.launchMissingApps);
    // The recipe sets only the fields checked above and the windows; these optional ones must stay
    // unset.
    EXPECT_FALSE(mode.trigger);
    EXPECT_FALSE(mode.openItems);
    EXPECT_FALSE(mode.shortcutName);
    EXPECT_FALSE(mode.layouts);
    EXPECT_FALSE(mode.quitApps);
    EXPECT_FALSE(mode.wallpaper);
    // Windows follow slot order. Each is shifted by 40 in both directions from the one before,
    // giving 0, 40 and 80, and the size stays 900 by 600.
    const QList<WindowSnapshot> expected = {
        {QStringLiteral("code"), QStringLiteral("Visual Studio Code"), QString(), 0, 0, 0, 900, 600},
        {QStringLiteral("kitty"), QStringLiteral("kitty"), QString(), 0, 40, 40, 900, 600},
        {QStringLiteral("firefox"), QStringLiteral("Firefox"), QString(), 0, 80, 80, 900, 600},
    };
    EXPECT_EQ(mode.windows, expected);

    Mode again = coding.makeMode(installed);
    EXPECT_NE(again.id, mode.id);
    // Each call creates a fresh id. Copying the first id over lets the whole-value comparison
    // prove that nothing else differs between the two modes.
    again.id = mode.id;
    EXPECT_EQ(again, mode);
}

// makeMode does not insist on availability: with no picks it still returns a mode that carries the
// recipe's template.
TEST_F(RecipeLookup, MakeModeWithNothingInstalledHasNoWindows)
{
    const Mode mode = recipeNamed(QStringLiteral("office")).makeMode(installed);
    EXPECT_TRUE(mode.windows.isEmpty());
    EXPECT_EQ(mode.layoutTemplate, std::optional<LayoutTemplate>(LayoutTemplate::grid));
}

// --- The same against desktop entries in a private XDG data folder ----------------------

class RecipesOnDesktopEntries : public ::testing::Test {
protected:
    // Points the XDG variables at temporary folders, so applications installed on the machine
    // cannot affect the picks. This has to happen before catalog() is called, as that reads the
    // environment.
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(system.isValid());
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("applications")));
        savedHome = qgetenv("XDG_DATA_HOME");
        savedDirs = qgetenv("XDG_DATA_DIRS");
        // qgetenv returns an empty array both for an unset and for an empty variable, so these
        // flags are needed to restore the exact earlier state.
        hadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        hadDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(system.path())); // empty: no real entries
    }
    // The environment belongs to the whole process, so later tests would otherwise look in folders
    // that have been deleted.
    void TearDown() override
    {
        // Both branches are cast to void because the conditional is used only for its effect and
        // the returned bool is dropped.
        hadHome ? (void)qputenv("XDG_DATA_HOME", savedHome) : (void)qunsetenv("XDG_DATA_HOME");
        hadDirs ? (void)qputenv("XDG_DATA_DIRS", savedDirs) : (void)qunsetenv("XDG_DATA_DIRS");
    }
    // The file name without its extension becomes the desktop ID. The body is appended to the
    // group header, so it must consist of complete key lines. The file is flushed and closed when
    // it goes out of scope, before a catalog can read it.
    void writeEntry(const QString& id, const QByteArray& body)
    {
        QFile file(QDir(home.path()).filePath(QStringLiteral("applications/") + id + QStringLiteral(".desktop")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\n" + body);
    }
    // Takes the data folders from the environment at the time of the call. The caller owns the
    // result and must keep it alive for as long as a cache or icon store uses it.
    std::unique_ptr<DesktopAppCatalog> catalog() const
    {
        return std::make_unique<DesktopAppCatalog>(
            std::make_shared<const CurrentDesktopEntries>(DesktopEntries::dataDirsFromEnvironment()));
    }

    QTemporaryDir home;
    QTemporaryDir system;
    QByteArray savedHome;
    QByteArray savedDirs;
    bool hadHome = false;
    bool hadDirs = false;
};

TEST_F(RecipesOnDesktopEntries, AvailabilityPicksAndModesUseTheInstalledEntries)
{
    writeEntry(QStringLiteral("firefox-esr"), "Name=Firefox ESR\nExec=true\nIcon=firefox-esr\n");
    writeEntry(QStringLiteral("org.gnome.Terminal"), "Name=Terminal\nExec=true\n");
    writeEntry(QStringLiteral("code"), "Name=Visual Studio Code\nExec=true\n");
    // Preferred over Firefox, but its program is missing: not installed.
    writeEntry(QStringLiteral("google-chrome"), "Name=Google Chrome\nExec=x\nTryExec=/no/such/chrome\n");
    const auto apps = catalog();
    InstalledAppCache installed(*apps);

    QStringList available;
    for (const ModeRecipe& recipe : ModeRecipe::all()) {
        if (recipe.isAvailable(installed))
            available.append(recipe.id);
    }
    // The three usable entries fill the first slot of just these two recipes, listed in table
    // order. The other recipes have no candidate for their first slot.
    EXPECT_EQ(available, (QStringList{QStringLiteral("study"), QStringLiteral("coding")}));

    const ModeRecipe coding = recipeNamed(QStringLiteral("coding"));
    // The order comes from the slots, not from the entries: Firefox was written first but fills
    // coding's last slot.
    EXPECT_EQ(coding.apps(installed),
              (QList<AppRef>{{QStringLiteral("code"), QStringLiteral("Visual Studio Code")},
                             {QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal")},
                             {QStringLiteral("firefox-esr"), QStringLiteral("Firefox ESR")}}));
    // An unavailable recipe still lists what its later slots found.
    EXPECT_EQ(idsOf(recipeNamed(QStringLiteral("ai")).apps(installed)), QStringList{QStringLiteral("firefox-esr")});

    const Mode mode = coding.makeMode(installed);
    // Joins ID and name into one string per window, leaving out the geometry that the simulated
    // catalog test covers.
    QStringList stored;
    for (const WindowSnapshot& window : mode.windows)
        stored.append(window.bundleID + QLatin1Char('|') + window.appName);
    EXPECT_EQ(stored, (QStringList{QStringLiteral("code|Visual Studio Code"), QStringLiteral("org.gnome.Terminal|Terminal"),
                                   QStringLiteral("firefox-esr|Firefox ESR")}));
}

TEST_F(RecipesOnDesktopEntries, IconsComeFromTheEntryAndAreKept)
{
    const QString iconPath = QDir(home.path()).filePath(QStringLiteral("editor.png"));
    // A real image on disk, so that the default loader has something to read through the entry's
    // absolute Icon path.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(iconPath));
    writeEntry(QStringLiteral("code"), "Name=Code\nExec=true\nIcon=" + QFile::encodeName(iconPath) + "\n");
    writeEntry(QStringLiteral("firefox"), "Name=Firefox\nExec=true\nIcon=firefox\n");
    writeEntry(QStringLiteral("kitty"), "Name=kitty\nExec=true\n");
    const auto apps = catalog();

    // The real loader reads an absolute path as a file.
    AppIcons real(*apps);
    EXPECT_FALSE(real.icon(QStringLiteral("com.microsoft.VSCode")).isNull());
    EXPECT_TRUE(AppIcons::themeOrFile(QDir(home.path()).filePath(QStringLiteral("missing.png"))).isNull());

    // Records each name the loader is asked for, which makes repeated loads visible. It is
    // declared before the icon store because the lambda holds a reference to it.
    QStringList asked;
    const QIcon generic(iconPath);
    AppIcons icons(*apps, [&](const QString& name) {
        asked.append(name);
        return name == QStringLiteral("firefox") || name == AppIcons::genericIconName() ? generic : QIcon();
    });
    EXPECT_FALSE(icons.icon(QStringLiteral("org.mozilla.firefox")).isNull());
    EXPECT_FALSE(icons.icon(QStringLiteral("org.mozilla.firefox")).isNull());
    EXPECT_FALSE(icons.icon(QStringLiteral("net.kovidgoyal.kitty")).isNull()); // no Icon= line
    EXPECT_FALSE(icons.icon(QStringLiteral("com.apple.Safari")).isNull());     // not installed
    EXPECT_FALSE(icons.icon(QStringLiteral("com.apple.Safari")).isNull());
    // Five requests lead to three loads. Firefox asks once for its own icon, and kitty and Safari
    // each ask once for the generic one; the repeats are answered from memory. The generic name
    // appears twice because answers are kept per application, not per icon name.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("firefox"), AppIcons::genericIconName(), AppIcons::genericIconName()}));

    // Without even the generic icon the answer is an empty icon, and it is kept as well.
    int calls = 0;
    AppIcons bare(*apps, [&](const QString&) {
        ++calls;
        return QIcon();
    });
    EXPECT_TRUE(bare.icon(QStringLiteral("com.apple.Safari")).isNull());
    EXPECT_TRUE(bare.icon(QStringLiteral("com.apple.Safari")).isNull());
    // An application that is not installed goes straight to the generic name, hence one load. The
    // null result must count as an answer, or the second request would load again.
    EXPECT_EQ(calls, 1);
}

} // namespace
