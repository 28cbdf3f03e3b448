/*
 * Checks the settings model against real files in temporary folders: what it reads from stored
 * preferences, what it writes back, and which effects follow a change. The fixture builds the
 * model on first use, so a test can store values beforehand, and two callbacks record key
 * registrations and title updates for later comparison. A table test covers the conversion of
 * stored gaps at the limits of the integer range. The last two tests work as a pair: a child
 * process changes the settings through a full application, then the parent inspects the file and
 * reads it back through an application of its own.
 */
#include "app/Application.h"
#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "platform/LoginItem.h"
#include "platform/Preferences.h"
#include "platform/sim/SimPlatform.h"
#include "settings/SettingsState.h"
#include "support/ApplicationOptions.h"
#include "support/ChildTest.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <iostream>
#include <limits>

namespace {

// A model over preferences and a login item in a folder of its own, recording its effects.
class SettingsStateTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on paths in a folder
    // that was never created.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QString entryPath() const { return m_folder.filePath(QStringLiteral("autostart/quorvant.desktop")); }

    // The model is made at the first call and kept for the rest of the test. Preferences or a
    // login item that the model should find at its start must therefore be set before this is
    // called.
    SettingsState& state()
    {
        if (!m_state) {
            // The registration callback reads the modifier back from the preferences while it
            // runs. A model that registered the keys before storing the new set would be recorded
            // with the old one.
            m_state = std::make_unique<SettingsState>(SettingsState::Services{
                m_preferences, m_login, [this](bool snap) { registrations.append(Registration{snap, current()}); },
                [this] { ++titleUpdates; }});
        }
        return *m_state;
    }

    // Reads the stored set and not the model's getter, which makes it a witness independent of the
    // model under test.
    ShortcutModifier current() const { return ShortcutModifier::current(m_preferences); }

    struct Registration {
        bool snap;
        ShortcutModifier modifier; // the modifier set in force when the keys were registered
        bool operator==(const Registration&) const = default;
    };

    // Must stay the first member: the initialisers below take their paths from it, and members are
    // built in order of declaration. Being destroyed last, it also keeps the folder in place until
    // the model, the login item and the preferences are gone.
    QTemporaryDir m_folder;
    Preferences m_preferences{m_folder.filePath(QStringLiteral("preferences.json"))};
    LoginItem m_login{entryPath(), m_folder.filePath(QStringLiteral("bin/quorvant"))};
    std::unique_ptr<SettingsState> m_state;
    QList<Registration> registrations;
    int titleUpdates = 0;
};

TEST_F(SettingsStateTest, StartsFromTheDefaultsWritingNothingAndRunningNothing)
{
    const SettingsState& model = state();
    EXPECT_EQ(model.tab(), SettingsTab::modes);
    EXPECT_FALSE(model.selection());
    EXPECT_TRUE(model.showHUD());
    EXPECT_TRUE(model.showModeInMenuBar());
    EXPECT_EQ(model.modifier(), ShortcutModifier::ctrlOpt);
    EXPECT_EQ(model.gap(), 8);
    EXPECT_TRUE(model.snapEnabled());
    EXPECT_FALSE(model.launchAtLogin());
    EXPECT_FALSE(model.loginError());
    EXPECT_TRUE(registrations.isEmpty());
    EXPECT_EQ(titleUpdates, 0);
    // Reading the defaults must not create the file, so a setting nobody has changed stays absent
    // from it.
    EXPECT_FALSE(QFile::exists(m_preferences.filePath()));
}

TEST_F(SettingsStateTest, ReadsStoredValuesAndTakesWrongTypesAsTheDefaults)
{
    // These writes come before the first state() call, so the model is built over them.
    m_preferences.setText(QStringLiteral("shortcutModifier"), QStringLiteral("ctrlOptShift"));
    m_preferences.setNumber(QStringLiteral("layoutGap"), 12.7);
    m_preferences.setBool(QStringLiteral("showHUD"), false);
    // A text where a boolean belongs: the getter must give the default, true, and not interpret
    // the word.
    m_preferences.setText(QStringLiteral("showModeInMenuBar"), QStringLiteral("no"));
    m_preferences.setBool(QStringLiteral("snapEnabled"), false);
    // Switched on at the login item itself, not through the model: launchAtLogin() has to report
    // the item's state.
    ASSERT_TRUE(m_login.setEnabled(true));
    EXPECT_EQ(state().modifier(), ShortcutModifier::ctrlOptShift);
    EXPECT_EQ(state().gap(), 12);
    EXPECT_FALSE(state().showHUD());
    EXPECT_TRUE(state().showModeInMenuBar());
    EXPECT_FALSE(state().snapEnabled());
    EXPECT_TRUE(state().launchAtLogin());

    // Another text, or another type, is the default set; a gap stored as text the default gap.
    const std::function<void(Preferences&)> others[] = {
        [](Preferences& p) { p.setText(QStringLiteral("shortcutModifier"), QStringLiteral("cmd")); },
        [](Preferences& p) { p.setText(QStringLiteral("shortcutModifier"), QStringLiteral("CtrlOptCmd")); },
        [](Preferences& p) { p.setNumber(QStringLiteral("shortcutModifier"), 1); },
        [](Preferences& p) { p.setBool(QStringLiteral("shortcutModifier"), true); },
    };
    for (const auto& store : others) {
        // The rounds share one file, but each overwrites both keys before its model is made, so no
        // value of an earlier round is read.
        Preferences preferences(m_folder.filePath(QStringLiteral("other.json")));
        store(preferences);
        preferences.setText(QStringLiteral("layoutGap"), QStringLiteral("16"));
        // The two effects can stay empty because this model is only read.
        SettingsState model(SettingsState::Services{preferences, m_login, {}, {}});
        EXPECT_EQ(model.modifier(), ShortcutModifier::ctrlOpt) << preferences.value(QStringLiteral("shortcutModifier")).toVariant().toString().toStdString();
        EXPECT_EQ(model.gap(), 8);
    }
}

TEST(SettingsStateGap, IsTruncatedTowardZeroAndUnusableNumbersGiveTheDefault)
{
    // A qint64 runs from -2^63 to 2^63 - 1. The double 9223372036854775808.0 is exactly 2^63, one
    // past the top, and gives 8, while -2^63 itself still fits. The range has to be tested before
    // the conversion, since converting a double outside it, an infinity or a NaN to an integer is
    // undefined in C++.
    const struct {
        double stored;
        qint64 gap;
    } cases[] = {
        {12.7, 12},
        {-3.5, -3},
        {16, 16},
        {0.9, 0},
        {-0.9, 0},
        {9.2e18, 9200000000000000000},
        {-9223372036854775808.0, std::numeric_limits<qint64>::min()},
        {9223372036854775808.0, 8},
        {-9.3e18, 8},
        {1e300, 8},
        {std::numeric_limits<double>::infinity(), 8},
        {-std::numeric_limits<double>::infinity(), 8},
        {std::numeric_limits<double>::quiet_NaN(), 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsState::gapFromStored(c.stored), c.gap) << c.stored;
}

TEST_F(SettingsStateTest, EveryAssignmentWritesThenRunsItsEffectAlsoForTheSameValue)
{
    SettingsState& model = state();
    // Whoever hears the change sees the value stored and its effect done.
    QList<Registration> heardRegistrations;
    int heardTitles = 0;
    int heard = 0;
    // The lambda refers to locals of this test, while the model belongs to the fixture and
    // outlives them. Nothing may change the model after the test body has ended.
    QObject::connect(&model, &SettingsState::changed, [&] {
        ++heard;
        heardRegistrations = registrations;
        heardTitles = titleUpdates;
    });

    model.setModifier(ShortcutModifier::ctrlOptCmd);
    EXPECT_EQ(m_preferences.text(QStringLiteral("shortcutModifier")), QStringLiteral("ctrlOptCmd"));
    EXPECT_EQ(registrations, (QList<Registration>{{true, ShortcutModifier::ctrlOptCmd}}))
        << "the keys are registered under the new set, with the snap keys";
    // The listener copied the list when it was notified; had the signal come before the
    // registration, its copy would still be empty.
    EXPECT_EQ(heardRegistrations, registrations);
    model.setModifier(ShortcutModifier::ctrlOptCmd);
    EXPECT_EQ(registrations.size(), 2) << "the same set registers again";

    model.setSnapEnabled(false);
    EXPECT_EQ(m_preferences.boolValue(QStringLiteral("snapEnabled")), false);
    EXPECT_EQ(registrations.constLast(), (Registration{false, ShortcutModifier::ctrlOptCmd}));
    // A new modifier set while snapping is off: the twelve keys without the snap keys.
    model.setModifier(ShortcutModifier::ctrlOptShift);
    EXPECT_EQ(registrations.constLast(), (Registration{false, ShortcutModifier::ctrlOptShift}));
    model.setSnapEnabled(false);
    model.setSnapEnabled(true);
    // Four registrations came before these two: two for ctrlOptCmd, one for switching snapping off
    // and one for ctrlOptShift. Index 4 is thus the first of the last two calls, and it shows that
    // switching off what is already off registers again.
    EXPECT_EQ(registrations.mid(4), (QList<Registration>{{false, ShortcutModifier::ctrlOptShift},
                                                         {true, ShortcutModifier::ctrlOptShift}}));

    model.setShowModeInMenuBar(false);
    EXPECT_EQ(m_preferences.boolValue(QStringLiteral("showModeInMenuBar")), false);
    EXPECT_EQ(titleUpdates, 1);
    EXPECT_EQ(heardTitles, 1);
    model.setShowModeInMenuBar(false);
    EXPECT_EQ(titleUpdates, 2) << "the same value redraws the title again";

    // Six by now; the count is held to prove that the next setters leave the keys alone.
    const int registered = int(registrations.size());
    model.setShowHUD(false);
    EXPECT_EQ(m_preferences.boolValue(QStringLiteral("showHUD")), false);
    model.setGap(16);
    EXPECT_EQ(m_preferences.value(QStringLiteral("layoutGap")), QJsonValue(16.0));
    model.setGap(0);
    // Zero is a gap in its own right and must be stored as a number, not treated as no value.
    EXPECT_EQ(m_preferences.number(QStringLiteral("layoutGap")), 0.0);
    EXPECT_EQ(registrations.size(), registered) << "neither the banner nor the gap registers keys";
    EXPECT_EQ(titleUpdates, 2);

    // The same value is written again: a file changed meanwhile by hand gets it back.
    m_preferences.setBool(QStringLiteral("showHUD"), true);
    model.setShowHUD(false);
    EXPECT_EQ(m_preferences.boolValue(QStringLiteral("showHUD")), false);

    model.setTab(SettingsTab::general);
    model.setTab(SettingsTab::general);
    const QUuid id = QUuid::createUuid();
    model.setSelection(id);
    // Choosing a selection must not move the user to another tab.
    EXPECT_EQ(model.tab(), SettingsTab::general);
    EXPECT_EQ(model.selection(), id);
    // The sum: three modifier calls, three for snapping, and two each for the menu bar, the
    // banner, the gap and the tab, which makes fourteen, plus one selection. A setter call added
    // above changes this number.
    EXPECT_EQ(heard, 15) << "every assignment is announced, the same value too";
}

TEST_F(SettingsStateTest, TheLoginSwitchFollowsTheLoginItemAndAFailureIsShownUntilAChangeSucceeds)
{
    SettingsState& model = state();
    model.setLaunchAtLogin(true);
    EXPECT_TRUE(model.launchAtLogin());
    EXPECT_FALSE(model.loginError());
    EXPECT_TRUE(QFile::exists(entryPath()));

    // The autostart folder replaced by a file: nothing can be written there.
    QDir(m_folder.filePath(QStringLiteral("autostart"))).removeRecursively();
    QFile blocker(m_folder.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    model.setLaunchAtLogin(true);
    // The entry went away with its folder and could not be written again, so the switch reads off
    // although it was on before and on was asked for.
    EXPECT_FALSE(model.launchAtLogin()) << "what the login item says, not what was asked";
    EXPECT_EQ(model.loginError(), localized(QStringLiteral("Couldn't change this setting. Make sure your autostart "
                                                           "folder can be written to and try again.")));

    // With the blocker gone there is no autostart folder at all, so the next call succeeds only if
    // the login item creates the folder itself.
    ASSERT_TRUE(QFile::remove(blocker.fileName()));
    model.setLaunchAtLogin(true);
    EXPECT_TRUE(model.launchAtLogin());
    EXPECT_FALSE(model.loginError());
    model.setLaunchAtLogin(false);
    EXPECT_FALSE(model.launchAtLogin());
    EXPECT_FALSE(QFile::exists(entryPath()));
    EXPECT_TRUE(registrations.isEmpty());
}

// Shared by parent and child, so that both use the same variable name for the folder.
const char settingsFolderVariable[] = "QUORVANT_TEST_SETTINGS_FOLDER";

// Not a test of its own: the earlier process of the test below. It changes every setting
// through the program's own model.
TEST(SettingsStateChild, DISABLED_ChangesEverySetting)
{
    // The DISABLED_ prefix keeps this out of ordinary runs. When disabled tests are run by hand
    // the variable is unset, and the test skips before it touches any settings.
    const QString folder = qEnvironmentVariable(settingsFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the read-back test";
    ensureApplication();
    SimPlatform platform;
    Application application(platform, optionsIn(folder));
    SettingsState& model = application.settings();
    // The values differ from the defaults, such as 12 against a gap of 8, so a setting that was
    // lost cannot pass for one that was read back.
    model.setShowHUD(false);
    model.setShowModeInMenuBar(false);
    model.setModifier(ShortcutModifier::ctrlOptShift);
    model.setGap(12);
    model.setSnapEnabled(false);
    model.setLaunchAtLogin(true);
    // The parent searches the output for this line; std::endl flushes it at once.
    std::cout << "login: " << (model.launchAtLogin() ? "on" : "off") << std::endl;
}

TEST(SettingsStateFile, ANewProcessReadsBackEverySettingWithItsType)
{
    ensureApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ChildRun child = runChildTest(QStringLiteral("SettingsStateChild.DISABLED_ChangesEverySetting"),
                                        {{QString::fromLatin1(settingsFolderVariable), folder.path()}}, false);
    ASSERT_TRUE(child.finished) << child.output.toStdString() << child.errors.toStdString();
    // Also proves that the child did its work: a skipped child would finish too, but without this
    // line.
    ASSERT_TRUE(child.output.contains("login: on"));

    // The file as the next process finds it: each value with its own JSON type.
    QFile file(folder.filePath(QStringLiteral("preferences.json")));
    // Read before this process builds its own application on the folder, so the content is what
    // the child left behind.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    // Comparing QJsonValue objects compares the type as well: the text "false" would not equal the
    // boolean.
    EXPECT_EQ(stored.value(QStringLiteral("showHUD")), QJsonValue(false));
    EXPECT_EQ(stored.value(QStringLiteral("showModeInMenuBar")), QJsonValue(false));
    EXPECT_EQ(stored.value(QStringLiteral("snapEnabled")), QJsonValue(false));
    EXPECT_EQ(stored.value(QStringLiteral("shortcutModifier")), QJsonValue(QStringLiteral("ctrlOptShift")));
    EXPECT_EQ(stored.value(QStringLiteral("layoutGap")), QJsonValue(12.0));

    // Test programs run from the same executable: the entry names this one too.
    SimPlatform platform;
    // Nothing is set on this application, so the values below can come only from the folder.
    Application application(platform, optionsIn(folder.path()));
    const SettingsState& model = application.settings();
    EXPECT_FALSE(model.showHUD());
    EXPECT_FALSE(model.showModeInMenuBar());
    EXPECT_EQ(model.modifier(), ShortcutModifier::ctrlOptShift);
    EXPECT_EQ(model.gap(), 12);
    EXPECT_FALSE(model.snapEnabled());
    EXPECT_TRUE(model.launchAtLogin());
}

} // namespace
