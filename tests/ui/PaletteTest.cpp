/*
 * Drives the switcher palette as a user would, with key presses, clicks and focus changes on real
 * widgets, and checks what its model, its rows and its callback report. Matching and placement are
 * plain functions and are tested without a window. The other behaviour runs through the
 * PaletteTest fixture, where the store feeds the palette and chosen modes land in a list. open()
 * has to come before press() or type(), because keys go to whichever widget holds the focus. Two
 * small OwnWindows doubles stand in for window managers, and a parameterised test saves pictures
 * in light and dark.
 */
#include "support/TestApplication.h"

#include "core/ShortcutModifier.h"
#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/OwnWindows.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"
#include "support/Renders.h"
#include "ui/Appearance.h"
#include "ui/Palette.h"
#include "ui/PaletteList.h"
#include "ui/PaletteModel.h"
#include "ui/PaletteRow.h"
#include "ui/PaletteView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// Builds a mode with a fresh id per call, so two modes made with the same name still count as
// different ones. Its two windows sit side by side: 720 + 720 fills the 1440 points of
// oneScreen().
Mode mode(const QString& name, std::optional<QString> symbol = std::nullopt,
          std::optional<LayoutTemplate> layoutTemplate = std::nullopt)
{
    Mode result;
    result.id = QUuid::createUuid();
    result.name = name;
    result.symbol = std::move(symbol);
    result.layoutTemplate = layoutTemplate;
    WindowSnapshot left;
    left.bundleID = QStringLiteral("org.gnome.TextEditor");
    left.appName = QStringLiteral("Text Editor");
    left.x = 0;
    left.y = 0;
    left.width = 720;
    left.height = 900;
    // The copy carries over y, width and height, so just the application and x differ from the
    // left window.
    WindowSnapshot right = left;
    right.bundleID = QStringLiteral("firefox");
    right.appName = QStringLiteral("Firefox");
    right.x = 720;
    result.windows = {left, right};
    return result;
}

// Reduces modes to their names in the order given, so an expected list checks both which modes
// came back and how they are ranked.
QStringList names(const QList<Mode>& modes)
{
    QStringList result;
    for (const Mode& each : modes)
        result.append(each.name);
    return result;
}

// The full frame starts at 0 and the visible one 25 points lower, so a position computed from the
// wrong frame would be 25 points off. The trailing 0 is the index of the main screen.
ScreenList oneScreen()
{
    return ScreenList{{ScreenInfo{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}}, 0};
}

// Handles events in slices of up to 10 ms until the condition holds. It returns without a word
// when the time runs out, so callers check the condition again afterwards. If the condition is
// true from the start, no event is processed.
void pumpUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(5000); // only ends a test that would hang
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class PaletteTest : public ::testing::Test {
protected:
    // Replaces the store's modes with new ones of these names. The ids change with each call, even
    // for a name used before.
    void setModes(const QStringList& modeNames)
    {
        QList<Mode> modes;
        for (const QString& name : modeNames)
            modes.append(mode(name));
        store.setModes(modes);
    }

    // Shows the switcher over the application in front and waits until its panel has the
    // keyboard.
    void open()
    {
        // The switcher must be hidden here, since toggle() would otherwise hide it. An ASSERT in
        // this helper leaves open() and not the test that called it, so a test goes on after such
        // a failure.
        ASSERT_FALSE(palette.isShowing());
        // The front window is made active first, so the panel has to take the keyboard from
        // another window, and that window is there to take it back in the tests about losing it.
        front.show();
        front.activateWindow();
        pumpUntil([this] { return front.isActiveWindow(); });
        ASSERT_TRUE(front.isActiveWindow());
        palette.toggle();
        ASSERT_TRUE(palette.isShowing());
        pumpUntil([this] { return palette.panel()->isActiveWindow(); });
        ASSERT_TRUE(palette.panel()->isActiveWindow());
        // Keys sent by press() follow the focus, so this check makes sure that they will arrive in
        // the search field.
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(palette.view()->searchField()));
    }

    // A key press as the user makes it: to the widget with the focus.
    static bool press(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is looked up once per press. The release goes to the same widget even if the
        // press hid the switcher and the focus moved on. Without a focused widget nothing is sent
        // and the result is false.
        QWidget* target = QApplication::focusWidget();
        if (!target)
            return false;
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &event);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
        return true;
    }

    static void type(const QString& text)
    {
        // A letter gets its key code by its distance from A: for "e" the upper case E is 4 after
        // A, which gives Key_A + 4, that is Key_E. Other characters are sent as the space key. The
        // text of the event, which a line edit inserts, keeps the original case.
        for (const QChar ch : text)
            press(ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : Qt::Key_Space, QString(ch));
    }

    std::optional<int> selectedRow() const
    {
        // Asks the drawn rows and not the model, so a test can tell a stored index from a row that
        // is shown as selected. With no selected row the result is empty. A second selected row
        // fails the test.
        const QList<PaletteRow*>& rows = palette.view()->list()->rows();
        std::optional<int> selected;
        for (int n = 0; n < rows.size(); ++n) {
            if (rows.at(n)->isSelected()) {
                EXPECT_FALSE(selected) << "one row at most is selected";
                selected = n;
            }
        }
        return selected;
    }

    // Members are initialised in the order they are declared, and Qt needs the application object
    // before a widget is constructed. The comma expression calls the function and then yields
    // true, so this member must stay above palette and front.
    bool application = (ensureApplication(), true); // before any widget of the fixture
    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop sim{clock};
    WindowService windows{sim};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    ModeStore store{folder.filePath(QStringLiteral("modes.json")), preferences, clock, windows};
    // Declared before the palette whose callback appends to it, so the list is there as long as
    // the palette is.
    QList<Mode> applied;
    Palette palette{store, preferences, oneScreen, [this](const Mode& chosen) { applied.append(chosen); }};
    QWidget front; // the window of the application in front
};

TEST(PaletteMatching, NamesThatBeginWithTheQueryComeFirstIgnoringCaseAndAccents)
{
    // The names make the two groups visible: "co" begins Coding but sits inside Decode, and "ec"
    // begins Écrire once its accent is ignored but also sits inside Decode.
    const QList<Mode> modes{mode(QStringLiteral("Deep work")), mode(QStringLiteral("Coding")),
                            mode(QStringLiteral("Decode")), mode(QStringLiteral("Écrire"))};
    const QStringList all{QStringLiteral("Deep work"), QStringLiteral("Coding"), QStringLiteral("Decode"),
                          QStringLiteral("Écrire")};
    // Spaces and tabs at the ends are dropped, so a query of blanks alone counts as empty and
    // gives the full list in store order. A blank inside counts: "p w" occurs in Deep work, "k w"
    // does not.
    const struct {
        QString query;
        QStringList expected;
    } cases[] = {
        {QString(), all},
        {QStringLiteral("  "), all},
        {QStringLiteral("\t \t"), all},
        {QStringLiteral("co"), {QStringLiteral("Coding"), QStringLiteral("Decode")}},
        {QStringLiteral("ec"), {QStringLiteral("Écrire"), QStringLiteral("Decode")}},
        {QStringLiteral("CODING"), {QStringLiteral("Coding")}},
        {QStringLiteral(" \tco "), {QStringLiteral("Coding"), QStringLiteral("Decode")}},
        {QStringLiteral("ÉCR"), {QStringLiteral("Écrire")}},
        {QStringLiteral("écrire"), {QStringLiteral("Écrire")}},
        // "É" written as E and a combining acute accent compares like the composed letter.
        {QStringLiteral("E\u0301c"), {QStringLiteral("Écrire"), QStringLiteral("Decode")}},
        {QStringLiteral("dÉcO"), {QStringLiteral("Decode")}},
        {QStringLiteral("k w"), {}},
        {QStringLiteral("p w"), {QStringLiteral("Deep work")}},
        {QStringLiteral("xyz"), {}},
        // A line break is no blank: it is searched for and found nowhere.
        {QStringLiteral("co\n"), {}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(names(PaletteModel::matches(modes, each.query)), each.expected) << each.query.toStdString();
}

TEST(PaletteMatching, OnlyTheNameIsSearched)
{
    // The symbol is held apart from the name and joined to it just for display. Searching the
    // displayed title instead would make the first expectation fail.
    const QList<Mode> modes{mode(QStringLiteral("Focus"), QStringLiteral("🎯"))};
    EXPECT_TRUE(PaletteModel::matches(modes, QStringLiteral("🎯")).isEmpty());
    EXPECT_EQ(names(PaletteModel::matches(modes, QStringLiteral("foc"))), QStringList{QStringLiteral("Focus")});
    EXPECT_EQ(PaletteRow::titleText(QStringLiteral("Focus"), QStringLiteral("🎯")), QStringLiteral("🎯 Focus"));
    EXPECT_EQ(PaletteRow::titleText(QStringLiteral("Focus"), std::nullopt), QStringLiteral("Focus"));
}

TEST(PaletteMatching, ModesWithTheSameIdAppearOnceWhenTheyMatchBothWays)
{
    Mode first = mode(QStringLiteral("Coco"));
    // The copy takes over the id. A second call of mode() would bring a new id, and Taco would
    // then be listed after Coco.
    Mode twin = first;
    twin.name = QStringLiteral("Taco");
    // The twin matches only inside its name but shares the id of a mode that begins with the
    // query, so it is left out of the second group.
    EXPECT_EQ(names(PaletteModel::matches({first, twin}, QStringLiteral("co"))), QStringList{QStringLiteral("Coco")});
}

TEST(PalettePlacement, NearTheTopOfTheMainScreensVisibleFrame)
{
    // The panel is 460 by 380 and centred: 720 - 230 = 490. Its top lies 22 percent down the
    // visible frame: 0.22 * 875 = 192.5.
    const std::optional<QRectF> frame =
        Palette::frame(ScreenList{{ScreenInfo{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}}, 0});
    ASSERT_TRUE(frame);
    // 302.5 from the bottom of a 875-point visible frame, in the bottom-up convention.
    EXPECT_EQ(*frame, QRectF(490, 192.5, 460, 380));
    // For a QRectF the bottom is y plus height, here 192.5 + 380 = 572.5, which leaves 302.5 of
    // the 875 points below the panel.
    EXPECT_DOUBLE_EQ(875 - frame->bottom(), 302.5);

    // The main screen, not the first one, with a panel above its visible frame.
    const ScreenList two{{ScreenInfo{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900)},
                          ScreenInfo{QRectF(1440, 0, 1920, 1080), QRectF(1440, 32, 1920, 1048)}},
                         1};
    // Both coordinates count from the second screen's own origin: x is 1440 + 960 - 230 = 2170 and
    // y is 32 + 230.56 = 262.56. Leaving out the origin would put the panel on the first screen.
    EXPECT_EQ(Palette::frame(two), QRectF(1440 + 960 - 230, 32 + 0.22 * 1048, 460, 380));
    // Without a screen there is no frame at all, rather than an empty rectangle, so callers must
    // handle the missing value.
    EXPECT_FALSE(Palette::frame(ScreenList{}));
}

TEST_F(PaletteTest, TypingFiltersTheListAndSelectsTheFirstRow)
{
    setModes({QStringLiteral("Deep work"), QStringLiteral("Coding"), QStringLiteral("Decode"), QStringLiteral("Écrire")});
    open();
    EXPECT_EQ(palette.view()->list()->rows().size(), 4);
    // Moving to row 2 first gives the reset something to undo. If the selection stayed at 0, the
    // later check for index 0 would prove nothing.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(palette.model().index(), 2);

    type(QStringLiteral("ec"));
    EXPECT_EQ(palette.view()->searchField()->text(), QStringLiteral("ec"));
    EXPECT_EQ(palette.model().query(), QStringLiteral("ec"));
    EXPECT_EQ(palette.model().index(), 0);
    // Fetched after the typing, since the filter has changed the drawn rows from four to two.
    const QList<PaletteRow*>& rows = palette.view()->list()->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->title(), QStringLiteral("Écrire"));
    EXPECT_EQ(rows.at(1)->title(), QStringLiteral("Decode"));
    EXPECT_EQ(selectedRow(), 0);
    // isVisibleTo() asks whether the label would show together with its view, so the answer
    // depends on the label having been hidden and not on the state of the window.
    EXPECT_FALSE(palette.view()->message()->isVisibleTo(palette.view()));

    // Return must choose from the filtered rows: row 0 is Écrire here, while index 0 of the stored
    // list is Deep work.
    press(Qt::Key_Return);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.first().name, QStringLiteral("Écrire"));
    EXPECT_FALSE(palette.isShowing());
}

TEST_F(PaletteTest, DownStopsOnTheLastDrawnRowAndUpOnTheFirst)
{
    QStringList twelve;
    // The number is padded to two digits, so 7 gives "Mode 07".
    for (int n = 1; n <= 12; ++n)
        twelve.append(QStringLiteral("Mode %1").arg(n, 2, 10, QLatin1Char('0')));
    setModes(twelve);
    open();
    EXPECT_EQ(palette.view()->list()->rows().size(), PaletteModel::visibleRows);

    press(Qt::Key_Up);
    EXPECT_EQ(palette.model().index(), 0) << "no wrap to the bottom";
    // Ten presses are more than the six that lead from the first row to the seventh, yet fewer
    // than the eleven that would reach the twelfth mode. An index of 6 therefore shows that the
    // drawn rows set the limit and not the number of matches.
    for (int n = 0; n < 10; ++n)
        press(Qt::Key_Down);
    EXPECT_EQ(palette.model().index(), 6) << "no wrap to the top, no move below the seventh row";
    EXPECT_EQ(selectedRow(), 6);
    // Going up one row and down again shows that the extra presses were not stored: a hidden count
    // beyond the limit would keep the index at 6 here.
    press(Qt::Key_Up);
    EXPECT_EQ(palette.model().index(), 5);
    press(Qt::Key_Down);
    // The keypad's Enter chooses like Return.
    press(Qt::Key_Enter, QStringLiteral("\r"), Qt::KeypadModifier);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.first().name, QStringLiteral("Mode 07"));
    EXPECT_FALSE(palette.isShowing());
}

// Hiding leaves the model as it was, and the next showing clears the query and the selection. The
// test closes once with Escape and once with toggle(), so both ways out are followed by a fresh
// start.
TEST_F(PaletteTest, EscapeAndToggleHideAndEveryShowingStartsAfresh)
{
    setModes({QStringLiteral("Deep work"), QStringLiteral("Coding")});
    open();
    type(QStringLiteral("co"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(palette.isShowing());
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_EQ(palette.model().query(), QStringLiteral("co")) << "the model keeps its values while hidden";

    open();
    EXPECT_EQ(palette.model().query(), QString());
    EXPECT_TRUE(palette.view()->searchField()->text().isEmpty());
    EXPECT_EQ(palette.model().index(), 0);
    EXPECT_EQ(palette.view()->list()->rows().size(), 2);
    // The selection is moved off the first row so that index 0 after the next open() must come
    // from a reset.
    press(Qt::Key_Down);
    palette.toggle();
    EXPECT_FALSE(palette.isShowing());
    open();
    EXPECT_EQ(palette.model().index(), 0);
    EXPECT_TRUE(applied.isEmpty());
    // The top is 25 + 0.22 * 875 = 217.5. Widget positions are whole numbers, so it ends up at
    // 218, written here as 25 + 193.
    EXPECT_EQ(palette.panel()->pos(), QPoint(490, 25 + 193)) << "placed on the main screen";
}

TEST_F(PaletteTest, KeysWithoutAMatchDoNothingButEscape)
{
    // No modes were set, so this is the empty store, which has a message of its own, different
    // from the one for a query without a match.
    open();
    EXPECT_TRUE(palette.view()->message()->isVisibleTo(palette.view()));
    EXPECT_EQ(palette.view()->message()->text(), QStringLiteral("No modes yet"));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    // Down with no rows must leave the index at 0. An index pushed below zero or past the end
    // would be carried over to the next drawing.
    EXPECT_EQ(palette.model().index(), 0);
    EXPECT_TRUE(palette.isShowing());
    EXPECT_TRUE(applied.isEmpty());
    press(Qt::Key_Escape);

    // Set while the switcher is hidden, after Escape, so the coming open() starts from a list with
    // one mode.
    setModes({QStringLiteral("Deep work")});
    open();
    type(QStringLiteral("zz"));
    EXPECT_EQ(palette.view()->message()->text(), QStringLiteral("No mode with that name"));
    EXPECT_TRUE(palette.view()->list()->rows().isEmpty());
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_TRUE(palette.isShowing());
    EXPECT_TRUE(applied.isEmpty());
    // Other keys go to the search field: a letter is typed, Backspace deletes.
    press(Qt::Key_Backspace);
    // Two letters were typed, so the second Backspace empties the query and the single mode
    // returns.
    press(Qt::Key_Backspace);
    EXPECT_EQ(palette.model().query(), QString());
    EXPECT_EQ(palette.view()->list()->rows().size(), 1);
}

TEST_F(PaletteTest, ASelectionOutsideAShrunkenListChoosesNothingUntilMovedBack)
{
    // Four modes and three steps down put the selection on the last row, which is certain to
    // vanish when the list is cut to two.
    setModes({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"), QStringLiteral("Four")});
    open();
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(palette.model().index(), 3);
    store.setModes(store.modes().mid(0, 2)); // the list shrinks while the switcher is open
    EXPECT_EQ(palette.view()->list()->rows().size(), 2);
    // The stored index is not pulled back when the list shrinks, so no row is drawn as selected
    // and Return has nothing to choose. Switching to a row the user did not pick would be worse
    // than doing nothing.
    EXPECT_EQ(selectedRow(), std::nullopt);
    press(Qt::Key_Return);
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_TRUE(palette.isShowing());
    // The move is limited to the drawn rows: from 3, one step down would be 4, and with two rows
    // it becomes 1. The user does not have to press Up several times to get back into the list.
    press(Qt::Key_Down);
    EXPECT_EQ(palette.model().index(), 1) << "to the last drawn row at once";
    press(Qt::Key_Return);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.first().name, QStringLiteral("Two"));
}

TEST_F(PaletteTest, RowsShowTheStoredPositionsHotKeyUnderTheModifiersInForce)
{
    QList<Mode> modes;
    for (int n = 1; n <= 10; ++n)
        modes.append(mode(QStringLiteral("Mode %1").arg(n)));
    // Focus takes index 2, the third position. After filtering it is the first row on screen, so a
    // hint with 3 proves that the number comes from the stored order and not from the drawn one.
    modes[2] = mode(QStringLiteral("Focus"), QStringLiteral("🎯"));
    store.setModes(modes);
    open();
    type(QStringLiteral("focus"));
    ASSERT_EQ(palette.view()->list()->rows().size(), 1);
    EXPECT_EQ(palette.view()->list()->rows().first()->title(), QStringLiteral("🎯 Focus"));
    EXPECT_EQ(palette.view()->list()->rows().first()->hint(), QStringLiteral("⌃⌥3"));
    // Closed before the modifier changes, since open() demands a hidden switcher. The new hint is
    // then read from a fresh showing.
    press(Qt::Key_Escape);

    ShortcutModifier::setCurrent(ShortcutModifier::ctrlOptCmd, preferences);
    open();
    type(QStringLiteral("focus"));
    EXPECT_EQ(palette.view()->list()->rows().first()->hint(), QStringLiteral("⌃⌥Super3"));

    // Position 10 has no digit.
    EXPECT_EQ(PaletteList::hint(modes, modes.at(9).id, ShortcutModifier::ctrlOpt), QString());
    // Index 8 is the ninth position and the last one with a digit. An id that is not in the list
    // gets an empty hint as well.
    EXPECT_EQ(PaletteList::hint(modes, modes.at(8).id, ShortcutModifier::ctrlOpt), QStringLiteral("⌃⌥9"));
    EXPECT_EQ(PaletteList::hint(modes, QUuid::createUuid(), ShortcutModifier::ctrlOpt), QString());
}

TEST_F(PaletteTest, AClickOnARowSwitchesAtOnce)
{
    setModes({QStringLiteral("One"), QStringLiteral("Two")});
    open();
    // The second row is clicked while the first is selected, so the click must choose its own row
    // without a selection step or Return.
    palette.view()->list()->rows().at(1)->click();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.first().name, QStringLiteral("Two"));
    EXPECT_FALSE(palette.isShowing());
}

TEST_F(PaletteTest, HidesWhenAnotherWindowTakesTheKeyboard)
{
    setModes({QStringLiteral("One")});
    open();
    // The panel had the keyboard since open(), so this is a real loss, unlike the deactivation
    // sent by hand in the next test.
    front.activateWindow();
    pumpUntil([this] { return !palette.isShowing(); });
    EXPECT_FALSE(palette.isShowing());
    EXPECT_TRUE(applied.isEmpty());
}

TEST_F(PaletteTest, ALateDeactivationOfTheLastShowingLeavesTheNextOneUp)
{
    setModes({QStringLiteral("One")});
    // toggle() is used directly, because open() would wait until the panel is active and thereby
    // end the very state under test.
    palette.toggle();
    ASSERT_TRUE(palette.isShowing());
    // On a busy machine the last showing's loss of the keyboard may reach the panel after it
    // was shown anew, before it has the keyboard again.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(palette.panel(), &deactivate);
    // Gives a hide that was merely queued the chance to run before the check.
    QApplication::processEvents();
    EXPECT_TRUE(palette.isShowing());
}

TEST_F(PaletteTest, KeysAreLeftAloneWhileThePanelHasNoKeyboard)
{
    setModes({QStringLiteral("One")});
    palette.toggle();
    ASSERT_TRUE(palette.isShowing());
    // Before the panel is active (no event processed yet) Return is not the switcher's.
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Sent straight to the search field, because the focus may not be there yet and press() would
    // then miss it. No events may be processed between toggle() and this line, or the panel could
    // become active.
    QApplication::sendEvent(palette.view()->searchField(), &event);
    EXPECT_TRUE(applied.isEmpty());
}

// A desktop that may or may not composite; it grants no other request.
class Compositor final : public OwnWindows {
public:
    explicit Compositor(bool on)
        : m_on(on)
    {
    }
    void activate(quintptr) override {}
    std::optional<bool> isActive(quintptr) override { return std::nullopt; }
    // The callback does the actual showing, so a double that did not run it would leave the panel
    // hidden.
    void showOnAllDesktops(quintptr, const std::function<void()>& show) override { show(); }
    void keepOffTaskbar(quintptr) override {}
    // The one answer that varies in this double. The palette decides by it whether to cut its
    // window to the shape of the card.
    bool compositing() override { return m_on; }

private:
    bool m_on;
};

// A window manager that names the panel the active window only once it has given it the
// keyboard.
class KeyboardGiver final : public OwnWindows {
public:
    void activate(quintptr) override { ++requests; }
    std::optional<bool> isActive(quintptr) override
    {
        // Counts the questions, so a test can wait until the palette has seen a changed answer.
        ++looks;
        return given;
    }
    void showOnAllDesktops(quintptr, const std::function<void()>& show) override { show(); }
    void keepOffTaskbar(quintptr) override {}
    bool compositing() override { return false; }

    // Set by the test when the window manager is to report the keyboard as handed over. Until then
    // isActive() says no, even if the toolkit considers the panel active.
    bool given = false;
    int requests = 0;
    int looks = 0;
};

TEST_F(PaletteTest, OnlyLosingTheKeyboardTheWindowManagerGaveHidesTheSwitcher)
{
    setModes({QStringLiteral("One")});
    KeyboardGiver windowManager;
    // A second switcher with the double plugged in; the fixture's own one stays hidden. The
    // callback is empty because no mode is chosen in this test.
    Palette switcher(store, preferences, oneScreen, {}, &windowManager);
    front.show();
    front.activateWindow();
    pumpUntil([this] { return front.isActiveWindow(); });
    switcher.toggle();
    // The toolkit takes the panel as active as soon as it asks, before the window manager has
    // given it the keyboard, and takes that back when it learns where the keyboard is.
    pumpUntil([&] { return switcher.panel()->isActiveWindow() && windowManager.requests > 0; });
    ASSERT_TRUE(switcher.panel()->isActiveWindow());
    front.activateWindow();
    pumpUntil([this] { return front.isActiveWindow(); });
    // Lets a queued reaction to the lost activation run, so the next check would catch a late
    // hide.
    QApplication::processEvents();
    EXPECT_TRUE(switcher.isShowing()) << "the panel never had the keyboard, so it did not lose it";

    windowManager.given = true;
    // Remembered before the panel is activated again. A higher count later means that the palette
    // has asked since given became true and so knows that it holds the keyboard. Taking the
    // keyboard away earlier would repeat the first half of the test.
    const int looks = windowManager.looks;
    switcher.panel()->activateWindow();
    pumpUntil([&] { return windowManager.looks > looks && switcher.panel()->isActiveWindow(); });
    front.activateWindow();
    pumpUntil([&] { return !switcher.isShowing(); });
    EXPECT_FALSE(switcher.isShowing()) << "the keyboard the window manager gave was lost";
}

TEST_F(PaletteTest, PanelIsAFramelessWindowCutToItsCardUnlessTheDesktopComposites)
{
    struct Case {
        const char* name;
        std::optional<bool> compositing; // nothing: no window manager to ask
        bool masked;
    };
    const Case cases[] = {
        {"nobody to ask", std::nullopt, true},
        {"no compositor", false, true},
        {"a compositor", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the switcher so that it is destroyed after it, as the switcher holds a
        // pointer to it. Left empty, it becomes a null pointer, the case with no window manager to
        // ask.
        std::optional<Compositor> desktop;
        if (c.compositing)
            desktop.emplace(*c.compositing);
        Palette switcher(store, preferences, oneScreen, {}, desktop ? &*desktop : nullptr);
        switcher.toggle();
        QWidget* panel = switcher.panel();
        ASSERT_NE(panel, nullptr);
        const Qt::WindowFlags flags = panel->windowFlags();
        // Qt's window types share bits, so the type is cut out with the mask and compared as a
        // whole. Testing single flags could mistake another type for a tool window.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
        EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowDoesNotAcceptFocus)) << "the switcher takes the keyboard";
        EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
        // With a compositor, translucency alone lets the corners show through and no mask is set.
        // Without one, or without an answer, the window itself is cut to the card.
        EXPECT_EQ(!panel->mask().isEmpty(), c.masked);
        if (c.masked) {
            EXPECT_FALSE(panel->mask().contains(QPoint(0, 0))) << "the corner is cut";
            // The centre has to lie inside the mask. Otherwise a mask that cut away everything
            // would pass the corner check.
            EXPECT_TRUE(panel->mask().contains(QPoint(PaletteView::width / 2, PaletteView::height / 2)));
        }
    }
}

// The widget alone on a transparent picture, as the translucent panel shows it.
QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before drawing. Leaving out the window
    // background in the next call keeps the corners transparent, which the alpha check in the
    // picture test relies on.
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The switcher in light and dark, written for people to look at.
class PaletteRender : public ::testing::TestWithParam<Appearance::Scheme> {
protected:
    // No widget is a member here: views are built in the test body, so starting the application in
    // SetUp() is early enough.
    void SetUp() override { ensureApplication(); }

    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop sim{clock};
    WindowService windows{sim};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    ModeStore store{folder.filePath(QStringLiteral("modes.json")), preferences, clock, windows};
};

TEST_P(PaletteRender, WritesTheSwitcher)
{
    // The modes mix long and short names, with and without symbol or template. The one with tags
    // in its name lets a viewer see whether they are drawn as plain text.
    store.setModes({mode(QStringLiteral("Deep work"), QStringLiteral("🧘"), LayoutTemplate::centerFocus),
                    mode(QStringLiteral("Coding"), QStringLiteral("💻"), LayoutTemplate::mainStack),
                    mode(QStringLiteral("Decode <b>logs</b>")), mode(QStringLiteral("Écrire"), std::nullopt, LayoutTemplate::split60),
                    mode(QStringLiteral("A mode with a rather long name that does not fit on one line at all"),
                         QStringLiteral("📚"), LayoutTemplate::columns3)});
    PaletteModel model(store);
    // Coding has no "e" and drops out. Écrire begins with it and leads, followed by Deep work,
    // Decode and the long name in store order, so index 1 selects Deep work.
    model.setQuery(QStringLiteral("e"));
    model.setIndex(1);
    PaletteView view(model, PaletteList::Context{oneScreen, [] { return 8.0; }, [] { return ShortcutModifier(); }}, {});
    Appearance::apply(view, GetParam());
    view.show();
    const QImage image = render(view);
    // Divided by the pixel ratio, because the image counts device pixels while the view's size is
    // given in logical ones.
    ASSERT_EQ(image.size() / image.devicePixelRatio(), QSize(PaletteView::width, PaletteView::height));
    // The card is rounded: its very corner lets what lies behind show through.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // A point in the middle near the lower edge, where the bare card is expected: it must have the
    // window colour of the scheme under test, so a view that ignored the scheme fails.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 40), Appearance::palette(GetParam()).color(QPalette::Window));
    const QString path = QDir(artefactsDir()).filePath(GetParam() == Appearance::Scheme::dark ? QStringLiteral("palette-dark.png") : QStringLiteral("palette-light.png"));
    EXPECT_TRUE(image.save(path)) << path.toStdString();

    PaletteModel empty(store);
    // None of the names contains this query, so the second picture shows the message in place of
    // the rows.
    empty.setQuery(QStringLiteral("nothing like it"));
    PaletteView none(empty, PaletteList::Context{oneScreen, [] { return 8.0; }, [] { return ShortcutModifier(); }}, {});
    Appearance::apply(none, GetParam());
    none.show();
    const QString nonePath = QDir(artefactsDir()).filePath(GetParam() == Appearance::Scheme::dark ? QStringLiteral("palette-none-dark.png") : QStringLiteral("palette-none-light.png"));
    EXPECT_TRUE(render(none).save(nonePath)) << nonePath.toStdString();
}

// Runs the picture test once per scheme, and the scheme also picks the file name, so the two runs
// do not overwrite each other's pictures.
INSTANTIATE_TEST_SUITE_P(Appearances, PaletteRender, ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark),
                         schemeName);

} // namespace
