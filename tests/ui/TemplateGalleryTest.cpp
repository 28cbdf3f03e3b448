/*
 * Tests the gallery of recipes from its model up to the cards: which recipes come first, how
 * unavailable ones look, and the path from "Add" to "Use it now". The fixture joins a real mode
 * store in a temporary folder to a simulated desktop and application catalog. The view's callbacks
 * write to a shared event log, so tests can check what happened and in which order. Applications
 * have to be installed before the gallery is opened, because availability is looked up when the
 * model is built. Two tests also save pictures, and the last one runs on the platform's own
 * catalog with temporary application folders.
 */
#include "support/DesktopTestKit.h"
#include "support/TemporaryDataFolders.h"
#include "support/TestApplication.h"

#include "modes/InstalledAppCache.h"
#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimAppCatalog.h"
#include "platform/sim/SimDesktop.h"
#include "platform/x11/X11Platform.h"
#include "support/Renders.h"
#include "ui/AppIconStack.h"
#include "ui/AppIcons.h"
#include "ui/Appearance.h"
#include "ui/NBButton.h"
#include "ui/RecipeCard.h"
#include "ui/RecipeThumbnail.h"
#include "ui/SymbolIcons.h"
#include "ui/TemplateGalleryModel.h"
#include "ui/TemplateGalleryView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

// Installed applications: at least one first choice for every recipe, but no browser.
const QList<InstalledApp> everythingButABrowser{
    {QStringLiteral("md.obsidian"), QStringLiteral("Obsidian"), QStringLiteral("accessories-text-editor"), {}},
    {QStringLiteral("com.microsoft.VSCode"), QStringLiteral("Code"), QStringLiteral("accessories-text-editor"), {}},
    {QStringLiteral("net.kovidgoyal.kitty"), QStringLiteral("kitty"), QStringLiteral("utilities-terminal"), {}},
    {QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), {}, {}},
    {QStringLiteral("com.figma.Desktop"), QStringLiteral("Figma"), {}, {}},
    {QStringLiteral("com.obsproject.obs-studio"), QStringLiteral("OBS Studio"), {}, {}},
    {QStringLiteral("org.libreoffice.script"), QStringLiteral("LibreOffice"), {}, {}},
    {QStringLiteral("com.tinyspeck.slackmacgap"), QStringLiteral("Slack & <b>Co</b>"), {}, {}},
    {QStringLiteral("com.openai.chat"), QStringLiteral("ChatGPT"), {}, {}},
};
// Kept out of the list above so that a test can choose whether a browser exists; that alone
// decides whether the "study" recipe is available.
const InstalledApp firefox{QStringLiteral("firefox"), QStringLiteral("Firefox"), QStringLiteral("web-browser"), {}};

// Sends a key press and release straight to the widget. If the widget ignores the press, Qt passes
// it on to the parents, which is how a key on a card's button can reach the gallery.
void press(QWidget* target, int key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}

// The opacity at which `part` of `card` shows: every fading effect from it up to the card, the
// card's own included.
double opacityIn(const RecipeCard& card, const QWidget* part)
{
    double opacity = 1;
    // The walk ends at the card's parent, so the card's own effect still counts. The factors
    // multiply: a part at 0.5 in a card at 0.5 would show at 0.25.
    for (const QWidget* widget = part; widget && widget != card.parentWidget(); widget = widget->parentWidget())
        if (const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect()))
            opacity *= effect->opacity();
    return opacity;
}

// Keeps the order of the recipes, so comparing the result with a list checks the sorting as well
// as the contents.
QStringList ids(const QList<ModeRecipe>& recipes)
{
    QStringList list;
    for (const ModeRecipe& recipe : recipes)
        list.append(recipe.id);
    return list;
}

class Gallery : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(folder.isValid());
        SymbolIcons::icon(QStringLiteral("app")); // sets up the icon theme
    }

    void install(const QList<InstalledApp>& apps)
    {
        for (const InstalledApp& app : apps)
            catalog.addInstalled(app);
    }

    // What "Add" is wired to: the mode the recipe makes here, appended; `storesNothing`
    // stands for a command that finds nothing to add.
    void addRecipe(const ModeRecipe& recipe)
    {
        // Logged before the early return, so the log shows the call even when nothing is stored.
        events.append(QStringLiteral("add ") + recipe.id);
        if (storesNothing)
            return;
        QList<Mode> modes = store.modes();
        // The recipe picks from the applications found in the cache, so the new mode depends on
        // what the test installed.
        modes.append(recipe.makeMode(installed));
        store.setModes(modes);
    }

    // Opens a gallery on the fixture's store, with each callback writing to the log. The callbacks
    // hold a pointer to the fixture, so the returned view must not outlive it; as a local of the
    // test body it is destroyed first.
    std::unique_ptr<TemplateGalleryView> open()
    {
        auto view = std::make_unique<TemplateGalleryView>(
            store, [this](const ModeRecipe& recipe) { addRecipe(recipe); },
            [this](const Mode& mode) {
                events.append(QStringLiteral("use ") + mode.name);
                // The identifier is kept as well as the name, since adding a recipe twice gives
                // two modes that the name may not tell apart.
                usedIDs.append(mode.id);
            },
            [this] { events.append(QStringLiteral("close")); }, TemplateGalleryView::standardColumns(),
            TemplateGalleryView::AppSources{&installed, &icons});
        view->show();
        return view;
    }

    // The order of these members matters: each is built from references to earlier ones, such as
    // the catalog from the desktop and the store from the preferences, clock and windows.
    // Destruction runs backwards, so the folder is removed last, after the store that has its file
    // in it.
    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop sim{clock};
    SimAppCatalog catalog{&sim};
    InstalledAppCache installed{catalog};
    AppIcons icons{catalog};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    WindowService windows{sim};
    ModeStore store{folder.filePath(QStringLiteral("modes.json")), preferences, clock, windows};
    bool storesNothing = false;
    QStringList events;
    QList<QUuid> usedIDs;
};

TEST_F(Gallery, AvailableRecipesComeFirstInTableOrder)
{
    const QStringList table{QStringLiteral("study"), QStringLiteral("coding"), QStringLiteral("meeting"),
                            QStringLiteral("design"), QStringLiteral("content"), QStringLiteral("writing"),
                            QStringLiteral("office"), QStringLiteral("chat"), QStringLiteral("ai")};
    install(everythingButABrowser);
    {
        TemplateGalleryModel model(installed);
        // Available recipes keep their order from the table and the others follow. Without a
        // browser only "study" is missing its application, so it moves from the first place to the
        // last.
        QStringList expected = table.mid(1);
        expected.append(QStringLiteral("study"));
        EXPECT_EQ(ids(model.recipes()), expected);
        EXPECT_TRUE(model.added().isEmpty());
    }
    install({firefox});
    TemplateGalleryModel model(installed);
    EXPECT_EQ(ids(model.recipes()), table) << "a new model looks the applications up again";
}

TEST_F(Gallery, AnUnavailableRecipeIsDimmedExplainedAndCannotBeAdded)
{
    install(everythingButABrowser);
    const auto view = open();
    // Unavailable recipes still get a card, so the count is that of the whole table.
    ASSERT_EQ(view->cards().size(), 9);
    EXPECT_EQ(view->cards().last()->recipe().id, QStringLiteral("study"));

    RecipeCard* study = view->card(QStringLiteral("study"));
    EXPECT_FALSE(study->isAvailable());
    ASSERT_NE(study->missingLabel(), nullptr);
    EXPECT_EQ(study->missingLabel()->text(), QStringLiteral("Needs an app this computer doesn't have yet."));
    // With no application found there is no icon row, so this pointer is null and must be checked
    // before use.
    EXPECT_EQ(study->icons(), nullptr);
    EXPECT_FALSE(study->addButton()->isEnabled());
    // Dimmed, all but the note that says why, which stays readable.
    EXPECT_DOUBLE_EQ(opacityIn(*study, study->addButton()), RecipeCard::unavailableOpacity);
    EXPECT_DOUBLE_EQ(opacityIn(*study, study->thumbnail()), RecipeCard::unavailableOpacity);
    // The product is 1 only if neither the note nor anything around it, the card included, has a
    // fading effect. The card must therefore dim its parts separately and not as a whole.
    EXPECT_DOUBLE_EQ(opacityIn(*study, study->missingLabel()), 1.0);
    // Qt ignores click() on a disabled button, so the callback is not reached and the log stays
    // empty.
    study->addButton()->click();
    EXPECT_TRUE(events.isEmpty()) << "a disabled Add does nothing";

    RecipeCard* coding = view->card(QStringLiteral("coding"));
    EXPECT_TRUE(coding->isAvailable());
    EXPECT_EQ(coding->graphicsEffect(), nullptr);
    EXPECT_DOUBLE_EQ(opacityIn(*coding, coding->addButton()), 1.0);
    EXPECT_DOUBLE_EQ(opacityIn(*coding, coding->thumbnail()), 1.0);
    EXPECT_TRUE(coding->addButton()->isEnabled());
    ASSERT_NE(coding->icons(), nullptr);
    EXPECT_EQ(coding->icons()->apps().size(), 2); // editor and terminal; no browser
    EXPECT_EQ(coding->namesText(), QStringLiteral("Code · kitty"));
    // The thumbnail draws one tile for each application found, not one for each place in the
    // recipe.
    EXPECT_EQ(coding->thumbnail()->count(), 2);
    // Names from desktop entries stay plain text.
    EXPECT_EQ(view->card(QStringLiteral("chat"))->namesLabel()->textFormat(), Qt::PlainText);
}

TEST_F(Gallery, AddThenUseItNowClosesFirstAndSwitchesToTheNewMode)
{
    install(everythingButABrowser);
    // Starting from an empty store makes first() below the mode that this test adds.
    store.setModes({});
    const auto view = open();
    RecipeCard* coding = view->card(QStringLiteral("coding"));
    // isVisibleTo asks whether the button would show whenever the view does, so it doesn't depend
    // on the state of the real window.
    EXPECT_TRUE(coding->addButton()->isVisibleTo(view.get()));
    EXPECT_FALSE(coding->useButton()->isVisibleTo(view.get()));

    coding->addButton()->click();
    ASSERT_EQ(store.modes().size(), 1);
    // The view has to find out which mode the callback stored, as the callback returns nothing. It
    // keeps that identifier under the recipe's own, and "Use it now" goes by it.
    EXPECT_EQ(view->model().added().value(QStringLiteral("coding")), store.modes().first().id);
    EXPECT_TRUE(coding->isAdded());
    EXPECT_FALSE(coding->addButton()->isVisibleTo(view.get()));
    EXPECT_TRUE(coding->useButton()->isVisibleTo(view.get()));
    EXPECT_EQ(coding->useButton()->toolTip(), QStringLiteral("Saved. Arranges your windows now."));
    EXPECT_FALSE(view->card(QStringLiteral("meeting"))->isAdded());

    coding->useButton()->click();
    // The log is compared as a whole, so a switch before the closing would fail as surely as a
    // missing event.
    EXPECT_EQ(events, (QStringList{QStringLiteral("add coding"), QStringLiteral("close"), QStringLiteral("use Coding")}));
    EXPECT_EQ(usedIDs, QList<QUuid>{store.modes().first().id});

    // The next opening starts afresh: "Add" everywhere, and adding again stores another mode.
    const auto again = open();
    for (const RecipeCard* card : again->cards())
        EXPECT_FALSE(card->isAdded()) << card->recipe().id.toStdString();
    again->card(QStringLiteral("coding"))->addButton()->click();
    EXPECT_EQ(store.modes().size(), 2);
    // The second addition must point to the newer of the two modes, not to the one the first
    // gallery stored.
    EXPECT_EQ(again->model().added().value(QStringLiteral("coding")), store.modes().last().id);
}

TEST_F(Gallery, AnAddThatStoresNothingKeepsAddAndAUseOfADeletedModeDoesNothing)
{
    install(everythingButABrowser);
    store.setModes({Mode{}}); // a mode that was there before is never taken for the new one
    const auto view = open();
    RecipeCard* meeting = view->card(QStringLiteral("meeting"));

    // The callback now runs without storing anything. The store holds one older mode, and a model
    // that simply took the last one would wrongly mark the card as added.
    storesNothing = true;
    meeting->addButton()->click();
    EXPECT_FALSE(meeting->isAdded());
    EXPECT_TRUE(view->model().added().isEmpty());

    storesNothing = false;
    meeting->addButton()->click();
    ASSERT_TRUE(meeting->isAdded());
    // The mode disappears from the store while the card still offers it, as when it is deleted
    // elsewhere with the gallery open.
    store.deleteMode(view->model().added().value(QStringLiteral("meeting")));
    EXPECT_TRUE(meeting->isAdded()) << "the card keeps Use it now";
    // Drops the two "add" entries, so the check below sees only what the next click causes.
    events.clear();
    meeting->useButton()->click();
    EXPECT_TRUE(events.isEmpty()) << "neither closed nor switched";
    // The mode is looked up in the store at the time of use, so a remembered identifier without a
    // mode gives an empty result.
    EXPECT_FALSE(view->model().modeToUse(QStringLiteral("meeting"), store));
}

TEST_F(Gallery, ReturnPressesDoneAndEscapeDoesNothing)
{
    install(everythingButABrowser);
    const auto view = open();
    // The key goes to an Add button, the place where a button's own handling of Return would show
    // up as an "add" event.
    press(view->card(QStringLiteral("coding"))->addButton(), Qt::Key_Return);
    EXPECT_EQ(events, QStringList{QStringLiteral("close")}) << "Return belongs to Done, not to a card";
    view->doneButton()->click();
    EXPECT_EQ(events, (QStringList{QStringLiteral("close"), QStringLiteral("close")}));
    press(view.get(), Qt::Key_Escape);
    // The count still includes the two closings above; a third event would mean that Escape did
    // something.
    EXPECT_EQ(events.size(), 2);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(Gallery, ARecipeWithOneOrNoApplicationDrawsOneTile)
{
    install({firefox});
    const auto view = open();
    // Only the browser: "study" is available with that one application.
    RecipeCard* study = view->card(QStringLiteral("study"));
    // Stops the test here if the recipe is unavailable, because the icon row used below would then
    // be missing.
    ASSERT_TRUE(study->isAvailable());
    ASSERT_NE(study->icons(), nullptr);
    EXPECT_EQ(study->icons()->apps().size(), 1);
    EXPECT_EQ(study->namesText(), QStringLiteral("Firefox"));
    EXPECT_EQ(study->thumbnail()->count(), 1);
    // One tile takes the whole 58 × 36 less one point on each side, which is 56 × 34, whatever the
    // layout of the recipe.
    EXPECT_EQ(RecipeThumbnail::tileRects(study->thumbnail()->layout(), 1, QSizeF(58, 36)),
              QList<QRectF>{QRectF(1, 1, 56, 34)});
    // "meeting" finds nothing here: one tile, not none.
    RecipeCard* meeting = view->card(QStringLiteral("meeting"));
    EXPECT_FALSE(meeting->isAvailable());
    EXPECT_EQ(meeting->thumbnail()->count(), 1);
    // A count of zero is treated as one, so the thumbnail of an unavailable recipe is not blank.
    EXPECT_EQ(RecipeThumbnail::tileRects(LayoutTemplate::split60, 0, QSizeF(58, 36)).size(), 1);
}

TEST(RecipeThumbnailTiles, KeepAOnePointMarginAndAtLeastTwoPoints)
{
    // Three columns on a 5-point-wide thumbnail: each slot is under 4 points wide.
    const QList<QRectF> narrow = RecipeThumbnail::tileRects(LayoutTemplate::columns3, 3, QSizeF(5, 36));
    // Each slot is 5 / 3, about 1.67 wide, so taking off both margins would leave a negative
    // width; it is raised to 2 instead. The height has room enough and becomes 36 - 2 = 34.
    ASSERT_EQ(narrow.size(), 3);
    for (const QRectF& tile : narrow) {
        EXPECT_DOUBLE_EQ(tile.width(), 2);
        EXPECT_DOUBLE_EQ(tile.height(), 34);
        EXPECT_DOUBLE_EQ(tile.y(), 1);
    }
    // The tile keeps the start of its slot plus the margin, about 2.67, even though the first tile
    // reaches to 3. The minimum width may therefore make neighbours overlap.
    EXPECT_DOUBLE_EQ(narrow.at(1).x(), 5.0 / 3 + 1);

    // Each half is 29 wide and loses a point on both sides, which gives 27; the second one starts
    // at 29 + 1 = 30.
    const QList<QRectF> halves = RecipeThumbnail::tileRects(LayoutTemplate::split50, 2, QSizeF(58, 36));
    EXPECT_EQ(halves, (QList<QRectF>{QRectF(1, 1, 27, 34), QRectF(30, 1, 27, 34)}));
}

TEST(AppIconStackPainting, IconsOverlapAndTheUpperOneAnswers)
{
    ensureApplication();
    const QList<AppRef> apps{{QStringLiteral("a"), QStringLiteral("Alpha")},
                             {QStringLiteral("b"), QStringLiteral("Beta")},
                             {QStringLiteral("c"), QStringLiteral("<b>Gamma</b> & co")}};
    AppIconStack stack(apps, {});
    EXPECT_EQ(AppIconStack::iconRect(0), QRectF(0, 0, 22, 22));
    // Icons are 22 wide but only 18 apart, so each covers 4 of the one before. Three of them need
    // 2 × 18 + 22 = 58, the width in the hint below.
    EXPECT_EQ(AppIconStack::iconRect(1), QRectF(18, 0, 22, 22));
    EXPECT_EQ(stack.sizeHint(), QSize(58, 22));
    EXPECT_EQ(stack.iconAt(QPointF(5, 5)), 0);
    // The point at 20 lies in the first icon, which ends at 22, and in the second, which starts at
    // 18.
    EXPECT_EQ(stack.iconAt(QPointF(20, 5)), 1) << "where two overlap, the later one is on top";
    EXPECT_EQ(stack.iconAt(QPointF(57, 5)), 2);
    // Past the last icon the answer is -1, which callers must not use as an index.
    EXPECT_EQ(stack.iconAt(QPointF(60, 5)), -1);
    // The name is escaped before it is wrapped in html tags, so the tool tip shows its markup as
    // typed.
    EXPECT_EQ(AppIconStack::toolTipText(apps.at(2).name),
              QStringLiteral("<html>&lt;b&gt;Gamma&lt;/b&gt; &amp; co</html>"));
    // No child widgets: the row is one painted widget.
    EXPECT_TRUE(stack.findChildren<QWidget*>().isEmpty());
}

// --- Rendered pictures for people to look at ------------------------------------------

class GalleryRender : public Gallery, public ::testing::WithParamInterface<Appearance::Scheme> {};

TEST_P(GalleryRender, WritesTheGallery)
{
    // Icons from the theme for a few of the applications; the others show the generic one.
    AppIcons themed(catalog, [](const QString& name) { return AppIcons::themeOrFile(name); });
    install(everythingButABrowser);
    auto view = std::make_unique<TemplateGalleryView>(
        store, [this](const ModeRecipe& recipe) { addRecipe(recipe); }, [](const Mode&) {}, [] {},
        TemplateGalleryView::standardColumns(), TemplateGalleryView::AppSources{&installed, &themed});
    // Adding one recipe puts a card with "Use it now" into the picture beside those with "Add".
    view->card(QStringLiteral("meeting"))->addButton()->click();

    QWidget sheet;
    Appearance::apply(sheet, GetParam());
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the sheet to the size its layout asks for, so the picture has exactly the gallery's
    // size, as checked below.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(view.get());
    sheet.show();
    // Lays everything out now instead of waiting for an event loop; the scroll range used below
    // has to be known by then.
    layout->activate();
    const QImage image = sheet.grab().toImage();
    // The end of the list, where the unavailable recipe waits.
    view->scrollArea()->verticalScrollBar()->setValue(view->scrollArea()->verticalScrollBar()->maximum());
    const QImage end = sheet.grab().toImage();
    // The layout made the sheet the parent of the view, which the unique pointer owns too. The
    // sheet is destroyed first and would delete the view a first time. The link is cut before the
    // assertions, as a failing one leaves the test early.
    view->setParent(nullptr);

    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(TemplateGalleryView::width, TemplateGalleryView::height));
    EXPECT_EQ(image.pixelColor(2, 2), Appearance::palette(GetParam()).color(QPalette::Window));
    const QString path = QDir(artefactsDir()).filePath(GetParam() == Appearance::Scheme::dark ? QStringLiteral("gallery-dark.png") : QStringLiteral("gallery-light.png"));
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    const QString endPath = QDir(artefactsDir()).filePath(GetParam() == Appearance::Scheme::dark ? QStringLiteral("gallery-end-dark.png") : QStringLiteral("gallery-end-light.png"));
    EXPECT_TRUE(end.save(endPath)) << endPath.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Appearances, GalleryRender,
                         ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark),
                         schemeName);

// The session's real catalog follows the applications folders: an application installed or
// removed while the program runs changes the gallery at its next opening, not while it is open.
TEST(GalleryOnInstalledEntries, InstalledAndRemovedAppsShowAtTheNextOpening)
{
    ensureApplication();
    TemporaryDataFolders folders;
    ASSERT_TRUE(folders.isValid());
    // Has to come before the platform is created, so that its catalog starts on the temporary
    // folders.
    folders.makeCurrent();
    X11Platform platform;
    AppCatalog& catalog = platform.appCatalog();
    InstalledAppCache installed{catalog};
    // Asks the recipe through the cache and not the catalog, so the answer shows what the cache
    // currently remembers. It is false as well if the table has no such recipe.
    const auto codingAvailable = [&installed] {
        for (const ModeRecipe& recipe : ModeRecipe::all()) {
            if (recipe.id == QLatin1String("coding"))
                return recipe.isAvailable(installed);
        }
        return false;
    };

    {
        // Building the model is what makes the cache look again, so this object matters here
        // although nothing reads it.
        TemplateGalleryModel opening{installed};
        EXPECT_FALSE(codingAvailable());
        ASSERT_TRUE(folders.install(QStringLiteral("code"), "Name=Code\nExec=true\n"));
        // Runs the event loop until the catalog itself knows the new entry. Without this wait the
        // next check could pass simply because the change had not arrived yet.
        ASSERT_TRUE(pumpUntil([&] { return catalog.installedApp(QStringLiteral("code")).has_value(); }, 10000));
        EXPECT_FALSE(codingAvailable()) << "answers stay fixed while one gallery is open";
    }
    {
        TemplateGalleryModel opening{installed};
        EXPECT_TRUE(codingAvailable());
        EXPECT_EQ(opening.recipes().first().id, QStringLiteral("coding")) << "the only available recipe comes first";
        ASSERT_TRUE(folders.uninstall(QStringLiteral("code")));
        // Waits for the removal in the same way, so that the model built next finds the catalog up
        // to date.
        ASSERT_TRUE(pumpUntil([&] { return !catalog.installedApp(QStringLiteral("code")); }, 10000));
    }
    TemplateGalleryModel opening{installed};
    EXPECT_FALSE(codingAvailable());
    // With its application gone, "coding" loses its lead and the table's order counts again, in
    // which "study" stands before it.
    EXPECT_NE(opening.recipes().first().id, QStringLiteral("coding"));
}

} // namespace
