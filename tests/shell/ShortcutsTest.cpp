/*
 * Checks which programs get reported as clashing with the hot keys, and the advice shown about the
 * window manager. Names come from two sources: running applications whose identity is in a known
 * table, and the window manager when a key grab was refused. The tests simulate both through a
 * fake desktop and a fake key grabber, and a refusal is set up before the keys are registered and
 * the result is read. The presence of one environment variable silences both the names and the
 * advice, so the fixture clears it before a test and restores it afterwards.
 */
#include "shell/Shortcuts.h"

#include "core/DiagnosticLog.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimHotKeyGrabber.h"
#include "shell/HotKeys.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Presence is kept apart from the value because qgetenv returns an empty array both for an
        // unset variable and for an empty one. TearDown could not tell the two apart from the
        // value alone. The variable is then removed, since one inherited from the environment
        // would make the results empty.
        m_hadSnapshotDir = qEnvironmentVariableIsSet("QUORVANT_SNAPSHOT_DIR");
        m_snapshotDir = qgetenv("QUORVANT_SNAPSHOT_DIR");
        qunsetenv("QUORVANT_SNAPSHOT_DIR");
    }
    void TearDown() override
    {
        if (m_hadSnapshotDir)
            qputenv("QUORVANT_SNAPSHOT_DIR", m_snapshotDir);
        else
            qunsetenv("QUORVANT_SNAPSHOT_DIR");
    }

    // Adds a running application under a fresh process id (101 for the first), so starting two
    // tools never reuses an id within a test. The identity also fills the spec's third field.
    void run(const QString& identity)
    {
        m_desktop.addApp(SimAppSpec{++m_pid, identity, identity});
    }

    // Asks with the fixture's own m_keys. Tests that need a separate grabber for each case build
    // their own HotKeys and call Shortcuts directly.
    QStringList conflicts() { return Shortcuts::conflictingApps(m_desktop, m_keys); }

    // Declaration order matters from here to m_keys: members are built top to bottom and destroyed
    // in reverse. The clock must precede the desktop and the log, the folder must precede the log
    // and the preferences, and m_keys comes after the three objects it is given.
    FakeClock m_clock;
    SimDesktop m_desktop{m_clock};
    QTemporaryDir m_folder;
    DiagnosticLog m_log{m_folder.path(), m_clock};
    Preferences m_preferences{m_folder.filePath(QStringLiteral("preferences.json"))};
    SimHotKeyGrabber m_grabber;
    HotKeys m_keys{m_grabber, m_log, m_preferences};

private:
    qint64 m_pid = 100;
    bool m_hadSnapshotDir = false;
    QByteArray m_snapshotDir;
};

} // namespace

TEST(Shortcuts, KnowsTwelveWindowTools)
{
    const QMap<QString, QString>& known = Shortcuts::knownWindowManagers();
    // The exact count means that adding or dropping a table entry also needs a change here. Two
    // identities share the name Divvy, so twelve entries do not give twelve distinct names.
    EXPECT_EQ(known.size(), 12);
    EXPECT_EQ(known.value(QStringLiteral("com.mizage.Divvy")), QStringLiteral("Divvy"));
    EXPECT_EQ(known.value(QStringLiteral("com.mizage.direct.Divvy")), QStringLiteral("Divvy"));
    EXPECT_EQ(known.value(QStringLiteral("com.knollsoft.Rectangle")), QStringLiteral("Rectangle"));
}

TEST_F(ShortcutsTest, NoKnownToolRunningGivesNothing)
{
    run(QStringLiteral("org.gnome.Terminal"));
    run(QStringLiteral("firefox"));
    run(QString()); // no identity at all
    EXPECT_TRUE(conflicts().isEmpty());
}

TEST_F(ShortcutsTest, NamesEachRunningToolOnceInCharacterOrder)
{
    // Five of the applications started here are known tools, but the two Divvy identities collapse
    // into one name, leaving four. The start order differs from the expected order, so a result in
    // start order would fail.
    run(QStringLiteral("com.knollsoft.Rectangle"));
    run(QStringLiteral("firefox"));
    run(QStringLiteral("com.koekeishiya.yabai"));
    run(QStringLiteral("com.mizage.direct.Divvy"));
    run(QStringLiteral("com.mizage.Divvy"));
    // Identities are matched without regard to letter case.
    run(QStringLiteral("COM.AMETHYST.AMETHYST"));

    EXPECT_EQ(conflicts(),
              (QStringList{QStringLiteral("Amethyst"), QStringLiteral("Divvy"), QStringLiteral("Rectangle"),
                           QStringLiteral("yabai")}));
}

TEST_F(ShortcutsTest, TheScreenshotRunSeesNoClash)
{
    run(QStringLiteral("com.knollsoft.Rectangle"));
    // Shows that a clash is reported before the variable is set. Without this, the empty result
    // below could simply mean that nothing was detected.
    ASSERT_EQ(conflicts(), QStringList{QStringLiteral("Rectangle")});

    qputenv("QUORVANT_SNAPSHOT_DIR", QByteArray()); // present, even empty, is enough
    EXPECT_TRUE(conflicts().isEmpty());
}

TEST_F(ShortcutsTest, KeysAnotherProgramHoldsNameTheWindowManagerFirst)
{
    using Key = HotKeyGrabber::KeySymbol;
    const HotKeyGrabber::Modifiers ctrlAlt = HotKeyGrabber::control | HotKeyGrabber::alt;
    struct Case {
        const char* name;
        int status;                           // of the refused ⌃⌥← (ok: nothing refused)
        std::optional<QString> windowManager; // its _NET_WM_NAME
        QStringList expected;
    };
    // Only the taken status brings in the window manager. A missing name and one made of blanks
    // both fall back to "Another application", while Rectangle stays in the result whatever the
    // grabber says.
    const Case cases[] = {
        {"nothing refused", HotKeyGrabber::ok, QStringLiteral("Openbox"), {QStringLiteral("Rectangle")}},
        {"taken", HotKeyGrabber::taken, QStringLiteral("Openbox"), {QStringLiteral("Openbox"), QStringLiteral("Rectangle")}},
        {"taken, nameless window manager", HotKeyGrabber::taken, std::nullopt, {QStringLiteral("Another application"), QStringLiteral("Rectangle")}},
        {"taken, blank name", HotKeyGrabber::taken, QStringLiteral("  "), {QStringLiteral("Another application"), QStringLiteral("Rectangle")}},
        // A key the keyboard cannot make is no other program's doing.
        {"no key for it", HotKeyGrabber::noKeyCode, QStringLiteral("Openbox"), {QStringLiteral("Rectangle")}},
    };
    run(QStringLiteral("com.knollsoft.Rectangle"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grabber and new keys for each case keep one refusal from leaking into the next.
        // The desktop is shared, so its window manager name is overwritten on each pass. The
        // grabber is declared first and so outlives the keys built on it.
        SimHotKeyGrabber grabber;
        if (c.status != HotKeyGrabber::ok)
            grabber.setTaken(Key::left, ctrlAlt, c.status);
        HotKeys keys(grabber, m_log, m_preferences);
        // Registration has to follow setTaken, because the refusal must already be in place when
        // the keys are grabbed, and precede the query that reads the outcome.
        keys.registerKeys(true);
        m_desktop.setWindowManagerName(c.windowManager);
        EXPECT_EQ(Shortcuts::conflictingApps(m_desktop, keys), c.expected);
    }
}

TEST_F(ShortcutsTest, TheWindowManagerIsNamedOnce)
{
    // A window tool that is also the window manager (it runs as an application too).
    run(QStringLiteral("com.koekeishiya.yabai"));
    m_desktop.setWindowManagerName(QStringLiteral("yabai"));
    // The refusal is what makes the window manager a second source of the name. Without it,
    // "yabai" would come from the running application alone and merging would go untested.
    m_grabber.setTaken(HotKeyGrabber::KeySymbol::digit(1), HotKeyGrabber::control | HotKeyGrabber::alt);
    m_keys.registerKeys(false);
    EXPECT_EQ(conflicts(), QStringList{QStringLiteral("yabai")});

    // The keys were registered before the variable was set, so this shows that the variable takes
    // effect when the question is asked.
    qputenv("QUORVANT_SNAPSHOT_DIR", QByteArray());
    EXPECT_TRUE(conflicts().isEmpty()) << "the screenshot run never shows a clash";
}

// A window manager is named as people know it, not with the version and build it gives itself,
// nor by the name of the one it grew out of.
TEST(Shortcuts, AWindowManagerIsCalledByItsShortName)
{
    // A bracketed name wins only when it closes the text and is a plain name: "Metacity (Marco)"
    // gives Marco, but "Openbox (Marco) 3.6" and "Openbox (3.6)" stay Openbox. Digits within a
    // word are kept, as in Xfwm4 and i3. A bare version such as "4.0" leaves nothing, and the
    // comparison accepts a null or an empty string there.
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("IceWM 3.3.1 (Linux/x86_64)"), QStringLiteral("IceWM")},
        {QStringLiteral("Openbox"), QStringLiteral("Openbox")},
        {QStringLiteral("Xfwm4"), QStringLiteral("Xfwm4")},
        {QStringLiteral("GNOME Shell"), QStringLiteral("GNOME Shell")},
        {QStringLiteral("Metacity"), QStringLiteral("Metacity")},
        // "A (B)" is B, which grew out of A.
        {QStringLiteral("Metacity (Marco)"), QStringLiteral("Marco")},
        {QStringLiteral("Mutter (Muffin)"), QStringLiteral("Muffin")},
        {QStringLiteral("Metacity ( Marco 1.26.1 )"), QStringLiteral("Marco")},
        {QStringLiteral("Openbox (3.6)"), QStringLiteral("Openbox")},
        {QStringLiteral("Openbox (Marco) 3.6"), QStringLiteral("Openbox")},
        {QStringLiteral("Openbox ((Marco))"), QStringLiteral("Openbox")},
        {QStringLiteral("i3"), QStringLiteral("i3")},
        {QStringLiteral("  KWin  "), QStringLiteral("KWin")},
        {QStringLiteral("4.0"), QString()},
        {QString(), QString()},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(Shortcuts::shortName(given), expected) << given.toStdString();
}

// The advice under each window manager: it holds the keys the desktop refused (never "may"),
// is named by its short name, and the way out is the picker, not quitting it. IceWM with Super
// registers every key and passes none on: that is said, with how to free the key.
TEST_F(ShortcutsTest, TheAdviceNamesTheWindowManagerThatHoldsTheKeysAndPointsToThePicker)
{
    using Key = HotKeyGrabber::KeySymbol;
    const QString held =
        QStringLiteral("%1 holds some of these shortcuts for itself. Pick other keys under “Shortcut keys” above.");
    const QString nameless = QStringLiteral(
        "Your window manager holds some of these shortcuts for itself. Pick other keys under “Shortcut keys” above.");
    const QString superKept = QStringLiteral(
        "IceWM keeps the Super key for its menu, so no shortcut with Super reaches Quorvant. To free it, set "
        "Win95Keys=0 in ~/.icewm/preferences and restart IceWM, or pick other keys under “Shortcut keys” above.");
    const QString icewm = QStringLiteral("IceWM 3.3.1 (Linux/x86_64)");
    struct Case {
        const char* name;
        std::optional<QString> windowManager; // its _NET_WM_NAME
        bool taken;                           // the desktop refuses ⌃⌥←
        ShortcutModifier modifier;
        std::optional<QString> expected;
    };
    // Two separate causes lead to advice. A refused key gives the "holds" sentence, while IceWM
    // combined with the Super modifier gives its own text even though nothing was refused. Openbox
    // with that same modifier gets no advice.
    const Case cases[] = {
        {"openbox, keys taken", QStringLiteral("Openbox"), true, ShortcutModifier::ctrlOpt, held.arg(u"Openbox")},
        {"xfwm4, keys taken", QStringLiteral("Xfwm4"), true, ShortcutModifier::ctrlOpt, held.arg(u"Xfwm4")},
        {"fluxbox, keys taken", QStringLiteral("Fluxbox"), true, ShortcutModifier::ctrlOptShift, held.arg(u"Fluxbox")},
        {"icewm, keys taken", icewm, true, ShortcutModifier::ctrlOpt, held.arg(u"IceWM")},
        {"nameless, keys taken", std::nullopt, true, ShortcutModifier::ctrlOpt, nameless},
        {"openbox, all free", QStringLiteral("Openbox"), false, ShortcutModifier::ctrlOpt, std::nullopt},
        {"icewm with Super", icewm, false, ShortcutModifier::ctrlOptCmd, superKept},
        {"icewm without Super, all free", icewm, false, ShortcutModifier::ctrlOptShift, std::nullopt},
        {"openbox with Super", QStringLiteral("Openbox"), false, ShortcutModifier::ctrlOptCmd, std::nullopt},
    };
    const HotKeyGrabber::Modifiers ctrlAlt = HotKeyGrabber::control | HotKeyGrabber::alt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimHotKeyGrabber grabber;
        // The refusal uses the modifier of the current case, so it hits the combination that is
        // registered below; for the Fluxbox case that is ctrlOptShift.
        if (c.taken)
            grabber.setTaken(Key::left, HotKeys::modifiers(c.modifier), HotKeyGrabber::taken);
        // The choice is stored in the preferences that the keys are given, so it is made before
        // registration. It also outlasts this pass of the loop.
        ShortcutModifier::setCurrent(c.modifier, m_preferences);
        HotKeys keys(grabber, m_log, m_preferences);
        keys.registerKeys(true);
        m_desktop.setWindowManagerName(c.windowManager);
        EXPECT_EQ(Shortcuts::windowManagerAdvice(m_desktop, keys, c.modifier), c.expected);
        // The clash list and the advice must agree on the name. No tool runs in this test, so the
        // first entry can only be the window manager; value(0) yields an empty string on an empty
        // list, which fails the comparison without a crash.
        if (c.taken && c.windowManager) {
            EXPECT_EQ(Shortcuts::conflictingApps(m_desktop, keys).value(0), Shortcuts::shortName(*c.windowManager));
        }
    }

    qputenv("QUORVANT_SNAPSHOT_DIR", QByteArray());
    SimHotKeyGrabber grabber;
    grabber.setTaken(Key::left, ctrlAlt, HotKeyGrabber::taken);
    HotKeys keys(grabber, m_log, m_preferences);
    // The last case left ctrlOptCmd in the shared preferences. Setting ctrlOpt again makes the
    // registered keys match the refused combination, so a clash exists for the variable to hide.
    ShortcutModifier::setCurrent(ShortcutModifier::ctrlOpt, m_preferences);
    keys.registerKeys(true);
    EXPECT_FALSE(Shortcuts::windowManagerAdvice(m_desktop, keys, ShortcutModifier::ctrlOpt))
        << "the screenshot run never shows a clash";
}

// The window manager that holds keys is named by its short name wherever the clash is told.
TEST_F(ShortcutsTest, TheWindowManagerHoldingKeysIsNamedByItsShortName)
{
    m_desktop.setWindowManagerName(QStringLiteral("IceWM 3.3.1 (Linux/x86_64)"));
    // No known tool is running, so this refusal is the only possible source of the single name
    // expected below.
    m_grabber.setTaken(HotKeyGrabber::KeySymbol::digit(1), HotKeyGrabber::control | HotKeyGrabber::alt);
    m_keys.registerKeys(false);
    EXPECT_EQ(conflicts(), QStringList{QStringLiteral("IceWM")});
}
