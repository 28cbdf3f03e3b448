/*
 * Checks the save model without any widgets: how captured windows become application rows, which
 * template is preselected, and which windows come out in what order. Most tests build a model from
 * a list of windows, change it through its setters and moveUp(), then compare the selected or
 * previewed windows by title. Row order and the set of included applications together decide that
 * result, while the template affects only the frames of the preview. Signal counters show that
 * calls which change nothing stay silent. The last test swaps the empty icon lookup for one backed
 * by a simulated catalog.
 */
#include "support/TestApplication.h"

#include "modes/Layout.h"
#include "platform/sim/SimAppCatalog.h"
#include "ui/AppIcons.h"
#include "ui/SaveModel.h"
#include "ui/SymbolIcons.h"

#include <gtest/gtest.h>

namespace {

// The frame defaults serve tests in which geometry plays no part.
WindowSnapshot window(const QString& app, const QString& title, double x = 0, double y = 0, double width = 800,
                      double height = 600)
{
    WindowSnapshot snapshot;
    snapshot.bundleID = app;
    // Takes the part after the last dot, so org.gnome.Terminal is named Terminal; an id without a
    // dot, such as code, is used whole.
    snapshot.appName = app.section(QLatin1Char('.'), -1);
    snapshot.title = title;
    snapshot.x = x;
    snapshot.y = y;
    snapshot.width = width;
    snapshot.height = height;
    return snapshot;
}

QStringList titles(const QList<WindowSnapshot>& windows)
{
    QStringList result;
    for (const WindowSnapshot& w : windows)
        result.append(w.title);
    return result;
}

// Reads the identities in row order into a list of its own, so a caller can change the model while
// looping over the result.
QStringList rowIDs(const SaveModel& model)
{
    QStringList result;
    for (const SaveModel::AppEntry& entry : model.apps())
        result.append(entry.id);
    return result;
}

// Counts the announcements of one signal.
template <typename Signal>
std::shared_ptr<int> countEmissions(SaveModel& model, Signal signal)
{
    // The counter is shared between the caller and the connected lambda, so it stays valid
    // whichever goes first. Only signals sent after this call are counted, which leaves out
    // anything that happened during construction.
    auto count = std::make_shared<int>(0);
    QObject::connect(&model, signal, &model, [count] { ++*count; });
    return count;
}

// A model whose icons are not looked up (no desktop entries are read).
std::unique_ptr<SaveModel> makeModel(const QList<WindowSnapshot>& windows)
{
    return std::make_unique<SaveModel>(windows, [](const QString&) { return QIcon(); });
}

// Three applications, captured interleaved: code, firefox, code, terminal, firefox.
QList<WindowSnapshot> interleaved()
{
    // The frames differ from one another, so a preview that kept a captured frame where a template
    // slot was due would show up as a difference.
    return {window(QStringLiteral("code"), QStringLiteral("c1"), 0, 0, 900, 700),
            window(QStringLiteral("firefox"), QStringLiteral("f1"), 100, 50, 1000, 800),
            window(QStringLiteral("code"), QStringLiteral("c2"), 40, 40, 900, 700),
            window(QStringLiteral("org.gnome.Terminal"), QStringLiteral("t1"), 500, 500, 600, 400),
            window(QStringLiteral("firefox"), QStringLiteral("f2"), 200, 100, 1000, 800)};
}

class SaveModelTest : public ::testing::Test {
protected:
    // Icons and pixmaps need the application object, so it is created before a test body runs.
    void SetUp() override { ensureApplication(); }
};

TEST_F(SaveModelTest, GroupsWindowsIntoRowsInOrderOfFirstAppearance)
{
    QList<WindowSnapshot> windows = interleaved();
    // Identities compare exactly: a different case is a different application.
    windows.append(window(QStringLiteral("Code"), QStringLiteral("C1")));
    // Index 2 is the second code window. Its different name must neither split the row nor rename
    // it.
    windows[2].appName = QStringLiteral("A later name"); // the first window names the row
    const auto model = makeModel(windows);

    // Grouping affects only the rows; the captured list keeps its interleaved order and its
    // contents.
    EXPECT_EQ(model->windows(), windows);
    ASSERT_EQ(rowIDs(*model), (QStringList{QStringLiteral("code"), QStringLiteral("firefox"),
                                           QStringLiteral("org.gnome.Terminal"), QStringLiteral("Code")}));
    EXPECT_EQ(model->apps()[0].name, QStringLiteral("code"));
    const QList<qint64> counts{model->apps()[0].windowCount, model->apps()[1].windowCount,
                               model->apps()[2].windowCount, model->apps()[3].windowCount};
    EXPECT_EQ(counts, (QList<qint64>{2, 2, 1, 1}));
    // Each application starts out checked, so saving without touching anything covers the whole
    // capture.
    EXPECT_EQ(model->included(), (QSet<QString>{QStringLiteral("code"), QStringLiteral("firefox"),
                                                QStringLiteral("org.gnome.Terminal"), QStringLiteral("Code")}));
    EXPECT_TRUE(model->name().isEmpty());
}

TEST_F(SaveModelTest, DefaultTemplateCountsApplicationsNotWindows)
{
    // One capture size with the template expected to be preselected and the number of windows the
    // picker should draw.
    struct Case {
        int apps;
        int windowsPerApp;
        std::optional<LayoutTemplate> expected;
        int pickerCount;
    };
    // Two, three and four applications preselect split50, mainStack and grid; one, or five and
    // more, preselect none. The picker count is the number of windows but at least 2: one
    // application with one window gives 2, two with three each give 6.
    const Case cases[] = {
        {1, 1, std::nullopt, 2},
        {1, 3, std::nullopt, 3},
        {2, 1, LayoutTemplate::split50, 2},
        {2, 3, LayoutTemplate::split50, 6},
        {3, 1, LayoutTemplate::mainStack, 3},
        {4, 1, LayoutTemplate::grid, 4},
        {5, 1, std::nullopt, 5},
        {7, 1, std::nullopt, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.apps << " apps x " << c.windowsPerApp);
        QList<WindowSnapshot> windows;
        // The outer loop runs over windows, so the applications alternate (app0, app1, app0, app1)
        // and the model has to group them before counting.
        for (int w = 0; w < c.windowsPerApp; ++w) {
            for (int a = 0; a < c.apps; ++a)
                windows.append(window(QStringLiteral("app%1").arg(a), QStringLiteral("w%1").arg(w)));
        }
        const auto model = makeModel(windows);
        EXPECT_EQ(model->layoutTemplate(), c.expected);
        EXPECT_EQ(model->pickerWindowCount(), c.pickerCount);
    }
    // Two applications with five windows between them: still split50, miniatures of 5.
    const auto model = makeModel({window(QStringLiteral("a"), QStringLiteral("1")), window(QStringLiteral("a"), QStringLiteral("2")),
                                  window(QStringLiteral("a"), QStringLiteral("3")), window(QStringLiteral("b"), QStringLiteral("4")),
                                  window(QStringLiteral("b"), QStringLiteral("5"))});
    EXPECT_EQ(model->layoutTemplate(), LayoutTemplate::split50);
    EXPECT_EQ(model->pickerWindowCount(), 5);
}

TEST_F(SaveModelTest, SelectedWindowsFollowTheRowOrderThenCaptureOrder)
{
    const auto model = makeModel(interleaved());
    // The capture order was c1, f1, c2, t1, f2: windows are gathered row by row, and inside a row
    // they keep the order in which they were captured.
    EXPECT_EQ(titles(model->selectedWindows()), (QStringList{"c1", "c2", "f1", "f2", "t1"}));

    const auto included = countEmissions(*model, &SaveModel::includedChanged);
    model->setIncluded(QStringLiteral("firefox"), false);
    EXPECT_EQ(titles(model->selectedWindows()), (QStringList{"c1", "c2", "t1"}));
    model->setIncluded(QStringLiteral("firefox"), false);  // no change, no announcement
    model->setIncluded(QStringLiteral("not.a.row"), true); // only rows can be checked
    // Three calls, one announcement: only the first one changed the set.
    EXPECT_EQ(*included, 1);
    EXPECT_FALSE(model->included().contains(QStringLiteral("not.a.row")));

    // Unchecking did not remove the row, so firefox returns to its old place, second, rather than
    // to the end.
    model->setIncluded(QStringLiteral("firefox"), true);
    // Each call moves the row up by one, so the terminal needs two to get from third place to
    // first.
    model->moveUp(QStringLiteral("org.gnome.Terminal"));
    model->moveUp(QStringLiteral("org.gnome.Terminal"));
    EXPECT_EQ(titles(model->selectedWindows()), (QStringList{"t1", "c1", "c2", "f1", "f2"}));
}

TEST_F(SaveModelTest, MoveUpSwapsWithThePreviousRowOnly)
{
    const auto model = makeModel(interleaved());
    const auto apps = countEmissions(*model, &SaveModel::appsChanged);
    model->moveUp(QStringLiteral("code"));      // already first
    model->moveUp(QStringLiteral("not.a.row")); // unknown
    // Neither call can move anything, and the signal must not claim otherwise.
    EXPECT_EQ(*apps, 0);
    EXPECT_EQ(rowIDs(*model), (QStringList{"code", "firefox", "org.gnome.Terminal"}));

    model->moveUp(QStringLiteral("firefox"));
    EXPECT_EQ(*apps, 1);
    EXPECT_EQ(rowIDs(*model), (QStringList{"firefox", "code", "org.gnome.Terminal"}));
    // Dropping the template keeps the new order; it still orders the saved windows.
    model->setLayoutTemplate(std::nullopt);
    EXPECT_EQ(titles(model->selectedWindows()), (QStringList{"f1", "f2", "c1", "c2", "t1"}));
}

TEST_F(SaveModelTest, NothingCheckedCannotBeSaved)
{
    const auto model = makeModel(interleaved());
    // The identities are copied out first, so the loop does not walk the model's own list while
    // changing it.
    for (const QString& id : rowIDs(*model))
        model->setIncluded(id, false);
    EXPECT_FALSE(model->canSave());
    EXPECT_TRUE(model->selectedWindows().isEmpty());
    // With nothing selected the count stops at 2 instead of falling to 0, so the picker still has
    // miniatures to draw.
    EXPECT_EQ(model->pickerWindowCount(), 2);
    const ScreenList screens{{ScreenInfo{QRectF(0, 0, 1920, 1080), QRectF(0, 32, 1920, 1048)}}, 0};
    // A valid screen is supplied, so the empty preview can only come from the empty selection.
    EXPECT_TRUE(model->previewWindows(screens, 8).isEmpty());
    model->setIncluded(QStringLiteral("firefox"), true);
    EXPECT_TRUE(model->canSave());
}

TEST_F(SaveModelTest, PreviewPlacesTheTemplateOnTheMainScreen)
{
    const auto model = makeModel(interleaved());
    ASSERT_EQ(model->layoutTemplate(), LayoutTemplate::mainStack);
    // The main screen is deliberately second in the list and offset by 1280, so using the first
    // screen or ignoring the origin gives wrong frames. Its available area also starts 32 lower
    // than its full frame.
    const ScreenInfo side{QRectF(0, 0, 1280, 1024), QRectF(0, 0, 1280, 1024)};
    const ScreenInfo main{QRectF(1280, 0, 1920, 1080), QRectF(1280, 32, 1920, 1048)};
    const ScreenList screens{{side, main}, 1};

    // Reordering before the preview shows that slots are given out in row order: f1 takes the
    // first slot, where c1 would have been.
    model->moveUp(QStringLiteral("firefox"));
    const QList<WindowSnapshot> preview = model->previewWindows(screens, 8);
    ASSERT_EQ(titles(preview), (QStringList{"f1", "f2", "c1", "c2", "t1"}));
    // Five slots for three applications, because each window gets its own. The expected frames use
    // the same area and the same 8 that the preview was given.
    const QList<QRectF> slots = LayoutTemplates::unitRects(LayoutTemplate::mainStack, 5);
    const QRectF area = Layout::axVisibleFrame(main);
    for (qsizetype i = 0; i < preview.size(); ++i)
        EXPECT_EQ(preview[i].frame(), Layout::frame(slots[i], area, 8)) << i;

    // Without a template the captured frames stay; without any screen nothing moves either.
    model->setLayoutTemplate(std::nullopt);
    EXPECT_EQ(model->previewWindows(screens, 8), model->selectedWindows());
    // A template is set again, so the unchanged frames below are due to the empty screen list and
    // not to a missing template.
    model->setLayoutTemplate(LayoutTemplate::grid);
    EXPECT_EQ(model->previewWindows(ScreenList{}, 8), model->selectedWindows());
}

TEST_F(SaveModelTest, NameIsHandedOverWithoutSurroundingWhiteSpace)
{
    const auto model = makeModel(interleaved());
    const auto named = countEmissions(*model, &SaveModel::nameChanged);
    // Only the ends are trimmed: the two spaces inside "A  B" stay, and a name of nothing but
    // spaces becomes empty.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  Deep work \t"), QStringLiteral("Deep work")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("\tA  B"), QStringLiteral("A  B")},
        {QString(), QString()},
    };
    for (const auto& [typed, handed] : cases) {
        model->setName(typed);
        // The typed text has to stay untouched, otherwise a space could vanish from the field
        // while the user is still typing the next word.
        EXPECT_EQ(model->name(), typed);
        EXPECT_EQ(model->trimmedName(), handed);
    }
    // Each case differs from the name before it, including the last, which goes back to empty, so
    // all four count as changes.
    EXPECT_EQ(*named, 4);
}

TEST_F(SaveModelTest, IconsOfApplicationsThatAreNotInstalledAreTheAppSymbol)
{
    SimAppCatalog catalog;
    // The id and the icon name differ on purpose: the lookup has to go from code through the
    // catalog to vscode.
    catalog.addInstalled(InstalledApp{QStringLiteral("code"), QStringLiteral("Code"), QStringLiteral("vscode"), {}});
    QStringList loaded;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // Records each name it is asked for and knows only vscode, so the list tells which
    // applications got as far as loading an icon.
    AppIcons icons(catalog, [&](const QString& name) {
        loaded.append(name);
        return name == QLatin1String("vscode") ? QIcon(red) : QIcon();
    });

    const SaveModel model({window(QStringLiteral("code"), QStringLiteral("c")), window(QStringLiteral("gone.app"), QStringLiteral("g"))},
                          [&](const QString& id) { return SaveModel::appIcon(catalog, icons, id); });
    ASSERT_EQ(model.apps().size(), 2);
    // A pixel from the middle of the 16 by 16 image is enough to recognise the red picture the
    // loader supplied.
    EXPECT_EQ(model.apps()[0].icon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // The fallback is compared by icon name, so it does not depend on how the symbol is drawn.
    EXPECT_EQ(model.apps()[1].icon.name(), SymbolIcons::icon(QStringLiteral("app")).name());
    // The missing application never reached the installed-icon lookup.
    EXPECT_EQ(loaded, QStringList{QStringLiteral("vscode")});
}

} // namespace
