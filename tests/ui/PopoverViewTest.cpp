/*
 * Tests the popover: the texts of its buttons as plain functions, and the assembled view on a
 * simulated desktop with a work queue that is advanced by hand. The Popover fixture's open()
 * builds a new view whose actions all write to one log, so a test can check both what ran and in
 * which order. Changes to the store reach an open view by themselves, while values behind the
 * source callbacks are read when the view is drawn or refreshed. A parameterised test at the end
 * saves pictures in light and dark.
 */
#include "support/TestApplication.h"

#include "modes/LayoutTemplate.h"
#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/sim/SimDesktop.h"
#include "shell/AccessWatcher.h"
#include "support/Renders.h"
#include "ui/Appearance.h"
#include "ui/HoverRow.h"
#include "ui/LazyRows.h"
#include "ui/MenuLine.h"
#include "ui/ModeButton.h"
#include "ui/OneLine.h"
#include "ui/PopoverView.h"
#include "ui/SnapButton.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The application name repeats the bundle id, and the window spans the full 900 points of height,
// so callers choose just the application and the horizontal place.
WindowSnapshot window(const QString& bundleID, double x, double width)
{
    WindowSnapshot result;
    result.bundleID = bundleID;
    result.appName = bundleID;
    result.x = x;
    result.y = 0;
    result.width = width;
    result.height = 900;
    return result;
}

// Three windows of two applications unless told otherwise.
Mode mode(const QString& name, std::optional<LayoutTemplate> layoutTemplate = std::nullopt,
          std::optional<QString> symbol = std::nullopt)
{
    Mode result;
    result.id = QUuid::createUuid();
    result.name = name;
    result.layoutTemplate = layoutTemplate;
    result.symbol = std::move(symbol);
    // Firefox owns two of the three windows, so subtitles must say "2 apps" and a count of windows
    // would show up as 3. The widths 860 + 580 fill the 1440 points of the screen.
    result.windows = {window(QStringLiteral("firefox"), 0, 860), window(QStringLiteral("org.gnome.Terminal"), 860, 580),
                      window(QStringLiteral("firefox"), 860, 580)};
    return result;
}

// Names count from 1 while list positions count from 0, so the mode at index 2 is "Mode 3".
QList<Mode> modes(int count)
{
    QList<Mode> result;
    for (int n = 0; n < count; ++n)
        result.append(mode(QStringLiteral("Mode %1").arg(n + 1)));
    return result;
}

ScreenList oneScreen()
{
    return ScreenList{{ScreenInfo{QRectF(0, 0, 1440, 900), QRectF(0, 25, 1440, 875)}}, 0};
}

// Collects labels at any depth below the widget, so tests can look for a text without knowing how
// the card is laid out.
QStringList labelTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

TEST(ModeButtonSubtitle, CountsAppsNamesTheTemplateAndShowsTodayFromTheFirstMinute)
{
    ensureApplication();
    Mode bare = mode(QStringLiteral("Plain"));
    Mode empty = bare;
    empty.windows.clear();
    const Mode split = mode(QStringLiteral("Split"), LayoutTemplate::split60);
    // Taken from the same function the application offers, so rewording a template's title does
    // not break this test.
    const QString title = LayoutTemplates::title(LayoutTemplate::split60);
    struct Case {
        const char* name;
        Mode mode;
        double seconds;
        QString expected;
    };
    // Time is cut to whole minutes and left out below one: 59 seconds add nothing and 60 give
    // "1m". From an hour on both units show: 7500 seconds are 2 hours and 300 seconds, hence "2h
    // 5m". Parts that are missing take their separator with them.
    const QList<Case> cases{
        {"template and half an hour", split, 1800, QStringLiteral("2 apps · ") + title + QStringLiteral(" · 30m today")},
        {"59 seconds add nothing", split, 59, QStringLiteral("2 apps · ") + title},
        {"one full minute", split, 60, QStringLiteral("2 apps · ") + title + QStringLiteral(" · 1m today")},
        {"hours", split, 2 * 3600 + 5 * 60, QStringLiteral("2 apps · ") + title + QStringLiteral(" · 2h 5m today")},
        {"no template, no time", bare, 0, QStringLiteral("2 apps")},
        {"no template, some time", bare, 600, QStringLiteral("2 apps · 10m today")},
        {"no windows", empty, 0, QStringLiteral("0 apps")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ModeButton::subtitle(c.mode, c.seconds), c.expected);
    }
}

// The digit is the index plus one, so index 8 gets 9, and from index 9 on the hint is empty
// because a single digit key no longer fits.
TEST(ModeButtonHint, NumbersTheFirstNinePositionsOnly)
{
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(ModeButton::hint(index, ShortcutModifier::ctrlOpt), QStringLiteral("⌃⌥") + QString::number(index + 1));
    for (int index : {9, 10, 40})
        EXPECT_EQ(ModeButton::hint(index, ShortcutModifier::ctrlOpt), QString()) << index;
    EXPECT_EQ(ModeButton::hint(0, ShortcutModifier::ctrlOptCmd), QStringLiteral("⌃⌥Super1"));
}

TEST(ModeButtonRow, ShowsSymbolAndNameButIsAnnouncedByNameAndClicksOnce)
{
    ensureApplication();
    int clicks = 0;
    const Mode focus = mode(QStringLiteral("Focus"), std::nullopt, QStringLiteral("🎯"));
    // Both buttons show the same mode at the same position and differ in the active flag and the
    // callback, so a difference in height could come from no other input.
    ModeButton active(
        focus, 0, true, [&clicks] { ++clicks; }, ModeButton::Readings{{}, QRectF(0, 0, 1440, 900), {}, 0});
    ModeButton inactive(focus, 0, false, {}, ModeButton::Readings{{}, QRectF(0, 0, 1440, 900), {}, 0});
    EXPECT_EQ(active.title(), QStringLiteral("🎯 Focus"));
    // The symbol is left out of the accessible name, so a screen reader announces the mode's name
    // without the emoji.
    EXPECT_EQ(active.accessibleName(), QStringLiteral("Focus"));
    EXPECT_TRUE(active.isActive());
    EXPECT_EQ(active.sizeHint().height(), inactive.sizeHint().height()) << "both states take the same space";
    // click() runs the callback before it returns, so the counter can be read at once. A handler
    // connected twice would give 2.
    active.click();
    EXPECT_EQ(clicks, 1);
}

TEST(SnapButtonTip, NamesTheActionThenItsKeys)
{
    ensureApplication();
    const SnapAction left = SnapAction::leftHalf;
    EXPECT_EQ(SnapButton::toolTipText(left, ShortcutModifier::ctrlOptShift),
              left.title() + QStringLiteral("  ⌃⌥⇧←"));
    // Built with another modifier than the text above, which shows that the tip follows the value
    // passed in. The accessible name leaves out the keys.
    SnapButton button(left, {}, ShortcutModifier::ctrlOpt);
    EXPECT_EQ(button.toolTip(), left.title() + QStringLiteral("  ⌃⌥←"));
    EXPECT_EQ(button.accessibleName(), left.title());
}

class Popover : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        qunsetenv("QUORVANT_SNAPSHOT_DIR"); // the watcher must follow the desktop
        ASSERT_TRUE(folder.isValid());
        store.setPersist(false);
    }

    // Replaces the view of an earlier call, so a reference returned before is dead after the next
    // open(). The actions and sources capture the fixture, and tests steer the view by changing
    // its members.
    PopoverView& open(bool trusted)
    {
        view.reset(); // never outlives the watcher it reads
        // Set before the watcher is created, so it starts with this state and the first drawing
        // already has the right banner. A later change has to wait for the watcher's poll.
        sim.setTrusted(trusted);
        watcher = std::make_unique<AccessWatcher>(sim, queues);
        PopoverView::Actions actions{
            [this](const Mode& chosen) {
                log.append(QStringLiteral("apply ") + chosen.name);
                // Imitates a switch that succeeds: the store changes while the click is still
                // being handled, which redraws the list under the clicked button.
                if (switchOnApply)
                    store.setLastApplied(chosen.id);
            },
            [this](SnapAction action) { log.append(QStringLiteral("snap ") + QString::number(action.rawValue())); },
            [this] { log.append(QStringLiteral("save")); },
            [this] { log.append(QStringLiteral("templates")); },
            [this] { log.append(QStringLiteral("undo")); },
            [this] { log.append(QStringLiteral("find")); },
            [this](SettingsTab tab) {
                log.append(tab == SettingsTab::general ? QStringLiteral("settings general")
                           : tab == SettingsTab::modes ? QStringLiteral("settings modes")
                                                       : QStringLiteral("settings other"));
            },
            [this] { log.append(QStringLiteral("quit")); },
            [this] { log.append(QStringLiteral("allow")); },
            [this] { log.append(QStringLiteral("restart")); },
        };
        // These callbacks read the members at the moment they are asked. Changing a member does
        // not redraw anything by itself; a test has to call refresh() or open() afterwards.
        PopoverView::Sources sources{
            [this] { return modifier; },
            [this] { return conflicts; },
            [this](const QUuid& id) { return today.value(id); },
            [] { return oneScreen(); },
            [] { return 8.0; },
            [this] { return refused; },
        };
        // Closing writes to the same log as the actions, which is what makes the order of closing
        // and acting testable.
        view = std::make_unique<PopoverView>(store, *watcher, std::move(actions), std::move(sources),
                                             [this] { log.append(QStringLiteral("close")); });
        return *view;
    }

    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop sim{clock};
    ManualWorkQueues queues{clock};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    WindowService windows{sim};
    ModeStore store{folder.filePath(QStringLiteral("modes.json")), preferences, clock, windows};
    // Declared before the view, and members are destroyed in reverse order, so the view goes first
    // and does not outlive the watcher at the end of a test either.
    std::unique_ptr<AccessWatcher> watcher;
    std::unique_ptr<PopoverView> view;

    ShortcutModifier modifier = ShortcutModifier::ctrlOpt;
    QStringList conflicts;
    QSet<int> refused; // hot keys the desktop refused
    QHash<QUuid, double> today;
    // Off by default, so applying is just logged and the list stays as drawn. A test that needs
    // the redraw during a click turns it on.
    bool switchOnApply = false;
    QStringList log;
};

TEST_F(Popover, EmptyStoreShowsTheInvitationInsteadOfTheListAndEveryOtherPart)
{
    PopoverView& popover = open(true);
    EXPECT_EQ(popover.width(), PopoverView::fixedWidth);
    ASSERT_NE(popover.emptyState(), nullptr);
    EXPECT_TRUE(labelTexts(popover.emptyState()).contains(QStringLiteral("Save your first mode")));
    EXPECT_EQ(popover.modeList(), nullptr);
    EXPECT_TRUE(popover.modeButtons().isEmpty());
    EXPECT_EQ(popover.snapButtons().size(), 7);
    // The undo row is not in this list, since a store without an earlier layout has none.
    for (PopoverView::Row row : {PopoverView::Row::save, PopoverView::Row::templates, PopoverView::Row::findMode,
                                 PopoverView::Row::settings, PopoverView::Row::quit})
        EXPECT_NE(popover.row(row), nullptr) << int(row);

    // The view is not opened again: the store's change alone must swap the invitation for the
    // list.
    store.setModes(modes(2));
    EXPECT_EQ(popover.emptyState(), nullptr);
    ASSERT_NE(popover.modeList(), nullptr);
    EXPECT_EQ(popover.modeButtons().size(), 2);
}

TEST_F(Popover, ModeRowsFollowTheStoreOrderMarkTheActiveModeAndNumberTheFirstNine)
{
    // Eleven modes leave two past the ninth position, enough to check that numbering stops.
    QList<Mode> list = modes(11);
    store.setModes(list);
    store.setLastApplied(list[3].id);
    PopoverView& popover = open(true);
    popover.show();
    // Every row, the ones scrolled into view included.
    const auto checkRows = [&](const std::function<void(int, const ModeButton*)>& check) {
        // The list builds rows as they scroll into view, so a single look would miss some.
        // Scrolling to each index in turn and collecting what was built proves that all eleven
        // were checked; rows seen several times count once.
        QSet<int> seen;
        for (int index = 0; index < 11; ++index) {
            popover.modeList()->scrollToRow(index);
            const QList<int> built = popover.modeList()->builtIndexes();
            const QList<ModeButton*> buttons = popover.modeButtons();
            // The two lists are read in parallel, so the button at k belongs to the index at k,
            // which needs equal lengths. A failure here leaves the lambda and not the test.
            ASSERT_EQ(built.size(), buttons.size());
            for (qsizetype k = 0; k < built.size(); ++k) {
                SCOPED_TRACE(built[k]);
                check(built[k], buttons[k]);
                seen.insert(built[k]);
            }
        }
        EXPECT_EQ(seen.size(), 11);
    };
    checkRows([&](int index, const ModeButton* button) {
        // Compares ids and not names, so a row bound to the wrong mode is noticed whatever it
        // displays.
        EXPECT_EQ(button->modeID(), list[index].id);
        EXPECT_EQ(button->isActive(), index == 3);
        EXPECT_EQ(button->hintText(), index < 9 ? QStringLiteral("⌃⌥") + QString::number(index + 1) : QString());
    });
    // Undo clears the active mode: no row stays marked.
    store.setLastApplied(std::nullopt);
    // The check scrolls through the whole list again, because the row that was active may not be
    // built at the moment.
    checkRows([](int, const ModeButton* button) { EXPECT_FALSE(button->isActive()); });
}

TEST_F(Popover, ALongListBuildsOnlyTheRowsInViewAndEveryKeyOfTheEditorLeavesItThat)
{
    QList<Mode> list = modes(2000);
    store.setModes(list);
    PopoverView& popover = open(true);
    popover.show();
    const auto rowsBuilt = [&] {
        // Rows let go are deleted later and remain children of the popover until then. Without
        // handling these events first, the count would include rows already discarded.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // By class (ModeButton has no meta-object of its own, so findChildren() would count
        // every button).
        const QList<QAbstractButton*> buttons = popover.findChildren<QAbstractButton*>();
        return std::count_if(buttons.cbegin(), buttons.cend(),
                             [](QAbstractButton* button) { return dynamic_cast<ModeButton*>(button) != nullptr; });
    };
    // The rows that fit, plus two for those cut off at the upper and lower edge. The bound does
    // not depend on the 2000 modes, which is the point of the test.
    const qsizetype inView = PopoverView::maximumListHeight / popover.modeList()->rowHeight() + 2;
    EXPECT_LE(rowsBuilt(), inView);
    // Rows lie 4 apart and nothing follows the last one: 2000 row heights and 1999 gaps, written
    // as 2000 steps minus one gap.
    EXPECT_EQ(popover.modeList()->contentHeight(), 2000 * (popover.modeList()->rowHeight() + 4) - 4);

    // The end of the list: its rows are built, the others let go.
    popover.modeList()->verticalScrollBar()->setValue(popover.modeList()->verticalScrollBar()->maximum());
    EXPECT_LE(rowsBuilt(), inView);
    ASSERT_FALSE(popover.modeButtons().isEmpty());
    EXPECT_EQ(popover.modeButtons().constLast()->modeID(), list.constLast().id);
    // The last mode is at position 2000, far beyond the nine that have a digit.
    EXPECT_EQ(popover.modeButtons().constLast()->hintText(), QString());

    // A renamed mode (a key in the editor) draws the list again, where it was scrolled to.
    Mode renamed = list.constLast();
    renamed.name = QStringLiteral("Renamed");
    // The copy keeps its id, by which the store can tell which mode to replace. The last button
    // built is still the last mode afterwards, so the redraw has not jumped back to the top.
    store.updateMode(renamed);
    EXPECT_LE(rowsBuilt(), inView);
    EXPECT_EQ(popover.modeButtons().constLast()->title(), QStringLiteral("Renamed"));
}

TEST_F(Popover, RefreshShowsTheModifierSetTodaysTimeAndTheClashReadSinceTheLastDrawing)
{
    Mode work = mode(QStringLiteral("Work"));
    store.setModes({work});
    // Without a layout to return to there would be no undo row, and the check of its shortcut
    // below would follow a null pointer.
    store.setLayoutBeforeSwitch(QList<WindowSnapshot>{work.windows.first()});
    PopoverView& popover = open(true);
    EXPECT_EQ(popover.menuLine(PopoverView::Row::save)->shortcutLabel()->text(), QStringLiteral("⌃⌥S"));
    EXPECT_EQ(popover.modeButtons().first()->subtitleText(), QStringLiteral("2 apps"));
    EXPECT_EQ(popover.banner(), PopoverView::Banner::none);

    // Three sources change together and a single refresh() must bring all of them in: the modifier
    // in menu rows, mode rows and snap tips, the time in the subtitle and the clash in the banner.
    modifier = ShortcutModifier::ctrlOptShift;
    today.insert(work.id, 1800);
    conflicts = {QStringLiteral("Magnet")};
    popover.refresh();

    EXPECT_EQ(popover.menuLine(PopoverView::Row::save)->shortcutLabel()->text(), QStringLiteral("⌃⌥⇧S"));
    EXPECT_EQ(popover.menuLine(PopoverView::Row::undo)->shortcutLabel()->text(), QStringLiteral("⌃⌥⇧Z"));
    EXPECT_EQ(popover.menuLine(PopoverView::Row::findMode)->shortcutLabel()->text(), QStringLiteral("⌃⌥⇧M"));
    EXPECT_EQ(popover.modeButtons().first()->hintText(), QStringLiteral("⌃⌥⇧1"));
    EXPECT_TRUE(popover.snapButtons().first()->toolTip().endsWith(QStringLiteral("⌃⌥⇧←")));
    // 1800 seconds are 30 minutes. The same row said just "2 apps" before, when the mode had no
    // entry for today.
    EXPECT_EQ(popover.modeButtons().first()->subtitleText(), QStringLiteral("2 apps · 30m today"));
    EXPECT_EQ(popover.banner(), PopoverView::Banner::conflict);
}

TEST_F(Popover, RowsWithoutHintEndEmptyAndTitlesLineUp)
{
    PopoverView& popover = open(true);
    popover.show();
    // A row without a shortcut has no label at all, so callers must test for null before they read
    // its text.
    EXPECT_EQ(popover.menuLine(PopoverView::Row::templates)->shortcutLabel(), nullptr);
    EXPECT_EQ(popover.menuLine(PopoverView::Row::settings)->shortcutLabel(), nullptr);
    EXPECT_EQ(popover.menuLine(PopoverView::Row::quit)->shortcutLabel(), nullptr);
    // The titles have different parents, so their positions are mapped to the popover before they
    // are compared. The save row sets the measure for the others.
    const int left = popover.menuLine(PopoverView::Row::save)->title()->mapTo(&popover, QPoint()).x();
    for (PopoverView::Row row : {PopoverView::Row::templates, PopoverView::Row::findMode, PopoverView::Row::quit})
        EXPECT_EQ(popover.menuLine(row)->title()->mapTo(&popover, QPoint()).x(), left) << int(row);
    // A hint sits at the row's trailing end.
    const QLabel* hint = popover.menuLine(PopoverView::Row::findMode)->shortcutLabel();
    const HoverRow* row = popover.row(PopoverView::Row::findMode);
    // Maps the right edge of the label into its row, which must end 8 short of the row's own edge
    // whatever the width of the text.
    EXPECT_EQ(hint->mapTo(row, QPoint(hint->width(), 0)).x(), row->width() - 8);
}

TEST_F(Popover, ShowsAtMostOneBannerAccessFirstThenTheClashNamingTheFirstTool)
{
    struct Case {
        const char* name;
        bool trusted;
        QStringList conflicts;
        PopoverView::Banner banner;
        QString text;
    };
    const QString clash = QStringLiteral("Magnet is running and may take the same shortcuts.");
    const QString access = QStringLiteral("Quorvant can't move windows until your desktop allows it.");
    // Missing access wins over a clash, and of several clashing tools the first in the list is
    // named. With access and no clash there is neither a banner nor a card.
    const QList<Case> cases{
        {"no access, clashing tools", false, {QStringLiteral("Magnet"), QStringLiteral("Rectangle")}, PopoverView::Banner::access, access},
        {"no access alone", false, {}, PopoverView::Banner::access, access},
        {"access and two tools: the first by name", true, {QStringLiteral("Magnet"), QStringLiteral("Rectangle")}, PopoverView::Banner::conflict, clash},
        {"access, no clash", true, {}, PopoverView::Banner::none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before open(), since the list is read while the view is drawn.
        conflicts = c.conflicts;
        PopoverView& popover = open(c.trusted);
        EXPECT_EQ(popover.banner(), c.banner);
        if (c.banner == PopoverView::Banner::none) {
            EXPECT_EQ(popover.bannerCard(), nullptr);
            continue;
        }
        ASSERT_NE(popover.bannerCard(), nullptr);
        EXPECT_TRUE(labelTexts(popover.bannerCard()).contains(c.text));
        // Tool names come from outside the view. As plain text, a name with tags in it is shown as
        // it is and not interpreted.
        for (const QLabel* label : popover.bannerCard()->findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }

    // The access arrives while the popover is kept: the clash banner takes the place.
    conflicts = {QStringLiteral("Magnet")};
    PopoverView& popover = open(false);
    sim.setTrusted(true);
    // Granting access does not reach the view directly: the watcher finds out when its poll runs,
    // and time on this queue moves just when the test advances it.
    queues.advance(AccessWatcher::pollInterval);
    EXPECT_EQ(popover.banner(), PopoverView::Banner::conflict);
}

TEST_F(Popover, BannersStayLightInTheDarkAppearanceWhileTheEmptyCardFollowsIt)
{
    // No access and an empty store together put the banner and the empty card in one view, so a
    // single dark palette can be checked against both.
    PopoverView& popover = open(false);
    Appearance::apply(popover, Appearance::Scheme::dark);
    const QPalette light = Appearance::palette(Appearance::Scheme::light);
    ASSERT_NE(popover.bannerCard(), nullptr);
    EXPECT_EQ(popover.bannerCard()->palette().color(QPalette::WindowText), light.color(QPalette::WindowText));
    ASSERT_NE(popover.emptyState(), nullptr);
    EXPECT_EQ(popover.emptyState()->palette().color(QPalette::WindowText),
              Appearance::palette(Appearance::Scheme::dark).color(QPalette::WindowText));
}

TEST_F(Popover, UndoRowOnlyWhileThereIsALayoutToGoBackTo)
{
    store.setModes(modes(1));
    PopoverView& popover = open(true);
    // No layout has been stored yet, so the row is absent rather than disabled, and asking for it
    // gives null.
    EXPECT_EQ(popover.row(PopoverView::Row::undo), nullptr);

    // An empty list and no list differ: the first says that a layout without windows was captured,
    // and it can be gone back to. Testing for emptiness instead of presence would lose the row.
    store.setLayoutBeforeSwitch(QList<WindowSnapshot>{});
    ASSERT_NE(popover.row(PopoverView::Row::undo), nullptr) << "an empty capture is still a layout";
    popover.show();
    // Looks the row up by its kind at each call and maps it to the popover, so rows with different
    // parents can be compared by height.
    const auto top = [&](PopoverView::Row row) { return popover.row(row)->mapTo(&popover, QPoint()).y(); };
    EXPECT_GT(top(PopoverView::Row::undo), top(PopoverView::Row::templates));
    EXPECT_LT(top(PopoverView::Row::undo), top(PopoverView::Row::findMode));

    store.setLayoutBeforeSwitch(std::nullopt);
    EXPECT_EQ(popover.row(PopoverView::Row::undo), nullptr);
}

TEST_F(Popover, EachControlClosesFirstWhereItShouldThenRunsItsCommand)
{
    store.setModes({mode(QStringLiteral("Work")), mode(QStringLiteral("Play"))});
    // Needed for the undo case, whose row would otherwise be null. The modes and the layout stay
    // the same for all cases, and just trust and conflicts vary.
    store.setLayoutBeforeSwitch(QList<WindowSnapshot>{});
    struct Case {
        const char* name;
        bool trusted;
        QStringList conflicts;
        std::function<QAbstractButton*(PopoverView&)> control;
        QStringList expected;
    };
    // Returns a function instead of a button, because each case opens a new popover and the
    // buttons do not exist yet when the table is built.
    const auto row = [](PopoverView::Row which) {
        return [which](PopoverView& popover) -> QAbstractButton* { return popover.row(which); };
    };
    const auto bannerButton = [](int index) {
        // value() gives null for an index that is out of range, so a missing button ends in the
        // ASSERT below and not in a bad access.
        return [index](PopoverView& popover) -> QAbstractButton* { return popover.bannerButtons().value(index); };
    };
    // Controls that lead to another place log "close" first, so the popover is out of the way
    // before the command runs. Quit and the two access buttons leave it open and log their command
    // alone. Button 0 of the banner means something else in each kind: allowing access in one,
    // changing the keys in the other.
    const QList<Case> cases{
        {"mode row", true, {}, [](PopoverView& p) -> QAbstractButton* { return p.modeButtons().value(1); }, {QStringLiteral("close"), QStringLiteral("apply Play")}},
        {"snap button", true, {}, [](PopoverView& p) -> QAbstractButton* { return p.snapButtons().value(2); }, {QStringLiteral("close"), QStringLiteral("snap 202")}},
        {"save", true, {}, row(PopoverView::Row::save), {QStringLiteral("close"), QStringLiteral("save")}},
        {"ready-made", true, {}, row(PopoverView::Row::templates), {QStringLiteral("close"), QStringLiteral("templates")}},
        {"undo", true, {}, row(PopoverView::Row::undo), {QStringLiteral("close"), QStringLiteral("undo")}},
        {"find", true, {}, row(PopoverView::Row::findMode), {QStringLiteral("close"), QStringLiteral("find")}},
        {"settings", true, {}, row(PopoverView::Row::settings), {QStringLiteral("close"), QStringLiteral("settings modes")}},
        {"quit does not close", true, {}, row(PopoverView::Row::quit), {QStringLiteral("quit")}},
        {"allow access stays open", false, {}, bannerButton(0), {QStringLiteral("allow")}},
        {"restart stays open", false, {}, bannerButton(1), {QStringLiteral("restart")}},
        {"change shortcut keys", true, {QStringLiteral("Magnet")}, bannerButton(0), {QStringLiteral("close"), QStringLiteral("settings general")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conflicts = c.conflicts;
        PopoverView& popover = open(c.trusted);
        QAbstractButton* control = c.control(popover);
        ASSERT_NE(control, nullptr);
        // Emptied just before the click, so the comparison covers the click alone and not the case
        // before it.
        log.clear();
        control->click();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(Popover, ASwitchFromARowRedrawsWithoutLosingTheClickedRow)
{
    store.setModes(modes(3));
    // Makes the click change the active mode in the store, so the view is redrawn while the button
    // is still inside its own click handler.
    switchOnApply = true;
    PopoverView& popover = open(true);
    // A QPointer turns null when its object is deleted, so the test can see both that the button
    // survives the click and that it goes afterwards.
    QPointer<ModeButton> clicked = popover.modeButtons()[2];
    clicked->click();
    EXPECT_EQ(log, (QStringList{QStringLiteral("close"), QStringLiteral("apply Mode 3")}));
    EXPECT_TRUE(popover.modeButtons()[2]->isActive());
    // The old button is still alive at this point, so the new one cannot have the same address,
    // and the comparison is reliable.
    EXPECT_NE(popover.modeButtons()[2], clicked.data()) << "the content was drawn again";
    // Runs the pending deletions now. Deleting the button at once during the redraw would have
    // destroyed it in the middle of its own click.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clicked.isNull()) << "the old drawing goes once the click is over";
}

TEST_F(Popover, ModeListGrowsWithItsRowsUpToTheLimitThenScrolls)
{
    store.setModes(modes(3));
    PopoverView& popover = open(true);
    popover.show();
    // With three rows the list is as tall as its content and below the limit, which makes it the
    // base for the growth measured later.
    const int threeRows = popover.modeList()->height();
    EXPECT_EQ(threeRows, popover.modeList()->contentHeight());
    EXPECT_LT(threeRows, PopoverView::maximumListHeight);
    const int shortPopover = popover.height();

    store.setModes(modes(12));
    EXPECT_EQ(popover.modeList()->count(), 12);
    EXPECT_EQ(popover.modeList()->height(), PopoverView::maximumListHeight);
    EXPECT_GT(popover.modeList()->contentHeight(), PopoverView::maximumListHeight);
    // The popover must grow by exactly what the list gained, from threeRows to the limit. A fixed
    // height, or one that counted the hidden rows, would break this sum.
    EXPECT_EQ(popover.height(), shortPopover + PopoverView::maximumListHeight - threeRows)
        << "the popover follows its content";
    // The range of the scroll bar is read after pending events have run, so layout work that was
    // put off is done by then.
    QApplication::processEvents();
    EXPECT_GT(popover.modeList()->verticalScrollBar()->maximum(), 0);
    // All twelve rows are there: the last one scrolls into view.
    popover.modeList()->scrollToRow(11);
    EXPECT_EQ(popover.modeList()->builtIndexes().constLast(), 11);
}

// --- Rendered pictures for people to look at ------------------------------------------

class PopoverRender : public Popover, public ::testing::WithParamInterface<Appearance::Scheme> {};

TEST_P(PopoverRender, WritesThePopoverWithModesAndEmpty)
{
    const QString suffix = GetParam() == Appearance::Scheme::dark ? QStringLiteral("-dark.png")
                                                                  : QStringLiteral("-light.png");
    // Draws a popover in the scheme under test and saves it under the name with the scheme's
    // suffix. The pixel near the corner has to be the window colour, since this view fills its
    // corners, unlike a rounded card.
    const auto save = [&](PopoverView& popover, const QString& name) {
        const QImage image = render(popover, GetParam());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), PopoverView::fixedWidth);
        EXPECT_EQ(image.pixelColor(1, 1), Appearance::palette(GetParam()).color(QPalette::Window));
        const QString path = QDir(artefactsDir()).filePath(name + suffix);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    };

    Mode deep = mode(QStringLiteral("Deep work"), LayoutTemplate::split60, QStringLiteral("🎯"));
    Mode meetings = mode(QStringLiteral("Meetings and calls with a rather long name"));
    // One window instead of the usual three, so this row says "1 app" or however the view words a
    // single one, next to a name too long for its line.
    meetings.windows = {window(QStringLiteral("zoom"), 0, 1440)};
    Mode evening = mode(QStringLiteral("Evening"), LayoutTemplate::columns3);
    // A third application joins the two that mode() gives, so this row counts 3 apps with four
    // windows.
    evening.windows.append(window(QStringLiteral("org.gnome.Nautilus"), 1000, 440));
    store.setModes({deep, meetings, evening});
    store.setLastApplied(deep.id);
    store.setLayoutBeforeSwitch(QList<WindowSnapshot>{});
    // 5700 seconds appear as 1h 35m, while the 40 seconds of the next entry are less than a minute
    // and add nothing to their row.
    today.insert(deep.id, 95 * 60);
    today.insert(evening.id, 40);
    PopoverView& withModes = open(true);
    withModes.row(PopoverView::Row::templates)->setHovering(true); // the pointer over a row
    save(withModes, QStringLiteral("popover-modes"));

    conflicts = {QStringLiteral("Magnet")};
    // Opening again destroys the view behind withModes, so that reference must not be used from
    // here on.
    save(open(true), QStringLiteral("popover-conflict"));

    // The window manager holds ⌃⌥1, ⌃⌥S and the arrow keys.
    conflicts = {QStringLiteral("Openbox")};
    // Read through the sources when the next view is drawn, so it has to be filled before open().
    // It is emptied again afterwards to keep the later pictures free of it.
    refused = {1, 100, 200, 201, 202};
    save(open(true), QStringLiteral("popover-refused"));
    refused.clear();

    conflicts.clear();
    // Twelve rows are more than the list can show at its greatest height, so this picture has a
    // list that scrolls.
    store.setModes(modes(12));
    store.setLastApplied(std::nullopt);
    save(open(true), QStringLiteral("popover-many"));

    // Modes, active mode and earlier layout are all reset, so the last picture shows a first
    // start: the invitation, no undo row and, without access, the access banner.
    store.setModes({});
    store.setLastApplied(std::nullopt);
    store.setLayoutBeforeSwitch(std::nullopt);
    save(open(false), QStringLiteral("popover-empty"));
}

// The scheme is handed to the fixture through GetParam(), and the other Popover tests are not
// repeated, because just tests of PopoverRender belong to this suite.
INSTANTIATE_TEST_SUITE_P(Appearances, PopoverRender,
                         ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark), schemeName);

} // namespace
