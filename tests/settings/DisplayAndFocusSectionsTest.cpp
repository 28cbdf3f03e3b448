/*
 * Checks two settings sections: one lists the display setups saved in a mode, the other edits the
 * apps a mode quits and its desktop picture. Both fixtures put a mode in through `editor.show`,
 * click the section's own buttons or menu items, and then compare the stored mode with the redrawn
 * rows. The displays come from a string the test can change, while running apps and the picture
 * dialog come from simulated objects. A recurring rule is that removing the last entry leaves an
 * empty container, not an absent one.
 */
#include "settings/DisplaySetupsSection.h"
#include "settings/FocusSection.h"

#include "modes/Focus.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDesktopPicture.h"
#include "settings/FakeDialogs.h"
#include "settings/SectionHarness.h"
#include "settings/SectionListRow.h"
#include "support/TestApplication.h"
#include "ui/SymbolButton.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Expected when the mode has a setup for the displays connected now. Both captions are compared
// literally, so a change of wording in the section has to be repeated here.
const QString savedCaption = QStringLiteral(
    "Plug in or unplug a display, arrange your windows, then click “Update with current layout”: this mode remembers "
    "each setup and picks the right one by itself.");
const QString unsavedCaption = QStringLiteral(
    "No arrangement is saved for the displays connected now. Arrange your windows, then click “Update with current "
    "layout”.");

QStringList labels(const QList<SectionListRow*>& rows)
{
    QStringList texts;
    for (const SectionListRow* row : rows)
        texts.append(row->label());
    return texts;
}

// Unmarked rows contribute an empty string, so positions in the result match the rows and show
// which one carries the mark.
QStringList notes(const QList<SectionListRow*>& rows)
{
    QStringList texts;
    for (const SectionListRow* row : rows)
        texts.append(row->note());
    return texts;
}

// The window lists stay empty because these tests depend only on the keys. The map sorts its keys,
// so the order in which they are passed does not matter.
QMap<QString, QList<WindowSnapshot>> layoutsFor(const QStringList& keys)
{
    QMap<QString, QList<WindowSnapshot>> layouts;
    for (const QString& key : keys)
        layouts.insert(key, {});
    return layouts;
}

class DisplaySetupsSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        // The section receives a function instead of a value, so a test can change `connected` and
        // see the effect at the next redraw.
        editor.section =
            std::make_unique<DisplaySetupsSection>([this] { return connected; }, editor.change());
    }

    DisplaySetupsSection& section() { return *editor.section; }

    // Declared before `editor` so that it outlives the section whose callback reads it.
    QString connected = QStringLiteral("1440x900");
    SectionHarness<DisplaySetupsSection> editor;
};

TEST_F(DisplaySetupsSectionTest, ListsTheSetupsInTextOrderAndMarksTheOneConnectedNow)
{
    Mode mode;
    mode.layouts = layoutsFor({QStringLiteral("2560x1440"), QStringLiteral("1440x900+2560x1440"), QStringLiteral("1440x900")});
    editor.show(mode);

    // Plain text order puts `1440x900` before `1440x900+2560x1440`, since a prefix sorts first,
    // and both before `2560x1440`. In the labels the part after the plus sign counts as a second
    // display.
    EXPECT_EQ(DisplaySetupsSection::orderedKeys(mode),
              (QStringList{QStringLiteral("1440x900"), QStringLiteral("1440x900+2560x1440"), QStringLiteral("2560x1440")}));
    EXPECT_EQ(labels(section().rows()),
              (QStringList{QStringLiteral("One display (1440×900)"), QStringLiteral("2 displays (1440×900, 2560×1440)"),
                           QStringLiteral("One display (2560×1440)")}));
    EXPECT_EQ(notes(section().rows()), (QStringList{QStringLiteral("Connected now"), QString(), QString()}));
    EXPECT_EQ(section().caption()->text(), savedCaption);
    EXPECT_EQ(editor.writes, 0);

    // The mark follows the displays at each redraw.
    connected = QStringLiteral("1440x900+2560x1440");
    editor.show(mode);
    EXPECT_EQ(notes(section().rows()), (QStringList{QString(), QStringLiteral("Connected now"), QString()}));
}

TEST_F(DisplaySetupsSectionTest, WithoutASetupForTheDisplaysNowTheCaptionSaysSo)
{
    // Three ways of having no match for `1440x900`: no map, an empty map, and a map holding other
    // setups only. The last one still lists its two rows, so the caption depends on the match and
    // not on whether the list is empty.
    const QList<std::optional<QMap<QString, QList<WindowSnapshot>>>> cases = {
        std::nullopt, layoutsFor({}), layoutsFor({QStringLiteral("2560x1440"), QStringLiteral("1920x1080")})};
    for (const auto& layouts : cases) {
        Mode mode;
        mode.layouts = layouts;
        editor.show(mode);
        EXPECT_EQ(section().rows().size(), layouts ? layouts->size() : 0);
        EXPECT_EQ(section().caption()->text(), unsavedCaption);
    }

    // A setup saved while no display was connected.
    Mode mode;
    // An empty key has to count as no displays, not as one display with a blank name.
    mode.layouts = layoutsFor({QString()});
    editor.show(mode);
    EXPECT_EQ(labels(section().rows()), QStringList{QStringLiteral("0 displays ()")});
}

TEST_F(DisplaySetupsSectionTest, RemovingTheLastSetupLeavesAnEmptyButPresentMap)
{
    Mode mode;
    mode.layouts = layoutsFor({QStringLiteral("2560x1440"), QStringLiteral("1440x900")});
    editor.show(mode);

    section().rows().at(1)->removeButton()->click(); // 2560x1440
    EXPECT_EQ(editor.writes, 1);
    // The rows are sorted, so index 1 was `2560x1440` although that key was passed first. Checking
    // the remaining key proves that the click removed the setup of its own row.
    EXPECT_EQ(editor.mode.layouts->keys(), QStringList{QStringLiteral("1440x900")});
    EXPECT_EQ(labels(section().rows()), QStringList{QStringLiteral("One display (1440×900)")});

    section().rows().at(0)->removeButton()->click();
    ASSERT_TRUE(editor.mode.layouts.has_value());
    EXPECT_TRUE(editor.mode.layouts->isEmpty());
    // If the key were missing, `value` would return an undefined value, which is not equal to an
    // empty object. This therefore checks that the emptied map is still written out.
    EXPECT_EQ(editor.mode.toJson().value(QStringLiteral("layouts")), QJsonObject());
    EXPECT_TRUE(section().rows().isEmpty());
    EXPECT_EQ(section().caption()->text(), unsavedCaption);
}

// The quit list and the picture, with applications running on a simulated desktop.
class FocusSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(folder.isValid());
        editor.section = std::make_unique<FocusSection>(focus, dialogs, AppIconStack::IconSource{}, editor.change());
    }

    FocusSection& section() { return *editor.section; }

    void run(qint64 pid, const QString& bundleID, const QString& name)
    {
        desktop.addApp(SimAppSpec{pid, bundleID, name});
    }

    QStringList menuItems()
    {
        // The menu is never opened on screen here, so it is filled by hand before its actions are
        // read.
        section().fillAddMenu();
        QStringList texts;
        // Disabled items are put in parentheses, which lets a plain text comparison tell a hint
        // from an app that can be picked.
        for (const QAction* action : section().addMenu()->actions())
            texts.append(action->isEnabled() ? action->text() : QStringLiteral("(%1)").arg(action->text()));
        return texts;
    }

    // Matches the raw action text, so an ampersand has to be given doubled, as the menu holds it.
    // It returns right after the trigger, because that changes the mode and the remaining actions
    // are no longer of interest.
    void pick(const QString& text)
    {
        section().fillAddMenu();
        for (QAction* action : section().addMenu()->actions()) {
            if (action->text() == text) {
                action->trigger();
                return;
            }
        }
        // Records a failure without ending the test, so the expectations after the call still run.
        ADD_FAILURE() << "no menu item " << text.toStdString();
    }

    // Order matters from here on: members are built top to bottom and destroyed in reverse.
    // `preferences` needs the folder's path, `focus` needs the four objects before it, and
    // `editor` comes last so that its section goes first.
    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop desktop{clock};
    SimDesktopPicture picture;
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    ManualWorkQueues queues{clock};
    Focus focus{desktop, picture, preferences, queues};
    FakeDialogs dialogs;
    SectionHarness<FocusSection> editor;
};

AppRef app(const char* bundleID, const char* name)
{
    return AppRef{QString::fromUtf8(bundleID), QString::fromUtf8(name)};
}

TEST_F(FocusSectionTest, TheAddMenuOffersTheRunningAppsTheModeDoesNotUseAndAddsThePickedOneLast)
{
    Mode mode;
    editor.show(mode);
    // With no app to offer, the menu holds one disabled hint instead of being empty.
    EXPECT_EQ(menuItems(), QStringList{QStringLiteral("(Open the app first, then add it here)")});

    run(1, QStringLiteral("quorvant"), QStringLiteral("Quorvant"));
    run(2, QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Files"));
    run(3, QStringLiteral("slack"), QStringLiteral("Slack"));
    run(4, QStringLiteral("code"), QStringLiteral("Code"));
    run(5, QStringLiteral("at-t"), QStringLiteral("AT&T Chat"));
    run(6, QStringLiteral("thunderbird"), QStringLiteral("Thunderbird"));
    // Of the six running apps, number 4 drops out because the mode has a window of it and number 6
    // because it is already on the quit list. Numbers 1 and 2 are not offered either, which leaves
    // 5 and 3, listed in that order.
    mode.windows = {WindowSnapshot{QStringLiteral("code"), QStringLiteral("Code"), {}, 0, 0, 0, 800, 600}};
    mode.quitApps = QList<AppRef>{app("thunderbird", "Thunderbird")};
    editor.show(mode);
    // Opening the menu asks again: an application started since the last redraw is offered.
    EXPECT_EQ(menuItems(), (QStringList{QStringLiteral("AT&&T Chat"), QStringLiteral("Slack")}));

    pick(QStringLiteral("Slack"));
    EXPECT_EQ(editor.writes, 1);
    EXPECT_EQ(editor.mode.quitApps, (QList<AppRef>{app("thunderbird", "Thunderbird"), app("slack", "Slack")}));
    EXPECT_EQ(labels(section().rows()), (QStringList{QStringLiteral("Thunderbird"), QStringLiteral("Slack")}));
    EXPECT_EQ(section().rows().last()->symbol(), QStringLiteral("xmark.app"));
    // The menu is filled anew from the changed mode, so the app just added is no longer offered.
    EXPECT_EQ(menuItems(), QStringList{QStringLiteral("AT&&T Chat")});

    pick(QStringLiteral("AT&&T Chat"));
    // Qt reads a single ampersand in a menu text as a shortcut mark, so the menu doubles it. The
    // stored name must be the real one with a single ampersand.
    EXPECT_EQ(editor.mode.quitApps->last(), app("at-t", "AT&T Chat"));
    EXPECT_EQ(menuItems(), QStringList{QStringLiteral("(Open the app first, then add it here)")});

    // An absent list is created by the first addition.
    Mode fresh;
    editor.show(fresh);
    pick(QStringLiteral("Slack"));
    EXPECT_EQ(editor.mode.quitApps, QList<AppRef>{app("slack", "Slack")});
}

TEST_F(FocusSectionTest, RemovingAnAppRemovesEachOfItsEntriesAndKeepsTheListPresent)
{
    Mode mode;
    // Two entries share an identifier but not a name. Each gets its own row, yet removal goes by
    // identifier, so clicking row 2 also takes away row 0 and leaves one entry.
    mode.quitApps =
        QList<AppRef>{app("slack", "Slack"), app("discord", "Discord"), app("slack", "Slack (old name)")};
    editor.show(mode);
    ASSERT_EQ(section().rows().size(), 3);

    section().rows().at(2)->removeButton()->click();
    EXPECT_EQ(editor.mode.quitApps, QList<AppRef>{app("discord", "Discord")});
    EXPECT_EQ(labels(section().rows()), QStringList{QStringLiteral("Discord")});

    section().rows().at(0)->removeButton()->click();
    // The list must stay present when emptied; the assertion also guards the dereference on the
    // next line.
    ASSERT_TRUE(editor.mode.quitApps.has_value());
    EXPECT_TRUE(editor.mode.quitApps->isEmpty());
    EXPECT_TRUE(section().rows().isEmpty());
    // One write per click, even though the first click removed two entries.
    EXPECT_EQ(editor.writes, 2);
}

TEST_F(FocusSectionTest, APictureIsChosenFromThePicturesFolderShownByItsNameAndRemoved)
{
    Mode mode;
    editor.show(mode);
    EXPECT_TRUE(section().shownPicture().isEmpty());
    // `isHidden` reports whether the button itself was hidden, so the result does not depend on
    // the section's window being on screen.
    EXPECT_TRUE(section().removePictureButton()->isHidden());

    // Cancelled: nothing changes.
    section().choosePictureButton()->click();
    EXPECT_EQ(editor.writes, 0);
    // Stops the test if the dialog was never asked for, since `first` on an empty list is not
    // allowed.
    ASSERT_EQ(dialogs.pictureFolders.size(), 1);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The expected start folder depends on the machine: the pictures folder if it exists,
    // otherwise the home folder.
    EXPECT_EQ(dialogs.pictureFolders.first(), QFileInfo(pictures).isDir() ? pictures : QDir::homePath());

    // The test creates no such file, so the section has to store the path as given and take the
    // shown name from its last part. The spaces and comma check that the name is not cut short.
    dialogs.picture = QStringLiteral("/home/someone/Pictures/Mountains at dawn, very early.jpg");
    section().choosePictureButton()->click();
    EXPECT_EQ(editor.writes, 1);
    EXPECT_EQ(editor.mode.wallpaper, dialogs.picture);
    EXPECT_EQ(section().shownPicture(), QStringLiteral("Mountains at dawn, very early.jpg"));
    EXPECT_FALSE(section().removePictureButton()->isHidden());

    section().removePictureButton()->click();
    EXPECT_EQ(editor.writes, 2);
    // Removing the picture clears the optional itself; an empty path would still count as a value.
    EXPECT_FALSE(editor.mode.wallpaper.has_value());
    EXPECT_TRUE(section().shownPicture().isEmpty());
    EXPECT_TRUE(section().removePictureButton()->isHidden());
    EXPECT_FALSE(section().choosePictureButton()->isHidden());
}

// The dialog runs its own event loop: the settings window may close meanwhile.
TEST_F(FocusSectionTest, ASectionGoneWhileThePictureDialogIsOpenWritesNothing)
{
    editor.show(Mode{});
    dialogs.picture = QStringLiteral("/home/someone/Pictures/sea.png");
    // Destroys the section from inside its own click handler, after the dialog was opened and
    // before its answer is used. The handler must notice this and drop the chosen picture without
    // touching its members.
    dialogs.whileOpen = [this] { editor.section.reset(); };
    QPushButton* choose = section().choosePictureButton();
    // After this click `editor.section` is null, so `section()` must not be called again; the
    // checks below read only the harness.
    choose->click();
    EXPECT_EQ(editor.writes, 0);
    EXPECT_FALSE(editor.mode.wallpaper.has_value());
}

} // namespace
