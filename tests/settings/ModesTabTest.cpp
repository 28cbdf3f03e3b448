/*
 * Drives the settings page for modes through its widgets, its list model and the store, and
 * compares what the page shows with what reaches the saved file. The fixture's open() fills the
 * store, sets the selection, builds the page and then zeroes the save counter, so a test counts
 * the changes it causes itself. Commands, applied modes and questions land in recording lists,
 * while the way from a field to the store and back to row, header and editor is the page's own.
 * Time and desktop are simulated. The last tests grab the drawn page and examine its pixels.
 */
#include "settings/ModesTab.h"

#include "core/Localized.h"
#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/LoginItem.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimIdleTime.h"
#include "settings/AutoSwitchSection.h"
#include "settings/FormSwitch.h"
#include "settings/ModeBasicsSection.h"
#include "settings/ModeListModel.h"
#include "settings/ModeListRow.h"
#include "settings/ModeListView.h"
#include "settings/ModeWindowsSection.h"
#include "settings/ModesPlaceholder.h"
#include "settings/SettingsPages.h"
#include "settings/SettingsState.h"
#include "shell/Translations.h"
#include "support/InkColumns.h"
#include "support/Renders.h"
#include "support/SimCommandServices.h"
#include "support/TestApplication.h"
#include "support/TestFiles.h"
#include "timelog/TimeLog.h"
#include "ui/Brand.h"
#include "ui/Capsule.h"
#include "ui/KeyCaps.h"
#include "ui/LayoutThumbnail.h"
#include "ui/NBButton.h"
#include "ui/SectionTitle.h"
#include "ui/Widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// A count line with its no-break spaces as plain ones.
QString spaced(QString text)
{
    // The text comes in by value, so the replacement in place leaves the caller's string alone.
    return text.replace(QChar(0x00A0), QLatin1Char(' '));
}

// The application's name is derived from the id: "org.example.Mail" gives "org.example.Mail app",
// which the window rows are checked against later. Position and size are fixed except for x, so
// two windows of one id differ only by the title or x a test passes.
WindowSnapshot window(const QString& bundleID, const QString& title = QStringLiteral("Doc"), double x = 0)
{
    return WindowSnapshot{bundleID, bundleID + QStringLiteral(" app"), title, 0, x, 40, 600, 400};
}

// One window by default, so a plain mode counts one window from one application; pass {} for a
// mode without windows. Each call makes a new id, so modes of the same name stay distinct.
Mode mode(const QString& name, QList<WindowSnapshot> windows = {window(QStringLiteral("org.example.Editor"))})
{
    Mode m;
    m.id = QUuid::createUuid();
    m.name = name;
    m.windows = std::move(windows);
    return m;
}

// A section body of the kind the editor holds but does not draw: it remembers what it was
// shown and writes a trigger through the change it was given.
class RecordingSection final : public QWidget {
public:
    explicit RecordingSection(SectionChange change)
        : m_change(std::move(change))
    {
    }

    void refresh(const Mode& mode) { shown.append(mode.name); }
    void write() const
    {
        // Any trigger would do, as the test asks only whether one is set.
        m_change([](Mode& mode) { mode.trigger = ModeTrigger{ModeTrigger::Kind::displayConnected, {}, {}, {}}; });
    }

    // One entry for each refresh, oldest first: value(0) is the mode shown at the start and last()
    // the one shown now.
    QStringList shown;

private:
    // Kept as long as the section lives, across a change of the selected mode, so the same
    // function must serve whichever mode the editor shows.
    SectionChange m_change;
};

// GoogleTest builds a new fixture object for each test, so the folder, the store, the counter and
// the recording lists start fresh every time.
class ModesTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A widget cannot be made before the QApplication exists, which is why the page is built
        // later, in open(), and not together with the other members.
        ensureApplication();
        // As the program speaks English: with the plural forms of its counts.
        english.emplace(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(folder.isValid());
        // The counter follows the modesChanged signal, not writes to the disk; what the file holds
        // is read separately through stored().
        QObject::connect(&store, &ModeStore::modesChanged, [this] { ++saves; });
    }

    void TearDown() override
    {
        // The page goes while the store, the state and the other members it refers to are still
        // alive. Widgets it gave to deleteLater() are then freed here, instead of staying queued
        // until some later test runs its events.
        page.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ModesTab::Sources sources()
    {
        // The section builders are handed over at this point, so a test that wants its own section
        // body has to set it in sections before it calls open().
        return ModesTab::Sources{
            store,
            state,
            [this] { return desktop.screens(); },
            [] { return 8.0; },
            ModesTab::Commands{[this] { commands.append(QStringLiteral("save")); },
                               [this] { commands.append(QStringLiteral("templates")); },
                               [this] { commands.append(QStringLiteral("export")); },
                               [this] { commands.append(QStringLiteral("import")); }},
            ModeDetail::Hooks{[this](const Mode& applying) { applied.append(applying); },
                              [this](const QString& message, const QString& informativeText, const QString& action) {
                                  // The question is noted and answered at once, so no dialog stops
                                  // the test. The answer is read at the moment of asking, which
                                  // lets a test set it after open().
                                  questions.append({message, informativeText, action});
                                  return answer;
                              },
                              sections},
        };
    }

    // The page at the settings window's page size, over `modes`, with `selected` selected;
    // shown, or only built.
    ModesTab& open(const QList<Mode>& modes, std::optional<QUuid> selected = std::nullopt, bool shown = true)
    {
        // Store and selection are set before the new page exists, so the page has to take both
        // from their present state while it is built, not from a change signal. In a test that
        // calls open() repeatedly the earlier page still hears these two calls and is replaced
        // just after.
        store.setModes(modes);
        state.setSelection(selected);
        page = std::make_unique<ModesTab>(sources());
        // The rendering test at the end expects an image of exactly this size.
        page->resize(592, 560);
        if (shown) {
            page->show();
            QApplication::processEvents();
        }
        // Reset last, because setModes() above has already raised the counter.
        saves = 0;
        return *page;
    }

    // The list in the file, once the store's write has ended.
    QList<Mode> stored()
    {
        store.finishSaving();
        // A file that does not decode gives an empty list. Tests read it with value(0), which then
        // yields a default mode and a failed comparison instead of an access out of range.
        return Mode::decodeList(TestFiles::readAll(store.filePath())).value_or(QList<Mode>());
    }

    // Reads the names through the model's display role, as a view would, whereas shortcuts() below
    // takes them from the model's row structure.
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < page->model()->rowCount(); ++row)
            names.append(page->model()->index(row).data().toString());
        return names;
    }

    QStringList shortcuts() const
    {
        QStringList caps;
        for (int row = 0; row < page->model()->rowCount(); ++row)
            caps.append(page->model()->row(row).shortcut);
        return caps;
    }

    // The mode of the list's selected row; nothing without one.
    std::optional<QUuid> selectedRow() const
    {
        // Asks the view's own selection and not the state's, so that the two can be compared. They
        // may differ: when a selected mode leaves the list, the state keeps its id while no row is
        // selected.
        const QModelIndexList rows = page->list()->selectionModel()->selectedRows();
        if (rows.isEmpty())
            return std::nullopt;
        return page->model()->row(rows.constFirst().row()).mode.id;
    }

    // A key press and release as the user makes them: to the widget with the focus.
    static void type(const QString& character)
    {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The key code is 0 because a line edit inserts the text an event carries; the characters
        // need no code of their own.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, character);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, character);
        QApplication::sendEvent(focus, &press);
        QApplication::sendEvent(focus, &release);
    }

    // Drops the rows of `ids` on the list at `point` of its viewport, as a drag ends.
    void drop(const QList<QUuid>& ids, const QPoint& point)
    {
        QModelIndexList rows;
        for (const QUuid& id : ids)
            rows.append(page->model()->indexOf(id));
        // mimeData() hands its object to the caller, so it is owned here. The events below keep a
        // bare pointer to it, and being declared later they are gone before it is freed.
        std::unique_ptr<QMimeData> data(page->model()->mimeData(rows));
        // As a drag arrives: the list takes it, and the drop goes where the drag was taken.
        QDragEnterEvent enter(point, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page->list()->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(point, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page->list()->viewport(), &move);
        QDropEvent event(QPointF(point), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page->list()->viewport(), &event);
        EXPECT_TRUE(event.isAccepted());
    }

    // Returns an empty string for a section without a title, which the test of the section order
    // expects of the first and the last one.
    static QString sectionTitle(const QWidget* section)
    {
        // SectionTitle has no meta-object of its own: findChild would take any widget for it.
        for (const QWidget* child : section->findChildren<QWidget*>()) {
            if (dynamic_cast<const SectionTitle*>(child))
                return child->findChild<QLabel*>()->text();
        }
        return {};
    }

    // Filled by position in the hook above, so the fields must stay in the order of the hook's
    // arguments.
    struct Question {
        QString message;
        QString informativeText;
        QString action;
    };

    // Optional because it is made in SetUp(), after the application. As the first member it is
    // destroyed last, so the language holds until the page and the store are gone.
    std::optional<Translations> english;
    // The order of the members from here on matters. The store is built from the folder, the
    // preferences, the clock and the windows, the windows from the desktop, and the state from the
    // preferences and the login item; each must come after what it uses.
    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop desktop{clock};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    WindowService windows{desktop};
    ModeStore store{folder.filePath(QStringLiteral("modes.json")), preferences, clock, windows};
    LoginItem login{folder.filePath(QStringLiteral("autostart/quorvant.desktop")), QStringLiteral("/bin/quorvant")};
    SettingsState state{SettingsState::Services{preferences, login, {}, {}}};
    ModeDetail::SectionBuilders sections;
    int saves = 0;
    QStringList commands;
    QList<Mode> applied;
    QList<Question> questions;
    bool answer = false;
    // Empty until open() is called; the helpers that read rows or drop on the list need it set.
    std::unique_ptr<ModesTab> page;
};

TEST_F(ModesTabTest, TypingTheNameSavesEveryLetterWhileTheRowFollowsAndTheFieldKeepsFocusCursorAndSelection)
{
    const Mode desk = mode(QStringLiteral("Desk")), other = mode(QStringLiteral("Other"));
    open({desk, other}, desk.id);
    ModeDetail* editor = page->editor();
    ASSERT_NE(editor, nullptr);
    QLineEdit* name = editor->basics()->nameField();
    page->activateWindow();
    // Focus is given only within an active window. Without this wait focusWidget() could still be
    // null, and type() would have nowhere to send its keys.
    ASSERT_TRUE(processEventsUntil([this] { return page->isActiveWindow(); }));
    name->setFocus();
    // Between "De" and "sk", so a field that is filled again after a save shows itself by a cursor
    // that jumps to the end.
    name->setCursorPosition(2);

    const QString letters = QStringLiteral("abcde");
    for (int i = 0; i < letters.size(); ++i) {
        type(letters.at(i));
        // With i = 1 this is "De" + "ab" + "sk" = "Deabsk", and the cursor stands behind the new
        // letter, at 3 + 1 = 4.
        const QString expected = QStringLiteral("De") + letters.left(i + 1) + QStringLiteral("sk");
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(saves, i + 1) << "one save for each letter";
        EXPECT_EQ(stored().value(0).name, expected);
        EXPECT_EQ(rowNames().value(0), expected) << "the list row follows";
        EXPECT_EQ(editor->header()->title(), expected);
        EXPECT_EQ(page->editor(), editor) << "the editor is kept, not built again";
        EXPECT_EQ(QApplication::focusWidget(), name);
        EXPECT_EQ(name->text(), expected);
        EXPECT_EQ(name->cursorPosition(), 3 + i);
    }
    EXPECT_EQ(selectedRow(), desk.id);

    // A change made elsewhere shows at once and leaves the selection in the field alone.
    name->setSelection(1, 3);
    QList<Mode> modes = store.modes();
    modes[1].name = QStringLiteral("Renamed");
    store.setModes(modes);
    // Five letters and the setModes() call just above make six. A field that wrote back what it
    // was shown would raise this further.
    EXPECT_EQ(saves, 6) << "showing a change writes nothing back";
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("Deabcdesk"), QStringLiteral("Renamed")}));
    EXPECT_EQ(name->selectedText(), QStringLiteral("eab"));
    EXPECT_EQ(QApplication::focusWidget(), name);
}

TEST_F(ModesTabTest, TheIconFieldKeepsTheLastCharacterWholeAndAnEmptyFieldRemovesTheSymbol)
{
    struct Case {
        QString text;
        std::optional<QString> symbol;
    };
    // One character to the eye, but made of four people held together by zero-width joiners.
    // Taking the last code unit, or even the last code point, would leave a fragment.
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    // The flag is a pair of code points and the thumb is followed by a skin tone, so each must
    // come back whole. Empty text gives no symbol at all, which differs from an empty symbol.
    const QList<Case> cases{
        {QStringLiteral("ab"), QStringLiteral("b")},
        {QStringLiteral("🚀🎧"), QStringLiteral("🎧")},
        {QStringLiteral("x") + family, family},
        {QStringLiteral("🇮🇩"), QStringLiteral("🇮🇩")},
        {QStringLiteral("👍🏽"), QStringLiteral("👍🏽")},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModeBasicsSection::symbolFrom(c.text), c.symbol) << c.text.toStdString();

    const Mode desk = mode(QStringLiteral("Desk"));
    open({desk}, desk.id);
    QLineEdit* icon = page->editor()->basics()->iconField();
    EXPECT_EQ(icon->placeholderText(), QStringLiteral("💻"));
    // setText() does not emit textEdited, which belongs to the user's typing, so the test sends
    // the signal itself.
    icon->setText(QStringLiteral("a"));
    Q_EMIT icon->textEdited(icon->text());
    icon->setText(QStringLiteral("ab"));
    Q_EMIT icon->textEdited(icon->text());
    EXPECT_EQ(icon->text(), QStringLiteral("b")) << "a second character replaces the first";
    EXPECT_EQ(stored().value(0).symbol, QStringLiteral("b"));
    EXPECT_EQ(page->editor()->header()->title(), QStringLiteral("b Desk"));
    EXPECT_EQ(page->model()->row(0).mode.symbol, QStringLiteral("b"));

    icon->clear();
    Q_EMIT icon->textEdited(QString());
    EXPECT_EQ(stored().value(0).symbol, std::nullopt);
    EXPECT_EQ(page->editor()->header()->title(), QStringLiteral("Desk"));
    // One save each for "a", for "ab" cut to "b", and for the emptied field. Putting the shortened
    // text back into the field adds none.
    EXPECT_EQ(saves, 3);
}

TEST_F(ModesTabTest, TheListRedrawsOnlyTheRowsAChangeTouchesHoweverLongTheList)
{
    QList<Mode> list;
    for (int n = 0; n < 2000; ++n)
        list.append(mode(QStringLiteral("Mode %1").arg(n + 1)));
    store.setModes(list);
    ShortcutModifier modifier = ShortcutModifier::ctrlOpt;
    // A model on its own, without page or view. The modifier is read through a reference, so a
    // case below can change the variable and let the model read it again.
    ModeListModel model(store, ModeListModel::Readings{[this] { return desktop.screens(); }, [] { return 8.0; },
                                                       [&modifier] { return modifier; }});
    QList<std::pair<int, int>> redrawn;
    int rebuilt = 0;
    // The signal carries a range of rows, so the range itself is recorded. Changes at rows 3 and
    // 1999 must arrive as two ranges; a single one from 3 to 1999 would redraw nearly the whole
    // list.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& top, const QModelIndex& bottom) {
        redrawn.append({top.row(), bottom.row()});
    });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++rebuilt; });

    struct Case {
        const char* name;
        std::function<void()> change;
        QList<std::pair<int, int>> redrawn;
        int rebuilt;
    };
    const QList<Case> cases{
        {"a key in the editor: one row", [&] {
             Mode renamed = store.modes().at(1500);
             renamed.name += QLatin1Char('x');
             store.updateMode(renamed);
         },
         {{1500, 1500}},
         0},
        {"two modes apart: each row", [&] {
             QList<Mode> modes = store.modes();
             modes[3].hideOtherApps = !modes[3].hideOtherApps;
             modes[1999].symbol = QStringLiteral("🎯");
             store.setModes(modes);
         },
         {{3, 3}, {1999, 1999}},
         0},
        {"the same list again: nothing", [&] { store.setModes(store.modes()); }, {}, 0},
        {"other hot-key modifiers: every row", [&] {
             // The modifier is not part of the store, so no change of the list announces it and
             // the model has to be told to refresh.
             modifier = ShortcutModifier::ctrlOptCmd;
             model.refresh();
         },
         {{0, 1999}},
         0},
        {"a move: the list again", [&] { model.move({store.modes().at(5).id}, 0); }, {}, 1},
    };
    // The cases share one store and one model and run in this order, so each starts from the list
    // and the modifier the one before left. The records are cleared before each change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        redrawn.clear();
        rebuilt = 0;
        c.change();
        EXPECT_EQ(redrawn, c.redrawn);
        EXPECT_EQ(rebuilt, c.rebuilt);
    }
    // The sixth mode moved to the front and pushed rows 0 to 4 down by one. Row 1999 lies behind
    // that stretch, so it still holds the mode that got its symbol in the second case. The digit
    // comes from the new position and the modifier signs from the fourth case.
    EXPECT_EQ(model.row(0).mode.id, list.at(5).id);
    EXPECT_EQ(model.row(0).shortcut, QStringLiteral("⌃⌥Super1"));
    EXPECT_EQ(model.row(1999).mode.symbol, QStringLiteral("🎯"));
}

TEST_F(ModesTabTest, MovingRowsPutsThemBeforeTheDestinationInTheirOrder)
{
    const QList<Mode> modes{mode(QStringLiteral("A")), mode(QStringLiteral("B")), mode(QStringLiteral("C")),
                            mode(QStringLiteral("D"))};
    struct Case {
        QList<int> sources;
        int destination;
        QString order;
    };
    // The destination is a gap in the list as it stood before the move. For {0} and 4, A is lifted
    // out of ABCD and gap 4 is the end, which gives BCDA. For the same reason B stays put for gap
    // 1, just before it, as well as for gap 2, just after it.
    const QList<Case> cases{
        {{2}, 0, QStringLiteral("CABD")},       // the third to the top
        {{0}, 4, QStringLiteral("BCDA")},       // the first to the end
        {{0}, 9, QStringLiteral("BCDA")},       // beyond the end is the end
        {{1}, 1, QStringLiteral("ABCD")},       // before itself: no move
        {{1}, 2, QStringLiteral("ABCD")},       // before its neighbour: no move
        {{0, 2}, 4, QStringLiteral("BDAC")},    // two, keeping their order
        {{3, 1}, 0, QStringLiteral("BDAC")},    // given in any order
        {{1, 7, -1}, 0, QStringLiteral("BACD")} // positions outside the list are ignored
    };
    for (const Case& c : cases) {
        QString order;
        for (const Mode& m : ModeListModel::reordered(modes, c.sources, c.destination))
            order += m.name;
        EXPECT_EQ(order, c.order) << c.order.toStdString();
    }
}

TEST_F(ModesTabTest, AMoveByTheModelOrByADropWritesOnceTheSelectionStaysOnItsModeAndTheKeysFollow)
{
    const Mode a = mode(QStringLiteral("A")), b = mode(QStringLiteral("B")), c = mode(QStringLiteral("C"));
    open({a, b, c}, c.id);
    ModeDetail* editor = page->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(shortcuts(), (QStringList{QStringLiteral("⌃⌥1"), QStringLiteral("⌃⌥2"), QStringLiteral("⌃⌥3")}));

    // The third mode dragged to the top, as the model's move.
    EXPECT_TRUE(page->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(stored(), (QList<Mode>{c, a, b}));
    EXPECT_EQ(page->model()->row(0).shortcut, QStringLiteral("⌃⌥1")) << "the moved mode takes digit 1";
    // If the move reaches the view as a model reset, which clears a view's selection, the
    // selection has to be put back on C in its new row. The state and the editor must not notice.
    EXPECT_EQ(selectedRow(), c.id);
    EXPECT_EQ(state.selection(), c.id);
    EXPECT_EQ(page->editor(), editor);
    EXPECT_EQ(editor->modeId(), c.id);

    // A drop below the last row moves the dragged one to the end.
    const QRect last = page->list()->visualRect(page->model()->index(2));
    // Twenty pixels under the last row there is no row at the point, so the drop has to be read as
    // the end of the list. From C, A, B the order becomes C, B, A.
    drop({a.id}, QPoint(last.center().x(), last.bottom() + 20));
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(stored(), (QList<Mode>{c, b, a}));
    EXPECT_EQ(shortcuts(), (QStringList{QStringLiteral("⌃⌥1"), QStringLiteral("⌃⌥2"), QStringLiteral("⌃⌥3")}));
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));

    // On the upper half of the first row: before it.
    const QRect first = page->list()->visualRect(page->model()->index(0));
    // Two pixels below the top edge falls in the row's upper half, which means the gap before it.
    // From C, B, A the order becomes A, C, B.
    drop({a.id}, QPoint(first.center().x(), first.top() + 2));
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(stored(), (QList<Mode>{a, c, b}));
    EXPECT_EQ(selectedRow(), c.id) << "the selection follows its mode to the second row";
    EXPECT_EQ(page->editor(), editor);
    EXPECT_EQ(editor->modeId(), c.id);
}

TEST_F(ModesTabTest, DeleteAsksAndCancelChangesNothing)
{
    // The middle name looks like markup, to show that the question carries it letter for letter.
    const Mode a = mode(QStringLiteral("A")), b = mode(QStringLiteral("<b>Work</b>")), c = mode(QStringLiteral("C"));
    Mode withSymbol = b;
    withSymbol.symbol = QStringLiteral("💼");
    open({a, withSymbol, c}, b.id);
    answer = false;
    // The hook answers within the click, so the refusal is complete when click() returns and can
    // be checked at once.
    page->editor()->deleteButton()->click();

    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first().message, localized(QStringLiteral("Delete “%@”?"), QStringLiteral("<b>Work</b>")))
        << "the name between curly quotation marks, without the symbol";
    EXPECT_EQ(questions.first().informativeText, localized(QStringLiteral("This can't be undone.")));
    EXPECT_EQ(questions.first().action, localized(QStringLiteral("Delete")));
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(store.modes().size(), 3);
    EXPECT_EQ(state.selection(), b.id);
    EXPECT_NE(page->editor(), nullptr);
}

TEST_F(ModesTabTest, DeleteClearsTheSelectionFirstThenRemovesTheModeAndItsActiveState)
{
    const Mode a = mode(QStringLiteral("A")), b = mode(QStringLiteral("B")), c = mode(QStringLiteral("C"));
    open({a, b, c}, b.id);
    // Makes B the applied mode, so that deleting it also has an active state to clear.
    store.setLastApplied(b.id);
    SimIdleTime idle;
    // The log asks the store for the applied mode through a function, so it follows the deletion
    // below without being told. UTC keeps the day independent of the machine's time zone.
    TimeLog log(
        folder.filePath(QStringLiteral("usage.json")), clock, idle, [this] { return store.lastApplied(); },
        QTimeZone::utc(), false);
    log.tick();
    clock.advance(std::chrono::minutes(1));
    log.tick();
    // The minute between the two ticks goes to the applied mode, as 60 seconds.
    ASSERT_EQ(log.today(b.id), 60);

    QStringList steps;
    // Both signals write into one list, because two separate counters could not show which came
    // first.
    QObject::connect(&state, &SettingsState::changed, [&] {
        steps.append(state.selection() ? QStringLiteral("selected") : QStringLiteral("selection cleared"));
    });
    QObject::connect(&store, &ModeStore::modesChanged,
                     [&] { steps.append(QStringLiteral("%1 modes").arg(store.modes().size())); });
    // A QPointer turns null when its object is destroyed, so the test can ask later whether the
    // editor is still there without touching freed memory.
    QPointer<ModeDetail> editor = page->editor();
    QPointer<QPushButton> button = editor->deleteButton();
    answer = true;
    button->click();

    EXPECT_EQ(steps, (QStringList{QStringLiteral("selection cleared"), QStringLiteral("2 modes")}));
    EXPECT_EQ(stored(), (QList<Mode>{a, c}));
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(shortcuts(), (QStringList{QStringLiteral("⌃⌥1"), QStringLiteral("⌃⌥2")})) << "C takes digit 2";
    EXPECT_EQ(page->editor(), nullptr);
    EXPECT_FALSE(page->placeholder()->isHidden());
    EXPECT_EQ(page->placeholder()->title()->text(), localized(QStringLiteral("Select a mode")));
    // With the applied mode cleared the time log has no mode to charge, which is why the second
    // minute below leaves the figure at 60.
    EXPECT_EQ(store.lastApplied(), std::nullopt);
    // During the click the button's own code was still running. Freeing the editor at that moment
    // would have destroyed the button in the middle of its signal, so the deletion has to be
    // deferred.
    EXPECT_TRUE(editor) << "the editor whose button ran the deletion goes in a later turn";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor);
    EXPECT_FALSE(button);

    clock.advance(std::chrono::minutes(1));
    log.tick();
    EXPECT_EQ(log.today(b.id), 60) << "no more time for the deleted mode";

    // The last mode's deletion leaves the empty state.
    page->list()->selectionModel()->select(page->model()->index(1), QItemSelectionModel::ClearAndSelect);
    // The list is now A, C. Row 1 is removed first, so A is still at row 0 for the second round,
    // and the answer is still true from above.
    ASSERT_NE(page->editor(), nullptr);
    page->editor()->confirmDelete();
    page->list()->selectionModel()->select(page->model()->index(0), QItemSelectionModel::ClearAndSelect);
    page->editor()->confirmDelete();
    EXPECT_TRUE(store.modes().isEmpty());
    EXPECT_EQ(page->placeholder()->title()->text(), localized(QStringLiteral("No modes yet")));
}

TEST_F(ModesTabTest, ThePaneShowsTheEmptyStateTheSelectPromptOrTheEditor)
{
    open({});
    EXPECT_EQ(page->countBadge()->text(), QStringLiteral("0"));
    // With no modes there is nothing to export, but importing is one way to get some, so that
    // action stays on.
    EXPECT_FALSE(page->exportAction()->isEnabled());
    EXPECT_TRUE(page->importAction()->isEnabled());
    EXPECT_EQ(page->editor(), nullptr);
    ModesPlaceholder* placeholder = page->placeholder();
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->title()->text(), localized(QStringLiteral("No modes yet")));
    EXPECT_TRUE(placeholder->templatesButton()->isVisible());
    EXPECT_TRUE(placeholder->saveButton()->isVisible());
    EXPECT_EQ(placeholder->saveKeys()->accessibleName(), QStringLiteral("⌃⌥S"));
    placeholder->templatesButton()->click();
    placeholder->saveButton()->click();
    for (QAction* action : page->newModeMenu()->menu()->actions())
        action->trigger();
    page->importAction()->trigger();
    // The two buttons of the placeholder give "templates" and "save", the entries of the new-mode
    // menu then give "save" and "templates", and the import action comes last.
    EXPECT_EQ(commands, (QStringList{QStringLiteral("templates"), QStringLiteral("save"), QStringLiteral("save"),
                                     QStringLiteral("templates"), QStringLiteral("import")}));
    EXPECT_EQ(page->transferMenu()->toolTip(), localized(QStringLiteral("Export or import modes")));

    // Ten modes, none selected.
    QList<Mode> ten;
    for (int i = 1; i <= 10; ++i)
        ten.append(mode(QStringLiteral("Mode %1").arg(i)));
    // Set on the store and not through open(), so the page already on show has to go from the
    // empty state to the prompt by itself.
    store.setModes(ten);
    EXPECT_EQ(page->countBadge()->text(), QStringLiteral("10"));
    EXPECT_TRUE(page->exportAction()->isEnabled());
    EXPECT_EQ(placeholder->title()->text(), localized(QStringLiteral("Select a mode")));
    EXPECT_FALSE(placeholder->templatesButton()->isVisible());
    EXPECT_FALSE(placeholder->saveButton()->isVisible());
    QStringList expected;
    // Digits run from 1 to 9, so the tenth row has no hot key and its text is empty. This is why
    // the list holds ten modes.
    for (int digit = 1; digit <= 9; ++digit)
        expected.append(QStringLiteral("⌃⌥%1").arg(digit));
    expected.append(QString());
    EXPECT_EQ(shortcuts(), expected);
    // Each of these modes has a single window, so the count 1 picks the singular form of the text.
    EXPECT_EQ(page->model()->index(2).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("Mode 3, ") + localized(QStringLiteral("%d apps"), 1) + QStringLiteral(", ⌃⌥3"));

    // One change in the settings has to reach two places: the hot keys in the rows and the key
    // caps in the placeholder.
    state.setModifier(ShortcutModifier::ctrlOptCmd);
    EXPECT_EQ(page->model()->row(0).shortcut, QStringLiteral("⌃⌥Super1"));
    EXPECT_EQ(placeholder->saveKeys()->accessibleName(), QStringLiteral("⌃⌥SuperS"));

    // The user picks a row: the editor comes; another row: the same editor edits that mode.
    page->list()->selectionModel()->select(page->model()->index(3), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(state.selection(), ten[3].id);
    ModeDetail* editor = page->editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(placeholder->isHidden());
    // Row 5 holds "Mode 6", since the names count from 1 and the rows from 0.
    page->list()->selectionModel()->select(page->model()->index(5), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(page->editor(), editor);
    EXPECT_EQ(editor->basics()->nameField()->text(), QStringLiteral("Mode 6"));

    // A selected mode that leaves the list some other way leaves its id behind and the prompt.
    QList<Mode> fewer = ten;
    fewer.removeAt(5);
    store.setModes(fewer);
    EXPECT_EQ(state.selection(), ten[5].id);
    EXPECT_EQ(page->editor(), nullptr);
    EXPECT_EQ(selectedRow(), std::nullopt);
    EXPECT_EQ(placeholder->title()->text(), localized(QStringLiteral("Select a mode")));
    // Export needs a list with modes in it but no selected one, so it works here although the
    // editor is gone.
    page->exportAction()->trigger();
    EXPECT_EQ(commands.last(), QStringLiteral("export"));
}

// The editor beside the mode list at the settings window's size: the row titles that fit beside
// their fields keep their one line (the picker narrows to its shown choice rather than the title
// wrap), and the count line may only break between its two counts.
TEST_F(ModesTabTest, TheNarrowEditorKeepsItsTitlesWhole)
{
    // The fixture has no section builders of its own. This test needs the real section, as its
    // title is one of the two measured below.
    sections.autoSwitch = [this](SectionChange change) {
        return ModeDetail::SectionBody::of(new AutoSwitchSection(clock, {}, std::move(change)));
    };
    const Mode desk = mode(QStringLiteral("Desk"), {window(QStringLiteral("org.example.Editor"), QStringLiteral("a")),
                                                    window(QStringLiteral("org.example.Mail"))});
    open({desk}, desk.id);
    ModeDetail* editor = page->editor();
    ASSERT_NE(editor, nullptr);
    struct Row {
        ModeDetail::Section section;
        const char* title;
    };
    for (const Row& row : {Row{ModeDetail::Section::basics, "Icon (one emoji)"},
                           Row{ModeDetail::Section::autoSwitch, "Switch to this mode"}}) {
        const QString title = localized(QString::fromUtf8(row.title));
        SCOPED_TRACE(title.toStdString());
        const QLabel* label = nullptr;
        // Nothing but the text tells the title from the section's other labels, so the search goes
        // by text; if two matched, the later one would be measured.
        for (const QLabel* candidate : editor->section(row.section)->findChildren<QLabel*>())
            label = candidate->text() == title ? candidate : label;
        ASSERT_NE(label, nullptr);
        // A label at least as wide as its text on a single line has no need to wrap. Equal width
        // is enough.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(title));
    }

    // The text is "2 windows from 2 apps". Splitting at plain spaces gives two parts only if a
    // single plain space is left; the others must be no-break spaces, which the split does not
    // match.
    EXPECT_EQ(ModeHeaderCard::countText(desk).split(QLatin1Char(' ')).size(), 2);
}

// The header's count line says each count in its plural form.
TEST_F(ModesTabTest, TheCountLineCountsWindowsAndAppsInPluralForms)
{
    struct Case {
        QStringList bundleIDs; // one window each
        const char* english;
        const char* indonesian;
    };
    const QString a = QStringLiteral("org.example.A"), b = QStringLiteral("org.example.B");
    // The three cases are one and one, many and one, many and many. English changes its nouns
    // between them, while the Indonesian words stay the same.
    for (const Case& c : {Case{{a}, "1 window from 1 app", "1 jendela dari 1 aplikasi"},
                          Case{{a, a}, "2 windows from 1 app", "2 jendela dari 1 aplikasi"},
                          Case{{a, b}, "2 windows from 2 apps", "2 jendela dari 2 aplikasi"}}) {
        QList<WindowSnapshot> shown;
        for (const QString& id : c.bundleIDs)
            shown.append(window(id));
        const Mode counted = mode(QStringLiteral("Counted"), shown);
        EXPECT_EQ(spaced(ModeHeaderCard::countText(counted)).toStdString(), c.english);
        // Indonesian applies from here to the end of this round. The next round begins with an
        // English check, so the translations must go back when this object is destroyed.
        const Translations indonesian(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        EXPECT_EQ(spaced(ModeHeaderCard::countText(counted)).toStdString(), c.indonesian);
    }
}

TEST_F(ModesTabTest, TheEditorShowsItsSectionsInOrderAndTheDisplaySectionOnlyWithoutATemplate)
{
    Mode desk = mode(QStringLiteral("Desk"), {window(QStringLiteral("org.example.Editor"), QStringLiteral("a")),
                                              window(QStringLiteral("org.example.Editor"), QStringLiteral("b")),
                                              window(QStringLiteral("org.example.Mail"))});
    desk.symbol = QStringLiteral("🧑‍💻");
    // An arrangement for one display setup, put there to show later that choosing a template and
    // dropping it again leaves it in place.
    desk.layouts = QMap<QString, QList<WindowSnapshot>>{{QStringLiteral("1920x1080"), desk.windows}};
    open({desk}, desk.id);
    ModeDetail* editor = page->editor();
    ASSERT_NE(editor, nullptr);

    const QStringList titles{QString(),
                             localized(QStringLiteral("Basics")),
                             localized(QStringLiteral("Automatic switching")),
                             localized(QStringLiteral("An arrangement per display setup")),
                             localized(QStringLiteral("Focus")),
                             localized(QStringLiteral("Also open with this mode")),
                             localized(QStringLiteral("Windows")),
                             QString()};
    QStringList shown;
    // Below any real position, so the first section passes even at 0.
    int previousTop = -1;
    // The section numbers start at 1 and are turned straight into the enumeration. Comparing the
    // tops checks the order on the screen, not the order in which the sections were built.
    for (int number = 1; number <= 8; ++number) {
        const QWidget* section = editor->section(ModeDetail::Section(number));
        shown.append(sectionTitle(section));
        EXPECT_GT(section->y(), previousTop) << "section " << number << " follows the one before";
        previousTop = section->y();
    }
    EXPECT_EQ(shown, titles);

    ModeHeaderCard* header = editor->header();
    EXPECT_EQ(header->title(), QStringLiteral("🧑‍💻 Desk"));
    // Two Editor windows and one Mail window: three windows, but only two applications.
    EXPECT_EQ(spaced(header->countLine()->text()), QStringLiteral("3 windows from 2 apps"));
    EXPECT_EQ(header->layoutChip()->text(), localized(QStringLiteral("As arranged")));
    EXPECT_EQ(header->thumbnail()->size(), QSize(170, 106));
    EXPECT_FALSE(editor->section(ModeDetail::Section::displaySetups)->isHidden());

    QComboBox* picker = editor->basics()->layoutPicker();
    ASSERT_EQ(picker->count(), 14);
    EXPECT_EQ(picker->itemText(0), localized(QStringLiteral("As arranged")));
    EXPECT_EQ(picker->itemText(12), LayoutTemplates::title(LayoutTemplate::grid));
    // setCurrentIndex() does not emit activated, which stands for a choice by the user, so the
    // test sends the signal that leads to the save.
    picker->setCurrentIndex(12);
    Q_EMIT picker->activated(12);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(stored().value(0).layoutTemplate, LayoutTemplate::grid);
    EXPECT_EQ(header->layoutChip()->text(), LayoutTemplates::title(LayoutTemplate::grid));
    EXPECT_TRUE(editor->section(ModeDetail::Section::displaySetups)->isHidden());

    picker->setCurrentIndex(0);
    Q_EMIT picker->activated(0);
    // The first entry stores no template at all, and with that the section for display setups
    // comes back.
    EXPECT_EQ(stored().value(0).layoutTemplate, std::nullopt);
    EXPECT_EQ(stored().value(0).layouts, desk.layouts) << "the arrangements stay";
    EXPECT_FALSE(editor->section(ModeDetail::Section::displaySetups)->isHidden());

    editor->basics()->hideOthersSwitch()->click();
    editor->basics()->launchSwitch()->click();
    EXPECT_TRUE(stored().value(0).hideOtherApps);
    EXPECT_TRUE(stored().value(0).launchMissingApps);
    // Choosing the template, dropping it and clicking two switches make four changes, one save
    // each.
    EXPECT_EQ(saves, 4);

    header->applyButton()->click();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.first(), store.modes().first()) << "the mode as stored now";

    // An empty mode: zero counts and still Apply.
    Mode empty = mode(QStringLiteral("Empty"), {});
    store.setModes({store.modes().first(), empty});
    state.setSelection(empty.id);
    // The header was fetched while the other mode was shown. It may still be used because a new
    // selection keeps the editor and its parts and only fills them again.
    EXPECT_EQ(spaced(header->countLine()->text()), QStringLiteral("0 windows from 0 apps"));
    EXPECT_TRUE(header->thumbnail()->windows().isEmpty());
    EXPECT_TRUE(header->applyButton()->isVisible());
    EXPECT_TRUE(editor->windows()->rows().isEmpty());
}

TEST_F(ModesTabTest, WindowsAreNumberedAndWithATemplateMoveUpOnePlaceAtATime)
{
    Mode desk = mode(QStringLiteral("Desk"), {window(QStringLiteral("org.example.Editor"), QStringLiteral("One")),
                                              window(QStringLiteral("org.example.Mail"), QString()),
                                              window(QStringLiteral("org.example.Chat"), QStringLiteral("Three"))});
    open({desk}, desk.id);
    const ModeWindowsSection* section = page->editor()->windows();
    ASSERT_EQ(section->rows().size(), 3);
    for (const ModeWindowRow* row : section->rows()) {
        // The order of the windows carries no rank yet, so no row leads and none offers a way up.
        EXPECT_FALSE(row->leads()) << "without a template every number is lavender";
        EXPECT_EQ(row->moveUpButton(), nullptr);
    }
    EXPECT_EQ(section->rows()[1]->titleText(), localized(QStringLiteral("(untitled)")));
    EXPECT_EQ(section->rows()[1]->appName(), QStringLiteral("org.example.Mail app"));

    desk.layoutTemplate = LayoutTemplate::mainStack;
    store.setModes({desk});
    // The setModes() call above was counted too; from here on the count is that of the button.
    saves = 0;
    // A copy of the row pointers, so that after the click the test can tell kept widgets from
    // rebuilt ones.
    const QList<ModeWindowRow*> rows = section->rows();
    // With a template the first row leads and has nothing above it to move past, so it gets no
    // button; the rows after it do.
    EXPECT_TRUE(rows[0]->leads());
    EXPECT_FALSE(rows[1]->leads());
    EXPECT_EQ(rows[0]->moveUpButton(), nullptr);
    ASSERT_NE(rows[1]->moveUpButton(), nullptr);
    ASSERT_NE(rows[2]->moveUpButton(), nullptr);
    EXPECT_EQ(rows[1]->moveUpButton()->toolTip(), localized(QStringLiteral("Move up")));

    rows[1]->moveUpButton()->click();
    EXPECT_EQ(saves, 1);
    // Editor, Mail, Chat has become Mail, Editor, Chat. The number and the leading look belong to
    // the place and stay, while the application names change rows.
    EXPECT_EQ(stored().value(0).windows.value(0).bundleID, QStringLiteral("org.example.Mail"));
    EXPECT_EQ(section->rows(), rows) << "the rows stay and show each other's windows";
    EXPECT_EQ(rows[0]->appName(), QStringLiteral("org.example.Mail app"));
    EXPECT_EQ(rows[0]->number(), QStringLiteral("1"));
    EXPECT_TRUE(rows[0]->leads());
    EXPECT_EQ(rows[1]->appName(), QStringLiteral("org.example.Editor app"));
    // Position 0 has no window above it, and 3 is past the last of three windows, 0 to 2. Both
    // give the list back unchanged instead of reading outside it.
    EXPECT_EQ(ModeWindowsSection::movedUp(desk.windows, 0), desk.windows);
    EXPECT_EQ(ModeWindowsSection::movedUp(desk.windows, 3), desk.windows);
}

TEST_F(ModesTabTest, AnotherModeKeepsTheEditorAndItsSectionsWhichWriteToTheModeShownNow)
{
    RecordingSection* built = nullptr;
    int builds = 0;
    // Counts how often the editor asks for the section and keeps hold of the one it got, so a
    // rebuilt section would show as a second build.
    sections.autoSwitch = [&](SectionChange change) {
        ++builds;
        built = new RecordingSection(std::move(change));
        return ModeDetail::SectionBody::of(built);
    };
    const Mode a = mode(QStringLiteral("A")), b = mode(QStringLiteral("B"));
    open({a, b}, a.id);
    ASSERT_NE(built, nullptr);
    // A parent shows that the editor has taken the section into its widget tree, and in Qt the
    // parent also deletes its children.
    EXPECT_EQ(built->parentWidget() != nullptr, true);
    EXPECT_EQ(sectionTitle(page->editor()->section(ModeDetail::Section::autoSwitch)),
              localized(QStringLiteral("Automatic switching")));
    EXPECT_EQ(built->shown.value(0), QStringLiteral("A"));

    state.setSelection(b.id);
    EXPECT_EQ(builds, 1) << "the same editor, the same sections";
    EXPECT_EQ(built->shown.last(), QStringLiteral("B"));
    // The section still holds the change function it was given while A was shown. The write can
    // land on B only if that function looks up the shown mode when it is called, not when it was
    // made.
    built->write();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(stored().value(0).trigger);
    EXPECT_TRUE(stored().value(1).trigger) << "the change lands on the mode shown now";
    EXPECT_EQ(built->shown.last(), QStringLiteral("B"));
}

TEST_F(ModesTabTest, UpdateWithCurrentLayoutTakesTheModesApplicationsWindowsAsTheyStandNow)
{
    // The mode knows one window of the Editor, while the desktop now has two. The other
    // application is there to be left out, since the mode has no window of it.
    const AppHandle editorApp = desktop.addApp({101, QStringLiteral("org.example.Editor"), QStringLiteral("Editor")});
    desktop.addWindow(editorApp, SimWindowSpec{QStringLiteral("left"), QRectF(0, 25, 700, 875)});
    desktop.addWindow(editorApp, SimWindowSpec{QStringLiteral("right"), QRectF(720, 25, 720, 875)});
    const AppHandle other = desktop.addApp({102, QStringLiteral("org.example.Other"), QStringLiteral("Other")});
    desktop.addWindow(other, SimWindowSpec{QStringLiteral("x"), QRectF(10, 30, 500, 500)});
    Mode desk = mode(QStringLiteral("Desk"));
    // Stored under a display setup other than the simulated one, so the update has a neighbouring
    // entry it must not touch.
    desk.layouts = QMap<QString, QList<WindowSnapshot>>{{QStringLiteral("2560x1440"), desk.windows}};
    open({desk}, desk.id);

    page->editor()->updateButton()->click();
    EXPECT_EQ(saves, 1);
    const Mode updated = stored().value(0);
    ASSERT_EQ(updated.windows.size(), 2);
    EXPECT_EQ(updated.windows[1].title, QStringLiteral("right"));
    // The update fills two places with the same windows: the mode's own list and the entry for the
    // displays in use, whose key here is their size, 1440x900.
    EXPECT_EQ(updated.layouts->value(QStringLiteral("1440x900")), updated.windows);
    EXPECT_EQ(updated.layouts->value(QStringLiteral("2560x1440")), desk.windows) << "other display sets stay";
    EXPECT_EQ(page->editor()->windows()->rows().size(), 2);
    EXPECT_EQ(spaced(page->editor()->header()->countLine()->text()),
              QStringLiteral("2 windows from 1 app"));
}

// The page as the program builds it: Apply is the switch command, not a hot key.
TEST(ModesPageInTheProgram, ApplySwitchesToTheModeWithoutMarkingTheHotKeysUsed)
{
    // This test does without the fixture, so it has to make sure of the application itself before
    // it builds a widget.
    ensureApplication();
    SimCommandServices program;
    const Mode desk = mode(QStringLiteral("Desk"));
    program.store.setModes({desk});
    program.application.settings().setSelection(desk.id);
    const std::unique_ptr<QWidget> widget = program.application.settingsPages().build(SettingsTab::modes);
    // The builder returns a plain widget, so the page type is asked for at run time. The pointer
    // is only borrowed; the unique_ptr above stays the owner.
    auto* page = dynamic_cast<ModesTab*>(widget.get());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->editor(), nullptr);

    page->editor()->header()->applyButton()->click();
    EXPECT_EQ(program.store.lastApplied(), desk.id);
    EXPECT_FALSE(program.store.usedShortcut());
}

// The list's key caps draw each sign of the hot key apart, the control sign as tall as the
// option sign, under every modifier set whose signs are symbols.
TEST_F(ModesTabTest, EachRowsKeyCapDrawsItsSignsApart)
{
    for (const ShortcutModifier modifier : {ShortcutModifier::ctrlOpt, ShortcutModifier::ctrlOptShift}) {
        SCOPED_TRACE(modifier.rawValue().toStdString());
        state.setModifier(modifier);
        // Called after the modifier is set and again in each round, so every set of signs is drawn
        // by a newly built page.
        open({mode(QStringLiteral("Coding")), mode(QStringLiteral("Meeting"))});
        // A fixed look makes ink and ground the same whatever colours the machine prefers.
        Appearance::apply(*page, Appearance::Scheme::light);
        QApplication::processEvents();
        ModeListView* list = page->list();
        // Row rectangles count from the corner of the viewport. Grabbing the viewport itself, and
        // not the whole list, makes them positions in the image, given one image pixel to each
        // unit.
        const QImage image = list->viewport()->grab().toImage();
        for (int row = 0; row < 2; ++row) {
            const QString keys = page->model()->row(row).shortcut;
            ASSERT_EQ(keys, modifier.glyphs() + QString::number(row + 1));
            const QRectF cap = ModeListRow::parts(QRectF(list->visualRect(page->model()->index(row))), keys).shortcut;
            // Two pixels in from each side keep the cap's edge out of the search. The corner pixel
            // that is left serves as the ground colour against which ink is told apart.
            const QRect inside = cap.toAlignedRect().adjusted(2, 2, -2, -2);
            const std::optional<std::string> fault =
                keySignsFault(image, inside, image.pixel(inside.topLeft()), keys,
                              Brand::font(10, QFont::DemiBold, Brand::Design::rounded), KeysAt::end);
            // The message is put together only when the check fails, so the fault is read only
            // when there is one.
            EXPECT_FALSE(fault) << keys.toStdString() << ": " << *fault;
        }
    }
}

// Under the Super set, whose key caps are the widest, a long name is cut only where the cap
// needs the room: the cap holds its signs within its padding, control and option a clear gap
// apart as under the other sets, and the name's last ink comes up to the cap.
TEST_F(ModesTabTest, ALongNameTakesTheRoomTheWidestKeyCapDoesNotNeed)
{
    state.setModifier(ShortcutModifier::ctrlOptCmd);
    // Both rows go through the same checks below, so both names must be long enough to reach the
    // cap under this modifier set.
    open({mode(QStringLiteral("Deep work session")), mode(QStringLiteral("Deep work with a long name, cut"))});
    Appearance::apply(*page, Appearance::Scheme::light);
    QApplication::processEvents();
    const ModeListView* list = page->list();
    const QImage image = list->viewport()->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        const QString keys = page->model()->row(row).shortcut;
        SCOPED_TRACE(keys.toStdString());
        const ModeListRow::Parts parts = ModeListRow::parts(QRectF(list->visualRect(page->model()->index(row))), keys);
        const QRect cap = parts.shortcut.toAlignedRect();
        const QRect inside = cap.adjusted(2, 2, -2, -2);
        const QList<std::pair<int, int>> signs = inkRuns(image, inside, image.pixel(inside.topLeft()));
        // Control, option and what follows them must show as separate runs. Stopping here also
        // keeps at(1) below within the list.
        ASSERT_GE(signs.size(), 3) << "the cap's signs were not found";
        // 5 of padding, the sign's own gap of 1.5 and a pixel of rounding on either side.
        EXPECT_LE(signs.constFirst().first - cap.left(), 8);
        // The sum is 5 + 1.5 + 1 = 7.5, so 8 is the smallest whole limit that allows it.
        EXPECT_LE(cap.right() - signs.constLast().second, 8);
        // A run holds its first and its last column, so the empty columns between two runs are the
        // difference less one: a run ending at 10 and the next starting at 14 leave 3.
        EXPECT_LE(signs.at(1).first - signs.at(0).second - 1, 4) << "control and option stand apart";

        const QRect name = parts.name.toAlignedRect().adjusted(0, 0, 4, 0); // up to the cap
        // The ground colour is read two pixels to the left of the name's room, so that no letter's
        // ink is taken for it.
        const QList<std::pair<int, int>> letters = inkRuns(image, name, image.pixel(name.left() - 2, name.top()));
        ASSERT_FALSE(letters.isEmpty());
        // The last ink may end up to 12 pixels short of the cap, as a cut falls between letters
        // and not at an exact pixel.
        EXPECT_GE(letters.constLast().second, cap.left() - 12) << "the cut name leaves room before the cap";
    }
}

// Adds the look as a parameter to the same fixture, so each test of this suite runs once for every
// look listed at the end.
class ModesTabRender : public ModesTabTest, public ::testing::WithParamInterface<Appearance::Scheme> {};

TEST_P(ModesTabRender, TheEmptyPageThePromptAndASelectedModeDrawOnTheWindowColour)
{
    const bool dark = GetParam() == Appearance::Scheme::dark;
    // The windows start at 0 and at 700 and are 600 wide, so they do not overlap. With the symbol,
    // the template and the untitled window the selected state has something to draw in each of
    // these parts.
    Mode coding = mode(QStringLiteral("Coding"), {window(QStringLiteral("org.example.Editor"), QStringLiteral("main.cpp")),
                                                  window(QStringLiteral("org.example.Browser"), QString(), 700)});
    coding.symbol = QStringLiteral("💻");
    coding.layoutTemplate = LayoutTemplate::split60;
    Mode meeting = mode(QStringLiteral("Meeting with a name long enough to be cut in the list"));
    const QList<std::tuple<const char*, QList<Mode>, std::optional<QUuid>>> states{
        {"empty", {}, std::nullopt},
        {"prompt", {coding, meeting}, std::nullopt},
        {"selected", {coding, meeting}, coding.id},
    };
    // Each round opens a new page, so nothing drawn for one state is left over in the next.
    for (const auto& [name, modes, selected] : states) {
        SCOPED_TRACE(name);
        // Drawn as the window shows it: in the look, laid out, after the events of the showing.
        open(modes, selected, false);
        Appearance::apply(*page, GetParam());
        page->show();
        QApplication::processEvents();
        const QImage image = page->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(592, 560));
        // A pixel this close to the corner lies in the page's margin, so it shows the window
        // colour of the chosen look and nothing drawn on top.
        EXPECT_EQ(image.pixelColor(2, 2), Appearance::palette(GetParam()).color(QPalette::Window));
        // State and look are both in the name, as in "modes-page-empty-dark.png", so the six
        // images of the two runs do not overwrite each other.
        const QString path = QDir(artefactsDir()).filePath(QStringLiteral("modes-page-%1-%2.png").arg(QLatin1String(name), dark ? QStringLiteral("dark") : QStringLiteral("light")));
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

// The last argument makes the name of each run from its look, so a failure tells which of the two
// it came from.
INSTANTIATE_TEST_SUITE_P(Looks, ModesTabRender, ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark),
                         schemeName);

} // namespace
