/*
 * Drives the part of the mode editor that lists links and files to open and picks a shortcut,
 * using a temporary folder, a scripted shortcut listing and fake dialogs. A harness holds the mode
 * being edited and counts the writes to it, so a test types or clicks and then compares the mode,
 * the rows, the message and the count. Typed text and its error live in the form, which outlasts
 * the section. Shortcut names come from another thread and reach the form through the event loop,
 * so tests that need them process events first. The last test leaves the section out and closes a
 * form while its listing is still held back.
 */
#include "settings/AlsoOpenSection.h"

#include "modes/ModeExtras.h"
#include "platform/ShortcutsFolder.h"
#include "settings/ExtrasForm.h"
#include "settings/FakeDialogs.h"
#include "settings/FormGroup.h"
#include "settings/SectionHarness.h"
#include "settings/SectionListRow.h"
#include "support/TestApplication.h"
#include "ui/SymbolButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// The one message for each rejected text, checked both on the section and on the form behind it.
const QString notAnItem = QStringLiteral("That isn't a web link or an existing file.");

// Counts from 1 and never repeats: numberedLinks(3) ends in /1, /2 and /3. A test can therefore
// name an entry that is surely in the list, or one that surely isn't.
QStringList numberedLinks(int count)
{
    QStringList links;
    for (int i = 1; i <= count; ++i)
        links.append(QStringLiteral("https://example.com/%1").arg(i));
    return links;
}

// The form and the section over a Shortcuts folder whose listing answers `names`.
class AlsoOpenSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(folder.isValid());
        // The section is built on the form, so the form comes first.
        form = std::make_unique<ExtrasForm>(extras);
        editor.section = std::make_unique<AlsoOpenSection>(*form, dialogs, editor.change());
    }

    AlsoOpenSection& section() { return *editor.section; }

    // Replaces the field's text the way a user would. setText() would emit only textChanged, and a
    // section listening for edits would not notice. With an empty text the deletion alone does the
    // work.
    void type(const QString& text)
    {
        section().linkField()->setFocus();
        section().linkField()->selectAll();
        section().linkField()->del();
        section().linkField()->insert(text); // as typed: reported through textEdited
    }

    // Emitting the signal directly needs neither a key event nor an active window.
    void pressReturn() { Q_EMIT section().linkField()->returnPressed(); }

    // The file stays empty; it only has to exist for its path to be accepted as an item.
    QString existingFile(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }

    QStringList pickerChoices() { return itemTexts(section().shortcutPicker()); }

    QTemporaryDir folder;
    // Must stay above the folder object, whose listing copies these names when it is built.
    // Changing them in a test would have no effect on what is listed.
    QStringList names{QStringLiteral("Focus on"), QStringLiteral("Play music")};
    // The listing runs on a thread of its own that may outlast the test: it holds a copy.
    ShortcutsFolder shortcuts{folder.filePath(QStringLiteral("Shortcuts")), [listed = names](const QString&) { return listed; }};
    // The opener reports success without opening anything.
    ModeExtras extras{shortcuts, [](const QUrl&) { return true; }};
    FakeDialogs dialogs;
    std::unique_ptr<ExtrasForm> form;
    // Declared last so that the section it holds is destroyed before the form and the dialogs that
    // section refers to.
    SectionHarness<AlsoOpenSection> editor;
};

// In the editor beside the mode list the link field takes its row's width after its title, and
// Add and Choose file… sit under its right end, each wide enough for its label.
TEST_F(AlsoOpenSectionTest, TheLinkFieldSpansItsRowInTheNarrowEditor)
{
    // The margin is taken off twice, once for each side, to give the width the section gets inside
    // the editor.
    section().setFixedWidth(editorFormWidth() - 2 * editorFormMargin);
    section().show();
    QApplication::processEvents();
    const QLineEdit* field = section().linkField();
    const QWidget* row = field->parentWidget();
    const int fieldRight = field->geometry().right();
    // QRect::right() is the last pixel inside, one less than left plus width, hence the extra 1.
    // In a row 300 wide with a padding of 12 the field would end at 287.
    EXPECT_EQ(fieldRight, row->width() - 1 - FormGroup::rowPadding) << "to the row's end";
    EXPECT_GE(field->width(), row->width() * 2 / 3);
    for (const QPushButton* button : {section().addButton(), section().chooseFilesButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        // A button narrower than its size hint would cut off its label.
        EXPECT_GE(button->width(), button->sizeHint().width());
        EXPECT_GT(button->y(), field->geometry().bottom()) << "under the field";
        EXPECT_LE(button->geometry().right(), fieldRight);
    }
}

// Works on a plain Mode without any widget, as addItems() is static. Entries are taken in order
// until twenty are reached, and the rest are dropped without an error.
TEST_F(AlsoOpenSectionTest, AddingSkipsDuplicatesAndStopsAtTwentyEntries)
{
    struct Case {
        const char* name;
        // No value means the mode has no list yet, which is not the same as an empty one.
        std::optional<QStringList> before;
        QStringList added;
        QStringList after;
    };
    const QStringList nineteen = numberedLinks(19);
    const QStringList twenty = numberedLinks(20);
    // Longer than adding would ever make it. Such a list must not be cut down to twenty when
    // something is added.
    const QStringList twentyTwo = numberedLinks(22);
    const QList<Case> cases = {
        {"an absent list is created", std::nullopt, {QStringLiteral("https://a.example")}, {QStringLiteral("https://a.example")}},
        {"nothing added still leaves a list", std::nullopt, {}, {}},
        {"a duplicate is skipped, also within the added ones",
         QStringList{QStringLiteral("/tmp")},
         {QStringLiteral("/tmp"), QStringLiteral("/srv"), QStringLiteral("/srv")},
         {QStringLiteral("/tmp"), QStringLiteral("/srv")}},
        {"three added to nineteen: the first one fits", nineteen, {QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}, nineteen + QStringList{QStringLiteral("/a")}},
        {"nothing fits into twenty", twenty, {QStringLiteral("/a")}, twenty},
        {"a longer list from elsewhere stays whole", twentyTwo, {QStringLiteral("/a")}, twentyTwo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mode mode;
        mode.openItems = c.before;
        AlsoOpenSection::addItems(mode, c.added);
        // Holds for each case, even when nothing was added to an absent list: afterwards there is
        // a list.
        ASSERT_TRUE(mode.openItems.has_value());
        EXPECT_EQ(*mode.openItems, c.after);
    }
}

TEST_F(AlsoOpenSectionTest, TheLinkFieldAddsWhatItAcceptsAndKeepsARejectedTextWithTheMessage)
{
    const QString file = existingFile(QStringLiteral("notes.txt"));
    struct Case {
        QString typed;
        std::optional<QString> stored; // nothing: rejected
    };
    const QList<Case> cases = {
        {QStringLiteral("  https://example.com/a b\t"), std::nullopt},
        {QStringLiteral("  https://example.com/plan  "), QStringLiteral("https://example.com/plan")},
        {QStringLiteral("http://intranet.example/wiki"), QStringLiteral("http://intranet.example/wiki")},
        {QStringLiteral("news.example.org/today"), QStringLiteral("https://news.example.org/today")},
        {QStringLiteral("not a link"), std::nullopt},
        {QStringLiteral("localhost"), std::nullopt},
        {QStringLiteral("mailto:someone@example.com"), std::nullopt},
        {file, file},
        {folder.path() + QStringLiteral("/missing.txt"), std::nullopt},
    };
    Mode mode;
    // The mode is shown once and the cases build on each other, so accepted items pile up and each
    // one is looked for at the end of the list.
    editor.show(mode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // The first case is rejected while the mode still has no list, so an absent list is read
        // as an empty one here and below.
        const QStringList before = editor.mode.openItems.value_or(QStringList{});
        type(c.typed);
        pressReturn();
        if (c.stored) {
            EXPECT_EQ(editor.mode.openItems->last(), *c.stored);
            EXPECT_TRUE(section().linkField()->text().isEmpty());
            EXPECT_TRUE(form->newItem().isEmpty());
            // The first case leaves a message behind, so the second one also shows that an
            // accepted text clears it.
            EXPECT_TRUE(section().shownError().isEmpty());
        } else {
            EXPECT_EQ(editor.mode.openItems.value_or(QStringList{}), before);
            // The text comes back exactly as typed, with its outer blanks, so the user can correct
            // it.
            EXPECT_EQ(section().linkField()->text(), c.typed);
            EXPECT_EQ(section().shownError(), notAnItem);
            EXPECT_EQ(form->error(), notAnItem);
        }
    }
}

// The first text is already in the list and the second would be entry twenty-one. Both are valid
// items, so neither counts as an error and the field is emptied as after a real addition.
TEST_F(AlsoOpenSectionTest, ADuplicateOrAFullListEmptiesTheFieldWithoutAMessage)
{
    Mode mode;
    mode.openItems = numberedLinks(20);
    editor.show(mode);

    for (const QString& typed : {QStringLiteral("https://example.com/3"), QStringLiteral("https://example.com/new")}) {
        type(typed);
        section().addButton()->click();
        EXPECT_EQ(*editor.mode.openItems, numberedLinks(20));
        EXPECT_TRUE(section().linkField()->text().isEmpty());
        EXPECT_TRUE(section().shownError().isEmpty());
    }
    // Each press reports a write, although the list is the same afterwards.
    EXPECT_EQ(editor.writes, 2);
}

TEST_F(AlsoOpenSectionTest, AddIsOffOnlyForBlanksAndReturnInAnEmptyFieldSaysWhy)
{
    // A tab and a no-break space are blank but a newline is not, so this differs from testing
    // whether trimmed() leaves nothing.
    const QList<std::pair<QString, bool>> cases = {
        {QString(), true}, {QStringLiteral("   "), true}, {QStringLiteral(" \t "), true}, {QStringLiteral("\u00a0"), true}, {QStringLiteral("x"), false}, {QStringLiteral("\n"), false}, {QStringLiteral("  a "), false}};
    for (const auto& [text, blank] : cases) {
        EXPECT_EQ(AlsoOpenSection::isBlank(text), blank) << text.toStdString();
    }

    Mode mode;
    editor.show(mode);
    type(QStringLiteral("  "));
    EXPECT_FALSE(section().addButton()->isEnabled());
    type(QStringLiteral("example.com"));
    EXPECT_TRUE(section().addButton()->isEnabled());
    type(QString());
    EXPECT_FALSE(section().addButton()->isEnabled());
    // Return works independently of the button: with Add switched off it still runs the check and
    // shows the message, without writing.
    pressReturn();
    EXPECT_EQ(section().shownError(), notAnItem);
    EXPECT_EQ(editor.writes, 0);

    // The message stays while typing, and goes with the next accepted text.
    type(QStringLiteral("example.com"));
    EXPECT_EQ(section().shownError(), notAnItem);
    pressReturn();
    EXPECT_TRUE(section().shownError().isEmpty());
    EXPECT_EQ(editor.mode.openItems, QStringList{QStringLiteral("https://example.com")});
}

TEST_F(AlsoOpenSectionTest, RowsShowLinksAndFilesByTheirLabelAndRemoveEveryEqualEntry)
{
    Mode mode;
    mode.openItems = QStringList{QStringLiteral("https://docs.example.com/guide"), QStringLiteral("http://old.example.com"),
                                 QStringLiteral("/home/someone/Documents/Plan.odt"), QStringLiteral("/home/someone/Projects/"),
                                 QStringLiteral("https://docs.example.com/guide")};
    editor.show(mode);
    const QList<SectionListRow*> rows = section().rows();
    ASSERT_EQ(rows.size(), 5);
    QStringList shown;
    for (const SectionListRow* row : rows)
        shown.append(row->symbol() + QLatin1Char(' ') + row->label());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("link docs.example.com/guide"), QStringLiteral("link http://old.example.com"),
                                  QStringLiteral("doc Plan.odt"), QStringLiteral("doc Projects"),
                                  QStringLiteral("link docs.example.com/guide")}));
    // The key keeps the whole path although the label shows only the file name, so two files of
    // the same name can still be told apart.
    EXPECT_EQ(rows.at(2)->key(), QStringLiteral("/home/someone/Documents/Plan.odt"));

    // Removal goes by value and not by position: pressing the button of the fifth row also takes
    // away the first, leaving three of five.
    rows.at(4)->removeButton()->click();
    EXPECT_EQ(editor.mode.openItems, (QStringList{QStringLiteral("http://old.example.com"),
                                                  QStringLiteral("/home/someone/Documents/Plan.odt"),
                                                  QStringLiteral("/home/someone/Projects/")}));
    // The rows are fetched again on each pass, because the list has changed and the pointers taken
    // earlier belong to the old rows.
    for (int i = 0; i < 3; ++i)
        section().rows().at(0)->removeButton()->click();
    // Removing the last entry leaves an empty list, not an absent one.
    ASSERT_TRUE(editor.mode.openItems.has_value());
    EXPECT_TRUE(editor.mode.openItems->isEmpty());
    // One write for the pair of equal entries and one for each of the three after it.
    EXPECT_EQ(editor.writes, 4);
}

TEST_F(AlsoOpenSectionTest, ChosenFilesAndFoldersAreAddedUnderTheSameRules)
{
    Mode mode;
    mode.openItems = numberedLinks(19);
    editor.show(mode);

    // The fake dialog has no items to give yet, which stands for a cancelled choice: it was
    // opened, but the mode isn't written.
    section().chooseFilesButton()->click(); // cancelled
    EXPECT_EQ(dialogs.itemDialogs, 1);
    EXPECT_EQ(editor.writes, 0);

    dialogs.items = {folder.path(), existingFile(QStringLiteral("a.txt")), existingFile(QStringLiteral("b.txt"))};
    section().chooseFilesButton()->click();
    // The three chosen items go in as one write. Only the folder, chosen first, fits after
    // nineteen links.
    EXPECT_EQ(editor.writes, 1);
    EXPECT_EQ(*editor.mode.openItems, numberedLinks(19) + QStringList{folder.path()});
}

TEST_F(AlsoOpenSectionTest, ASectionGoneWhileTheFileDialogIsOpenWritesNothing)
{
    editor.show(Mode{});
    dialogs.items = {folder.path()};
    // This runs inside the button's own click and destroys the section, so the code after the
    // dialog has to notice that before touching its members or reporting a change.
    dialogs.whileOpen = [this] { editor.section.reset(); };
    section().chooseFilesButton()->click();
    // The dialog did return an item, but with the section gone it is dropped.
    EXPECT_EQ(editor.writes, 0);
    EXPECT_FALSE(editor.mode.openItems.has_value());
}

// A stored name missing from the list would otherwise have no entry to select. It goes in front of
// the listed names, while a name that is listed keeps its place and isn't doubled.
TEST_F(AlsoOpenSectionTest, TheShortcutChoicesPutAStoredNameTheListLacksFirst)
{
    struct Case {
        std::optional<QString> stored;
        QStringList listed;
        QStringList choices;
    };
    const QString a = QStringLiteral("Focus on");
    const QString b = QStringLiteral("Play music");
    const QString gone = QStringLiteral("Old name");
    const QList<Case> cases = {
        {std::nullopt, {}, {}},
        {std::nullopt, {a, b}, {a, b}},
        {b, {a, b}, {a, b}},
        {gone, {a, b}, {gone, a, b}},
        {gone, {}, {gone}},
    };
    for (const Case& c : cases) {
        Mode mode;
        mode.shortcutName = c.stored;
        EXPECT_EQ(AlsoOpenSection::shortcutChoices(mode, c.listed), c.choices);
    }
}

TEST_F(AlsoOpenSectionTest, ThePickerOffersTheStoredShortcutBeforeTheNamesLoadAndStoresTheChoice)
{
    Mode mode;
    mode.shortcutName = QStringLiteral("Old name");
    editor.show(mode);
    // Only true because no events have been processed since the form was built, so this has to
    // come before the wait.
    ASSERT_TRUE(form->shortcuts().isEmpty()) << "the names arrive later, on the main thread";
    EXPECT_EQ(pickerChoices(), (QStringList{QStringLiteral("No shortcut"), QStringLiteral("Old name")}));
    // Entry 0 stands for no shortcut, which puts the first name at 1.
    EXPECT_EQ(section().shortcutPicker()->currentIndex(), 1);

    ASSERT_TRUE(processEventsUntil([this] { return !form->shortcuts().isEmpty(); }));
    EXPECT_EQ(pickerChoices(), (QStringList{QStringLiteral("No shortcut"), QStringLiteral("Old name"),
                                            QStringLiteral("Focus on"), QStringLiteral("Play music")}));
    EXPECT_EQ(section().shortcutPicker()->currentIndex(), 1);
    // Filling the picker again when the names arrive must not be taken for a choice by the user.
    EXPECT_EQ(editor.writes, 0);

    // Entry 3 of the four is "Play music". Once it is stored, "Old name" is no longer needed and
    // drops out, so the same choice then sits at 2.
    choose(section().shortcutPicker(), 3);
    EXPECT_EQ(editor.mode.shortcutName, QStringLiteral("Play music"));
    EXPECT_EQ(pickerChoices(), (QStringList{QStringLiteral("No shortcut"), QStringLiteral("Focus on"),
                                            QStringLiteral("Play music")}));
    EXPECT_EQ(section().shortcutPicker()->currentIndex(), 2);

    choose(section().shortcutPicker(), 0);
    // Going back to the first entry removes the name altogether instead of storing an empty one.
    EXPECT_FALSE(editor.mode.shortcutName.has_value());
    EXPECT_EQ(section().shortcutPicker()->currentIndex(), 0);
    EXPECT_EQ(editor.writes, 2);
}

TEST_F(AlsoOpenSectionTest, TheFormKeepsTheTypedTextAndTheMessageWhenAnotherModeIsShown)
{
    Mode work;
    work.name = QStringLiteral("Work");
    editor.show(work);
    // Rejected for its blank, which leaves both a text and a message to carry over to the next
    // mode.
    type(QStringLiteral("half typed"));
    pressReturn();
    ASSERT_EQ(section().shownError(), notAnItem);

    Mode play;
    play.name = QStringLiteral("Play");
    play.openItems = QStringList{QStringLiteral("https://music.example")};
    editor.show(play);
    EXPECT_EQ(section().linkField()->text(), QStringLiteral("half typed"));
    EXPECT_EQ(section().shownError(), notAnItem);

    // The editor keeps its form when it builds the section anew.
    editor.section = std::make_unique<AlsoOpenSection>(*form, dialogs, editor.change());
    // A newly built section knows no mode until it is shown one; the text and the message come
    // from the form.
    editor.show(play);
    EXPECT_EQ(section().linkField()->text(), QStringLiteral("half typed"));
    EXPECT_EQ(section().shownError(), notAnItem);
    EXPECT_EQ(section().rows().size(), 1);
    // Neither switching modes nor rebuilding the section counts as an edit.
    EXPECT_EQ(editor.writes, 0);
}

// A listing that waits until the test lets it answer.
struct HeldListing {
    // Guards both flags, which the listing's thread and the test's thread read and write.
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    bool started = false;

    QStringList list()
    {
        std::unique_lock lock(mutex);
        started = true;
        // Waiting gives up the mutex, so the test can read started and call release() meanwhile.
        // The condition also covers a release that came first: the wait then returns at once.
        released.wait(lock, [this] { return open; });
        return {QStringLiteral("Late")};
    }
    // The flag stays set, so one release lets through every listing, including one that starts
    // later.
    void release()
    {
        const std::lock_guard lock(mutex);
        open = true;
        released.notify_all();
    }
};

TEST(ExtrasFormTest, AFormClosedBeforeTheShortcutsAreListedIsLeftAlone)
{
    ensureApplication();
    QTemporaryDir folder;
    // Shared with the listing's function, since a listing may still be running on its thread when
    // this test returns.
    auto held = std::make_shared<HeldListing>();
    ShortcutsFolder shortcuts(folder.path(), [held](const QString&) { return held->list(); });
    ModeExtras extras(shortcuts, [](const QUrl&) { return true; });

    auto closed = std::make_unique<ExtrasForm>(extras);
    // Waits until the first form's listing is really under way. Closing the form earlier would not
    // test an answer that arrives after its form is gone.
    ASSERT_TRUE(processEventsUntil([&] {
        const std::lock_guard lock(held->mutex);
        return held->started;
    }));
    closed.reset();
    ExtrasForm open(extras); // a later editor's form, whose listing answers too
    held->release();
    // Names are handed over on the main thread, so the events processed here are also where an
    // answer for the closed form would do harm.
    ASSERT_TRUE(processEventsUntil([&] { return !open.shortcuts().isEmpty(); }));
    EXPECT_EQ(open.shortcuts(), QStringList{QStringLiteral("Late")});
}

} // namespace
