/*
 * Drives a save view through key events and button clicks and checks what reaches its two
 * callbacks and the model it shares with the test. The fixture builds the model, makeView() wires
 * a view to it, and the save callback appends one record per call to a list while the cancel
 * callback bumps a counter. A test therefore acts first and then compares the list, the counter,
 * the model and the widgets. A test that needs other windows has to replace the model before it
 * asks for a view. Visibility checks need the view shown first, because an unshown widget reports
 * itself as not visible.
 */
#include "support/TestApplication.h"

#include "core/Localized.h"
#include "shell/Translations.h"
#include "shell/WindowHost.h"
#include "ui/LayoutThumbnail.h"
#include "ui/SaveModeView.h"
#include "ui/SaveModel.h"
#include "ui/TemplatePicker.h"
#include "ui/TemplateTile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <tuple>

namespace {

// The application id doubles as its displayed name, so a test can find a row and predict its text
// from the same string.
WindowSnapshot window(const QString& app, const QString& title)
{
    WindowSnapshot snapshot;
    snapshot.bundleID = app;
    snapshot.appName = app;
    snapshot.title = title;
    snapshot.width = 800;
    snapshot.height = 600;
    return snapshot;
}

// Titles are unique within the fixture's model, so comparing them checks both which windows were
// handed over and in what order.
QStringList titles(const QList<WindowSnapshot>& windows)
{
    QStringList result;
    for (const WindowSnapshot& w : windows)
        result.append(w.title);
    return result;
}

// The arguments of one call to the save handler, copied so that they can be checked after the call
// has returned.
struct Saved {
    QString name;
    QList<WindowSnapshot> windows;
    std::optional<LayoutTemplate> layoutTemplate;
};

// A save window over three applications (code twice, firefox, terminal) with recording handlers.
class SaveModeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before any widget is created. The model's icon
        // lookup returns an empty icon, which keeps installed applications out of the result.
        ensureApplication();
        model = std::make_shared<SaveModel>(
            QList<WindowSnapshot>{window(QStringLiteral("code"), QStringLiteral("c1")),
                                  window(QStringLiteral("firefox"), QStringLiteral("f1")),
                                  window(QStringLiteral("code"), QStringLiteral("c2")),
                                  window(QStringLiteral("org.gnome.Terminal"), QStringLiteral("t1"))},
            [](const QString&) { return QIcon(); });
    }

    std::unique_ptr<SaveModeView> makeView()
    {
        // Takes whatever model the fixture holds at this moment; assigning another one later does
        // not reach a view already made. The handlers capture the fixture, which outlives the
        // views because those are locals of the test bodies.
        return std::make_unique<SaveModeView>(
            model,
            [this](const QString& name, const QList<WindowSnapshot>& windows, const std::optional<LayoutTemplate>& t) {
                saved.append(Saved{name, windows, t});
            },
            [this] { ++cancelled; });
    }

    // A key as the keyboard delivers it: to the focused field, passed on to the parents that want it.
    static void press(QWidget* target, int key)
    {
        // Both events are sent synchronously, so the effects of a key can be checked as soon as
        // press() returns.
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    }

    // Shared with the view, so a test can change the model directly and also see what the widgets
    // did to it.
    std::shared_ptr<SaveModel> model;
    QList<Saved> saved;
    int cancelled = 0;
};

TEST_F(SaveModeViewTest, ReturnSavesAndEscapeCancelsInsideTheHostWindow)
{
    WindowHost host;
    host.show(QStringLiteral("save"), QStringLiteral("Save new mode"), [this] { return makeView(); });
    // The cast gives null both when the host has no such content and when the content is of
    // another type, hence the assertion before it is used.
    auto* view = qobject_cast<SaveModeView*>(host.content(QStringLiteral("save")));
    ASSERT_NE(view, nullptr);
    QWidget* window = host.window(QStringLiteral("save"));
    ASSERT_TRUE(window->isVisible());

    // The model keeps the text exactly as typed, spaces included; only the name given to the save
    // handler is trimmed.
    view->nameField()->insert(QStringLiteral("  Deep work  "));
    EXPECT_EQ(model->name(), QStringLiteral("  Deep work  "));
    // Rows go from code, firefox, terminal to firefox, code, terminal, so the saved titles start
    // with f1 and both code windows follow together.
    model->moveUp(QStringLiteral("firefox"));
    press(view->nameField(), Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].name, QStringLiteral("Deep work"));
    EXPECT_EQ(titles(saved[0].windows), (QStringList{"f1", "c1", "c2", "t1"}));
    // Nobody picked a template here: mainStack is what the model starts with for three
    // applications.
    EXPECT_EQ(saved[0].layoutTemplate, LayoutTemplate::mainStack);
    EXPECT_EQ(cancelled, 0);

    // Escape only tells the caller; the content stays in its window.
    press(view->nameField(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(saved.size(), 1);

    // Return on a focused check box or button still means "Save mode".
    press(view->cancelButton(), Qt::Key_Return);
    press(view->checkBox(QStringLiteral("code")), Qt::Key_Return);
    EXPECT_EQ(saved.size(), 3);
    EXPECT_EQ(cancelled, 1);

    // Closing the window is neither.
    window->close();
    EXPECT_EQ(saved.size(), 3);
    EXPECT_EQ(cancelled, 1);
}

TEST_F(SaveModeViewTest, ButtonsCallTheirHandlersAndNothingElse)
{
    auto view = makeView();
    // Dropping the default mainStack first makes the absent template in the saved record a real
    // choice passed through.
    model->setLayoutTemplate(std::nullopt);
    view->saveButton()->click();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].name.isEmpty());
    EXPECT_EQ(saved[0].layoutTemplate, std::nullopt);
    // The save count is compared again after the close below, so a cancel that also saved would be
    // noticed.
    view->cancelButton()->click();
    EXPECT_EQ(cancelled, 1);

    // A view that is a window of its own: its close button calls neither and it closes.
    view->show();
    EXPECT_TRUE(view->close());
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(cancelled, 1);
}

TEST_F(SaveModeViewTest, NothingCheckedDisablesSaveAndReturn)
{
    auto view = makeView();
    view->show(); // Return presses only a visible default button
    // All applications start checked, so one click on each box leaves nothing included.
    for (const QString& id : {QStringLiteral("code"), QStringLiteral("firefox"), QStringLiteral("org.gnome.Terminal")})
        view->checkBox(id)->click();
    EXPECT_TRUE(model->included().isEmpty());
    EXPECT_FALSE(view->saveButton()->isEnabled());
    // The picker still draws miniatures for two windows when none are selected, as it needs
    // something to show.
    EXPECT_EQ(view->picker()->windowCount(), 2);
    press(view->nameField(), Qt::Key_Return);
    // Calling accept() directly goes round the disabled button, so this checks that the view
    // itself refuses to save an empty selection.
    view->accept();
    EXPECT_TRUE(saved.isEmpty());

    // Checking a single row again is enough to enable saving, and only that row's window, f1, is
    // handed over.
    view->checkBox(QStringLiteral("firefox"))->click();
    EXPECT_TRUE(view->saveButton()->isEnabled());
    press(view->nameField(), Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(titles(saved[0].windows), QStringList{"f1"});
}

TEST_F(SaveModeViewTest, UpButtonsReorderRowsOnlyWhileATemplateIsChosen)
{
    auto view = makeView();
    view->show();
    ASSERT_EQ(model->layoutTemplate(), LayoutTemplate::mainStack);
    // The picker counts windows, not applications: three rows, but four windows because code has
    // two.
    EXPECT_EQ(view->picker()->windowCount(), 4);
    EXPECT_EQ(view->footnote()->text(),
              localized(QStringLiteral("The first app gets the main spot. Use ↑ to change the order.")));
    EXPECT_TRUE(view->upButton(QStringLiteral("code"))->isVisible());
    // The first row has nothing above it, so its button is shown but disabled.
    EXPECT_FALSE(view->upButton(QStringLiteral("code"))->isEnabled());
    EXPECT_TRUE(view->upButton(QStringLiteral("firefox"))->isEnabled());

    // After the move the disabled state has to follow the position, not the application: firefox
    // is now first and loses its button, code gains one.
    view->upButton(QStringLiteral("firefox"))->click();
    EXPECT_EQ(view->rowOrder(), (QStringList{"firefox", "code", "org.gnome.Terminal"}));
    EXPECT_FALSE(view->upButton(QStringLiteral("firefox"))->isEnabled());
    EXPECT_TRUE(view->upButton(QStringLiteral("code"))->isEnabled());

    // "As arranged": no up buttons, the other footnote, the order kept.
    for (TemplateTile* tile : view->picker()->shownTiles()) {
        // The tile carrying no template stands for keeping the windows as arranged.
        if (!tile->layoutTemplate())
            tile->click();
    }
    EXPECT_EQ(model->layoutTemplate(), std::nullopt);
    EXPECT_FALSE(view->upButton(QStringLiteral("code"))->isVisible());
    EXPECT_EQ(view->footnote()->text(),
              localized(QStringLiteral("Unchecked apps are left alone when you switch to this mode.")));
    view->saveButton()->click();
    ASSERT_EQ(saved.size(), 1);
    // The firefox move made earlier still decides the saved order although no template is left to
    // use it.
    EXPECT_EQ(titles(saved[0].windows), (QStringList{"f1", "c1", "c2", "t1"}));
}

TEST_F(SaveModeViewTest, ApplicationNamesAreShownAsTheyAre)
{
    // Replaced before makeView(), which reads the member. The name holds both markup and an
    // ampersand, the two things a widget might interpret.
    model = std::make_shared<SaveModel>(QList<WindowSnapshot>{window(QStringLiteral("<b>AT&T</b>"), QStringLiteral("x"))},
                                        [](const QString&) { return QIcon(); });
    auto view = makeView();
    // Rows are looked up by the raw identity; the doubled ampersand exists only in the displayed
    // text.
    QCheckBox* check = view->checkBox(QStringLiteral("<b>AT&T</b>"));
    ASSERT_NE(check, nullptr);
    // Button texts take "&" as a mnemonic marker; doubled, it shows as itself.
    EXPECT_EQ(check->text(), QStringLiteral("<b>AT&&T</b>"));
    // One application: no template, no up buttons, the picker drawn for 2 windows.
    EXPECT_EQ(model->layoutTemplate(), std::nullopt);
    EXPECT_EQ(view->picker()->windowCount(), 2);
    view->show();
    EXPECT_FALSE(view->upButton(QStringLiteral("<b>AT&T</b>"))->isVisible());
}

} // namespace

// The list is as tall as its rows, which their applications' icons make taller than their
// text alone, up to 180; only a longer list scrolls.
TEST_F(SaveModeViewTest, AppListGrowsWithItsRowsThenScrolls)
{
    // A real picture is needed here, since the empty icons used elsewhere would not make the rows
    // taller than their text.
    QPixmap picture(64, 64);
    picture.fill(Qt::darkCyan);
    const QIcon icon(picture);
    for (const int apps : {2, 4, 9}) {
        QList<WindowSnapshot> windows;
        for (int i = 0; i < apps; ++i)
            windows.append(window(QStringLiteral("app%1").arg(i), QStringLiteral("w%1").arg(i)));
        // The icon is captured by value, so the lookup does not depend on the loop's locals.
        model = std::make_shared<SaveModel>(windows, [icon](const QString&) { return icon; });
        auto view = makeView();
        view->show();
        // The layouts settle through posted requests.
        QCoreApplication::sendPostedEvents();
        QScrollArea* list = view->appList();
        // The content's own size hint is the height the list would need to show its rows without
        // scrolling.
        const int rows = list->widget()->sizeHint().height();
        if (rows <= SaveModeView::listMaximumHeight) {
            EXPECT_EQ(list->height(), rows) << apps;
            EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << apps;
        } else {
            EXPECT_EQ(list->height(), SaveModeView::listMaximumHeight) << apps;
            EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << apps;
        }
        // Pins which branch each count must take: 2 and 4 rows have to fit and 9 must not. Without
        // it the loop could pass without ever testing the scrolling case.
        EXPECT_EQ(apps < 9, rows <= SaveModeView::listMaximumHeight) << apps;
    }
}

// A row counts its windows in the language's plural forms.
TEST_F(SaveModeViewTest, RowsCountWindowsInPluralForms)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale indonesian(QLocale::Indonesian, QLocale::Indonesia);
    for (const auto& [locale, one, two] :
         {std::tuple{english, "1 window", "2 windows"}, std::tuple{indonesian, "1 jendela", "2 jendela"}}) {
        // Has to exist before the view, whose labels take their wording when they are built. Being
        // declared first, it is also destroyed after the view in each pass.
        const Translations translations(locale);
        auto view = makeView();
        QStringList counts;
        // The count labels are recognised by their endings. Both English forms are listed because
        // "2 windows" does not end with "window".
        for (const QLabel* label : view->findChildren<QLabel*>()) {
            if (label->text().endsWith(QLatin1String("window")) || label->text().endsWith(QLatin1String("windows"))
                || label->text().endsWith(QLatin1String("jendela")))
                counts.append(label->text());
        }
        // Sorting makes the check independent of the order in which the labels are found. Firefox
        // and the terminal have one window each and code has two, giving one, one, two.
        counts.sort();
        EXPECT_EQ(counts, (QStringList{one, one, two})) << locale.name().toStdString();
    }
}
