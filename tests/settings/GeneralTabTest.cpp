/*
 * Drives the General settings page through its own controls and checks the results in the settings
 * model, the preferences, the recorded key registrations and the texts shown. Most tests share a
 * fixture whose fields feed the page through callbacks, so a new value shows at the page's next
 * redraw. Two tests look at the pixels of the modifier picker. The case of a read-only folder
 * starts a disabled test in a child process and reads what it prints. The last test goes through a
 * whole application on a simulated platform.
 */
#include "app/Application.h"
#include "core/Localized.h"
#include "modes/ModeStore.h"
#include "platform/DataPaths.h"
#include "platform/LoginItem.h"
#include "platform/Preferences.h"
#include "platform/sim/SimPlatform.h"
#include "settings/FormSwitch.h"
#include "settings/GeneralTab.h"
#include "settings/SettingsPages.h"
#include "settings/SettingsState.h"
#include "settings/ShortcutKeys.h"
#include "shell/AccessWatcher.h"
#include "support/ApplicationOptions.h"
#include "support/ChildTest.h"
#include "support/DesktopTestKit.h"
#include "support/InkColumns.h"
#include "support/Renders.h"
#include "support/TestApplication.h"
#include "ui/Appearance.h"
#include "ui/ModeButton.h"
#include "ui/Palette.h"
#include "ui/PaletteRow.h"
#include "ui/PaletteView.h"
#include "ui/PopoverView.h"
#include "ui/SnapButton.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>

#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The page over a model of its own, whose preferences, login item and effects stay in a
// temporary folder; the sources answer what each test sets.
class GeneralTabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(m_folder.isValid());
    }

    // Builds the page at the first call and returns the same one from then on. Values a test puts
    // in the fields before that call are therefore part of the first drawing; the test of refused
    // keys relies on this.
    GeneralTab& page()
    {
        if (!m_page) {
            // The callbacks capture the fixture and read its fields anew at each call, so a test
            // can change `tools`, `refused` or `advice` after the page exists.
            m_page = std::make_unique<GeneralTab>(
                m_state, GeneralTab::Sources{[this] { return tools; }, [this] { return refused; },
                                             [this] { ++onboardingShown; },
                                             [this](ShortcutModifier modifier) {
                                                 // Keeps the modifier set of each question, so a test
                                                 // can tell under which set the advice was asked for.
                                                 adviceAsked.append(modifier);
                                                 return advice;
                                             }});
        }
        return *m_page;
    }

    QString entryPath() const { return m_folder.filePath(QStringLiteral("autostart/quorvant.desktop")); }

    // QComboBox emits `activated` when the user picks an entry, not when code sets the index, so
    // the signal is sent by hand. It also goes out when the index stays the same, which is how a
    // test can choose the set in force again.
    static void choose(QComboBox* picker, int index)
    {
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    // Joins the keys of the rows in page order. With snapping on, the first row shows two keys, 1
    // and 9, and the other ten show one each, so eleven rows give twelve keys.
    QStringList allKeys()
    {
        QStringList keys;
        for (const ShortcutKeys* row : page().shortcutKeys())
            keys += row->shownKeys();
        return keys;
    }

    // Declaration order is part of the setup: the folder comes first because the paths below are
    // made from it, and the preferences, the login item and `registrations` exist before the model
    // that is given them. The page comes last, so it is destroyed before the model and the fields
    // its callbacks read.
    QTemporaryDir m_folder;
    Preferences m_preferences{m_folder.filePath(QStringLiteral("preferences.json"))};
    LoginItem m_login{entryPath(), m_folder.filePath(QStringLiteral("bin/quorvant"))};
    // One entry for each time the model registers the keys: true with the snap keys, false without
    // them.
    QList<bool> registrations;
    SettingsState m_state{SettingsState::Services{m_preferences, m_login,
                                                  [this](bool snap) { registrations.append(snap); }, [] {}}};
    QStringList tools;
    QSet<int> refused;
    std::optional<QString> advice;
    QList<ShortcutModifier> adviceAsked;
    int onboardingShown = 0;
    std::unique_ptr<GeneralTab> m_page;
};

TEST_F(GeneralTabTest, ChoosingAModifierSetRedrawsEveryKeyCapAndRegistersTheKeys)
{
    const QStringList before = allKeys();
    ASSERT_EQ(before.size(), 12) << "first and last digit, S, M, Z and the seven snap keys";
    EXPECT_EQ(before.mid(0, 5), (QStringList{QStringLiteral("⌃⌥1"), QStringLiteral("⌃⌥9"), QStringLiteral("⌃⌥S"),
                                             QStringLiteral("⌃⌥M"), QStringLiteral("⌃⌥Z")}));
    EXPECT_EQ(before.mid(5), (QStringList{QStringLiteral("⌃⌥←"), QStringLiteral("⌃⌥→"), QStringLiteral("⌃⌥↑"),
                                          QStringLiteral("⌃⌥C"), QStringLiteral("⌃⌥D"), QStringLiteral("⌃⌥F"),
                                          QStringLiteral("⌃⌥G")}));

    QComboBox* picker = page().modifierPicker();
    // Copies of the texts from before the choice, to compare with those after the redraw.
    const QStringList options{picker->itemText(0), picker->itemText(1), picker->itemText(2)};
    choose(picker, 1);
    EXPECT_EQ(m_state.modifier(), ShortcutModifier::ctrlOptCmd);
    EXPECT_EQ(registrations, QList<bool>{true});
    for (const QString& keys : allKeys())
        EXPECT_TRUE(keys.startsWith(QStringLiteral("⌃⌥Super"))) << keys.toStdString();
    EXPECT_EQ(QStringList({picker->itemText(0), picker->itemText(1), picker->itemText(2)}), options)
        << "the options never change";

    // The set in force chosen again registers again.
    choose(picker, 1);
    EXPECT_EQ(registrations, (QList<bool>{true, true}));
}

TEST_F(GeneralTabTest, SnappingOffTakesAwayTheSevenRowsAndTheirKeys)
{
    // Snapping is on when nothing is stored; the click below then turns it off.
    ASSERT_TRUE(page().showsSnapRows());
    page().snapSwitch()->click();
    EXPECT_FALSE(m_state.snapEnabled());
    EXPECT_FALSE(page().snapSwitch()->isChecked());
    EXPECT_FALSE(page().showsSnapRows());
    EXPECT_EQ(registrations, QList<bool>{false});

    // A new modifier set now registers without the snap keys.
    choose(page().modifierPicker(), 2);
    EXPECT_EQ(registrations, (QList<bool>{false, false}));

    page().snapSwitch()->click();
    EXPECT_TRUE(page().showsSnapRows());
    EXPECT_EQ(registrations, (QList<bool>{false, false, true}));
    // Skipping five entries passes 1, 9, S, M and Z and lands on the first snap key.
    EXPECT_EQ(allKeys().mid(5).constFirst(), QStringLiteral("⌃⌥⇧←")) << "back in order, under the set in force";
    EXPECT_EQ(allKeys().constLast(), QStringLiteral("⌃⌥⇧G"));
}

TEST_F(GeneralTabTest, TheSwitchesAndTheGapWriteTheirPreferences)
{
    // Both switches start on with empty preferences, so a single click stores false.
    page().bannerSwitch()->click();
    EXPECT_EQ(m_preferences.boolValue(QStringLiteral("showHUD")), false);
    page().menuBarSwitch()->click();
    EXPECT_EQ(m_preferences.boolValue(QStringLiteral("showModeInMenuBar")), false);
    EXPECT_FALSE(page().menuBarSwitch()->isChecked());

    QComboBox* gap = page().gapPicker();
    // The gap is measured in pixels here.
    QStringList choices;
    for (int i = 0; i < gap->count(); ++i)
        choices.append(gap->itemText(i));
    EXPECT_EQ(choices, (QStringList{localized(QStringLiteral("None")), QStringLiteral("4 px"), QStringLiteral("8 px"),
                                    QStringLiteral("12 px"), QStringLiteral("16 px")}));
    // With nothing stored the gap is 8, the entry at index 2. The entries go up in steps of four,
    // so index 4 is 16.
    EXPECT_EQ(gap->currentText(), QStringLiteral("8 px"));
    choose(gap, 0);
    EXPECT_EQ(gap->itemText(0), localized(QStringLiteral("None")));
    // "None" is stored as the number zero; the key is not left out.
    EXPECT_EQ(m_preferences.value(QStringLiteral("layoutGap")), QJsonValue(0.0));
    choose(gap, 4);
    EXPECT_EQ(m_preferences.value(QStringLiteral("layoutGap")), QJsonValue(16.0));
    EXPECT_TRUE(registrations.isEmpty()) << "the gap moves nothing and registers nothing";

    // A gap stored outside the choices shows none of them; choosing one replaces it.
    m_state.setGap(13);
    // An index of -1 means that no entry is current. The pointer was taken before the model
    // changed, so a redraw has to update the same picker and not replace it.
    EXPECT_EQ(gap->currentIndex(), -1);
    choose(gap, 2);
    EXPECT_EQ(m_state.gap(), 8);

    page().welcomeButton()->click();
    EXPECT_EQ(onboardingShown, 1);
}

TEST_F(GeneralTabTest, TheClashWarningNamesTheRunningToolsAtEachRedraw)
{
    EXPECT_EQ(page().conflictMessage(), nullptr);
    tools = {QStringLiteral("Divvy"), QStringLiteral("Magnet")};
    // Changing `tools` does not reach the page by itself; the refresh makes it ask again.
    page().refresh();
    ASSERT_NE(page().conflictMessage(), nullptr);
    // Two running tools share one sentence, their names joined by a comma and a space.
    EXPECT_EQ(page().conflictMessage()->text(),
              localized(QStringLiteral("%@ is running and may take the same shortcuts. Quit it, or pick other shortcut "
                                       "keys above."),
                        QStringLiteral("Divvy, Magnet")));
    tools.clear();
    m_state.setTab(SettingsTab::general); // any change of the model redraws
    EXPECT_EQ(page().conflictMessage(), nullptr);
}

// The window manager cannot be quit: its advice (the source's) stands alone; a running window
// tool keeps its own line, which may say to quit it.
TEST_F(GeneralTabTest, TheWindowManagersAdviceIsShownAsGivenBesideTheToolsLine)
{
    const QString held = localized(
        QStringLiteral("%@ holds some of these shortcuts for itself. Pick other keys under “Shortcut keys” above."),
        QStringLiteral("IceWM"));
    // Made from the same message key as the page's own text, so the comparison holds in whatever
    // language the test runs.
    const QString tool =
        localized(QStringLiteral("%@ is running and may take the same shortcuts. Quit it, or pick other shortcut "
                                 "keys above."),
                  QStringLiteral("Magnet"));
    // `expected` without a value means that there must be no message at all, which is different
    // from an empty one.
    struct Case {
        const char* name;
        std::optional<QString> advice;
        QStringList tools;
        std::optional<QString> expected;
    };
    // When both sources have something to say, the advice comes first and the tool's line follows
    // after a line break.
    const Case cases[] = {
        {"all well", std::nullopt, {}, std::nullopt},
        {"the window manager holds keys", held, {}, held},
        {"a window tool runs", std::nullopt, {QStringLiteral("Magnet")}, tool},
        {"both", held, {QStringLiteral("Magnet")}, held + QLatin1Char('\n') + tool},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sources are set for each case, since the page is shared and would otherwise keep
        // showing the previous case's values.
        advice = c.advice;
        tools = c.tools;
        page().refresh();
        if (c.expected) {
            ASSERT_NE(page().conflictMessage(), nullptr);
            EXPECT_EQ(page().conflictMessage()->text(), *c.expected);
        } else {
            EXPECT_EQ(page().conflictMessage(), nullptr);
        }
    }
    // Asked under the set in force, and again after another is picked.
    choose(page().modifierPicker(), 1);
    // Only the first and the last question are compared, so the page is free to ask more often in
    // between.
    ASSERT_FALSE(adviceAsked.isEmpty());
    EXPECT_EQ(adviceAsked.constFirst(), ShortcutModifier::ctrlOpt);
    EXPECT_EQ(adviceAsked.constLast(), ShortcutModifier::ctrlOptCmd);
}

// Each choice of the picker says its keys in words, as PC keyboards name them, beside its signs.
TEST_F(GeneralTabTest, ThePickerNamesEachSetInWordsBesideItsSigns)
{
    // The words are the entry's text and the signs its data. Super has no sign here and is a word
    // in both.
    const QList<std::pair<QString, QString>> expected{
        {QStringLiteral("Ctrl+Alt"), QStringLiteral("⌃⌥")},
        {QStringLiteral("Ctrl+Alt+Super"), QStringLiteral("⌃⌥Super")},
        {QStringLiteral("Ctrl+Alt+Shift"), QStringLiteral("⌃⌥⇧")},
    };
    QComboBox* picker = page().modifierPicker();
    ASSERT_EQ(picker->count(), expected.size());
    for (int i = 0; i < picker->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(picker->itemText(i), expected[i].first);
        EXPECT_EQ(picker->itemData(i).toString(), expected[i].second);
        EXPECT_FALSE(picker->itemText(i).contains(QStringLiteral("⌘")));
    }
}

// The picker draws its signs as every other place does: apart, the control sign not a speck.
TEST_F(GeneralTabTest, ThePickerDrawsEachSignApartBeforeTheWords)
{
    QComboBox* picker = page().modifierPicker();
    QPalette colours = Appearance::palette(Appearance::Scheme::light);
    picker->setPalette(colours);
    // The page is not shown in this test, so the picker gets its size from its own hint before it
    // is drawn.
    picker->resize(picker->sizeHint());
    // The second set is ⌃⌥Super, but Super is written as a word, so just the two signs at the
    // start are looked for.
    const QList<QString> signs{QStringLiteral("⌃⌥"), QStringLiteral("⌃⌥"), QStringLiteral("⌃⌥⇧")};
    for (int i = 0; i < picker->count(); ++i) {
        SCOPED_TRACE(i);
        picker->setCurrentIndex(i);
        const QImage image = picker->grab().toImage();
        QStyleOptionComboBox option;
        option.initFrom(picker);
        // The style says where the text field lies, which keeps the drop-down arrow out of the
        // measured area.
        const QRect field =
            picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, picker);
        // Takes one pixel off the left and two off the top and bottom, so that the field's edge is
        // not counted as ink. The pixel at the top middle of what remains gives the background
        // colour.
        const QRect area = field.adjusted(1, 2, 0, -2);
        const std::optional<std::string> fault =
            keySignsFault(image, area, image.pixel(area.center().x(), area.top()), signs[i], picker->font(),
                          KeysAt::start);
        // The message is evaluated only when the check fails, and then `fault` holds a value.
        EXPECT_FALSE(fault) << *fault;
    }
}

// The picker's open list, in either look: every row leaves room above and below its signs and
// words, so that those of the highlighted row keep clear of its edges. The open lists are saved
// as pictures for people to look at.
TEST_F(GeneralTabTest, ThePickersOpenRowsLeaveRoomAroundTheirSigns)
{
    constexpr int room = 3; // clear lines of the highlight above and below the ink
    QComboBox* picker = page().modifierPicker();
    page().show();
    for (const Appearance::Scheme scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        picker->setPalette(Appearance::palette(scheme));
        for (int i = 0; i < picker->count(); ++i) {
            SCOPED_TRACE(picker->itemText(i).toStdString() + (scheme == Appearance::Scheme::dark ? ", dark" : ", light"));
            // Makes row i the current one before the list opens, so that the highlight lies on the
            // row being measured.
            picker->setCurrentIndex(i);
            picker->showPopup();
            QAbstractItemView* list = picker->view();
            // Lets events run for up to five seconds, because the list may not be visible as soon
            // as showPopup returns.
            ASSERT_TRUE(pumpUntil([list] { return list->isVisible(); }, 5000)) << "the list did not open";
            // visualRect answers in the viewport's coordinates, the same as those of the picture
            // taken of the viewport.
            const QRect row = list->visualRect(picker->model()->index(i, 0));
            const QImage image = list->viewport()->grab().toImage();
            // Taken at the row's left edge, before the signs begin, so it is the plain highlight
            // that ink is told apart from.
            const QRgb highlight = image.pixel(row.left(), row.center().y());
            // A blank row would pass both checks below, so something must have been drawn first.
            EXPECT_GT(inkHeight(image, row, row.left(), row.right(), highlight), 0) << "nothing drawn in the row";
            const QRect above(row.left(), row.top(), row.width(), room);
            const QRect below(row.left(), row.bottom() - room + 1, row.width(), room);
            EXPECT_EQ(inkHeight(image, above, row.left(), row.right(), highlight), 0)
                << "ink within " << room << " px of the row's top (row " << row.height() << " px tall)";
            EXPECT_EQ(inkHeight(image, below, row.left(), row.right(), highlight), 0)
                << "ink within " << room << " px of the row's bottom (row " << row.height() << " px tall)";
            // One picture for each look is enough: the list with its second row highlighted.
            if (i == 1)
                list->window()->grab().save(QDir(artefactsDir()).filePath(QStringLiteral("modifier-picker-%1.png").arg(scheme == Appearance::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            // Closed before the next round; otherwise the wait would find the old list still
            // visible and pass at once.
            picker->hidePopup();
        }
    }
}

TEST_F(GeneralTabTest, RefusedKeysAreSaidNextToTheirRowsAndNowhereElse)
{
    // As the checks below show, 3 is the third mode's digit, 100 is S and 204 is D.
    refused = {3, 100, 204};
    // A reference that is read again after each choice, so the page must keep its rows and change
    // their contents in place.
    const QList<ShortcutKeys*>& rows = page().shortcutKeys();
    ASSERT_EQ(rows.size(), 11);
    const QString prefix = localizedWith(QStringLiteral("Taken by another program: %@"), {QStringLiteral("")},
                                         ShortcutModifier::ctrlOpt);
    EXPECT_EQ(rows[0]->refusedKeys(), QStringList{QStringLiteral("⌃⌥3")}) << "the mode digit not shown is named";
    EXPECT_EQ(rows[0]->note()->text(), prefix + QStringLiteral("⌃⌥3"));
    EXPECT_EQ(rows[1]->refusedKeys(), QStringList{QStringLiteral("⌃⌥S")});
    EXPECT_EQ(rows[8]->refusedKeys(), QStringList{QStringLiteral("⌃⌥D")}) << "left third";
    // Rows 2 and 3 are M and Z, rows 4 to 7 are ←, →, ↑ and C, and rows 9 and 10 are F and G. With
    // rows 0, 1 and 8 above, each of the eleven is checked.
    for (const int free : {2, 3, 4, 5, 6, 7, 9, 10})
        EXPECT_TRUE(rows[free]->refusedKeys().isEmpty()) << free;

    // Under another set the keys are registered anew: what is refused then is said then.
    refused = {100};
    choose(page().modifierPicker(), 1);
    EXPECT_TRUE(rows[0]->refusedKeys().isEmpty());
    EXPECT_EQ(rows[1]->note()->text(), prefix + QStringLiteral("⌃⌥SuperS")) << "the glyphs are not doubled";
    refused.clear();
    choose(page().modifierPicker(), 0);
    for (const ShortcutKeys* row : rows)
        EXPECT_TRUE(row->refusedKeys().isEmpty());
}

TEST_F(GeneralTabTest, AFailedLogInChangeShowsTheRedNoteUntilOneSucceeds)
{
    page().loginSwitch()->click();
    EXPECT_TRUE(page().loginSwitch()->isChecked());
    EXPECT_EQ(page().loginMessage(), nullptr);
    // Nothing in the fixture makes the autostart folder, so turning the switch on has to create it
    // along with the entry.
    EXPECT_TRUE(QFile::exists(entryPath()));

    page().loginSwitch()->click();
    EXPECT_FALSE(page().loginSwitch()->isChecked());
    EXPECT_FALSE(QFile::exists(entryPath()));

    // The autostart folder replaced by a file: the entry cannot be written.
    ASSERT_TRUE(QDir(m_folder.filePath(QStringLiteral("autostart"))).removeRecursively());
    // A plain file under the folder's name stops the write for every user, the superuser included,
    // so this case needs no child process.
    QFile blocker(m_folder.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    page().loginSwitch()->click();
    EXPECT_FALSE(page().loginSwitch()->isChecked()) << "the switch falls back to what the login item says";
    ASSERT_NE(page().loginMessage(), nullptr);
    EXPECT_EQ(page().loginMessage()->text(), *m_state.loginError());

    // With the name free again the folder can be made anew, and the successful change also takes
    // the note away.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    page().loginSwitch()->click();
    EXPECT_TRUE(page().loginSwitch()->isChecked());
    EXPECT_EQ(page().loginMessage(), nullptr);
}

// The parent test sets this variable to tell the child that its folders are prepared.
const char autostartVariable[] = "QUORVANT_TEST_READ_ONLY_AUTOSTART";

// Not a test of its own: run by the test below as an ordinary user, whose autostart folder
// is read-only.
TEST(GeneralTabChild, DISABLED_TurnsOnStartAtLogIn)
{
    // Without this check, a run that includes disabled tests would write to the autostart folder
    // of whoever started it.
    if (qEnvironmentVariableIsEmpty(autostartVariable))
        GTEST_SKIP() << "runs only as the child of the read-only folder test";
    ensureApplication();
    QTemporaryDir folder;
    Preferences preferences(folder.filePath(QStringLiteral("preferences.json")));
    // Uses the program's real path, not one in the temporary folder, so the environment given by
    // the parent decides where the entry goes.
    LoginItem login(DataPaths::autostartEntry(), QStringLiteral("/usr/bin/quorvant"));
    SettingsState state(SettingsState::Services{preferences, login, {}, {}});
    GeneralTab page(state, {});
    page.loginSwitch()->click();
    // These two lines are the child's whole answer. The parent searches for them word for word, so
    // both sides must change together; "-" means that no note is shown.
    std::cout << "switch: " << (page.loginSwitch()->isChecked() ? "on" : "off") << std::endl;
    std::cout << "note: " << (page.loginMessage() ? page.loginMessage()->text().toStdString() : "-") << std::endl;
}

TEST(GeneralTabPermissions, AReadOnlyAutostartFolderShowsTheNoteAndLeavesTheSwitchOff)
{
    // The argument true must be the same here, in childUser and childGroup and in runChildTest, so
    // that the folders belong to the user the child runs as.
    if (const std::optional<QString> why = childCannotRun(true))
        GTEST_SKIP() << why->toStdString();
    ensureApplication();
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString config = base.filePath(QStringLiteral("config"));
    const QString autostart = config + QStringLiteral("/autostart");
    ASSERT_TRUE(QDir().mkpath(autostart));
    // The temporary folder is open to its owner alone, so the child's user must own the whole path
    // down to the autostart folder to get in.
    for (const QString& owned : {base.path(), config, autostart})
        ASSERT_EQ(::chown(QFile::encodeName(owned).constData(), childUser(true), childGroup(true)), 0);
    // 0555 lets everyone read and enter the folder and no one write, not even its owner. The
    // superuser would get past it, hence the child under an ordinary user.
    ASSERT_EQ(::chmod(QFile::encodeName(autostart).constData(), 0555), 0);

    // The name has to match the disabled test above exactly. Both folder variables point into the
    // temporary folder, which keeps the child away from real settings.
    const ChildRun child =
        runChildTest(QStringLiteral("GeneralTabChild.DISABLED_TurnsOnStartAtLogIn"),
                     {{QString::fromLatin1(autostartVariable), QStringLiteral("1")},
                      {QStringLiteral("XDG_CONFIG_HOME"), config},
                      {QStringLiteral("HOME"), base.path()}},
                     true);
    ASSERT_TRUE(child.finished) << child.output.toStdString() << child.errors.toStdString();
    // Translated here but compared with text translated in the child, so both processes must use
    // the same language.
    const QString expected =
        localized(QStringLiteral("Couldn't change this setting. Make sure your autostart folder can be written to and try again."));
    EXPECT_TRUE(child.output.contains("switch: off\n")) << child.output.toStdString();
    EXPECT_TRUE(child.output.contains("note: " + expected.toUtf8() + "\n")) << child.output.toStdString();
    // The failed attempt must not leave a partly written entry behind either.
    EXPECT_TRUE(QDir(autostart).isEmpty());
}

// The popover and the quick switcher read the set in force whenever they are drawn: a choice on
// the page shows there at their next drawing.
TEST(GeneralTabProgram, AModifierChosenOnThePageShowsInThePopoverAndTheSwitcher)
{
    ensureApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SimPlatform platform;
    Application application(platform, optionsIn(folder.path()));
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Desk");
    // With a single mode, the popover and the switcher each have exactly one hint to compare, the
    // one for digit 1.
    application.store().setModes({mode});

    // Built before the modifier is chosen, so the new keys can only come from the refresh below.
    PopoverView popover(application.store(), application.access(), application.popoverActions(),
                        application.popoverSources(), [] {});
    // The pages are handed out as plain widgets; the cast gives access to the picker while
    // `settings` remains the owner.
    const std::unique_ptr<QWidget> settings = application.settingsPages().build(SettingsTab::general);
    auto* page = dynamic_cast<GeneralTab*>(settings.get());
    ASSERT_NE(page, nullptr);
    page->modifierPicker()->setCurrentIndex(2);
    Q_EMIT page->modifierPicker()->activated(2);

    popover.refresh(); // as the tray does before every opening
    ASSERT_EQ(popover.modeButtons().size(), 1);
    EXPECT_EQ(popover.modeButtons().constFirst()->hintText(), QStringLiteral("⌃⌥⇧1"));
    ASSERT_EQ(popover.snapButtons().size(), 7);
    // Each button's own action works out the expected keys, so the check covers all seven without
    // listing them.
    for (const SnapButton* button : popover.snapButtons())
        EXPECT_TRUE(button->toolTip().endsWith(button->action().keys(ShortcutModifier::ctrlOptShift)))
            << button->toolTip().toStdString();

    // The first toggle opens the switcher and the one at the end closes it again.
    application.palette().toggle();
    ASSERT_NE(application.palette().view(), nullptr);
    QList<const PaletteRow*> rows;
    for (const QWidget* widget : application.palette().view()->findChildren<QWidget*>()) {
        // isVisibleTo asks whether a row would show if the view did, so hidden rows are left out
        // whether or not the window is already on screen.
        if (const auto* row = dynamic_cast<const PaletteRow*>(widget); row && row->isVisibleTo(application.palette().view()))
            rows.append(row);
    }
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.constFirst()->hint(), QStringLiteral("⌃⌥⇧1"));
    application.palette().toggle();
}

} // namespace
