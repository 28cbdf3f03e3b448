/*
 * Tests how hot keys are registered, how failures are reported and how a press reaches the
 * callback, all on a simulated grabber. HotKeys takes the modifier set in force, asks the grabber
 * for each key and logs the outcome, so the tests compare the grabber's registrations, the refs
 * and failures HotKeys keeps, and the log. Presses are simulated at the grabber and reach onPress
 * only when the Qt event loop runs, which is why tests call processEvents() before looking. The
 * two key tables give both the identifiers and the order expected.
 */
#include "shell/HotKeys.h"

#include "core/DiagnosticLog.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimHotKeyGrabber.h"
#include "support/LogMessages.h"
#include "support/TestApplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Key = HotKeyGrabber::KeySymbol;

// Every hot key in registration order: identifier and key symbol.
const QList<QPair<int, quint32>> alwaysKeys = {
    {1, Key::digit(1)},
    {2, Key::digit(2)},
    {3, Key::digit(3)},
    {4, Key::digit(4)},
    {5, Key::digit(5)},
    {6, Key::digit(6)},
    {7, Key::digit(7)},
    {8, Key::digit(8)},
    {9, Key::digit(9)},
    {100, Key::letter('s')},
    {101, Key::letter('z')},
    {102, Key::letter('m')},
};
// Registered after alwaysKeys and only with snapping on. In the joined list of 19, identifier 200
// is therefore at index 12 and 206 at index 18.
const QList<QPair<int, quint32>> snapKeys = {
    {200, Key::left},
    {201, Key::right},
    {202, Key::up},
    {203, Key::letter('c')},
    {204, Key::letter('d')},
    {205, Key::letter('f')},
    {206, Key::letter('g')},
};

// m_keys is declared last because it is constructed with the grabber, the log and the preferences;
// it is also destroyed before them.
class HotKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(m_dir.isValid());
    }

    // The log's lines without their dates.
    QStringList logLines() const
    {
        return logMessages(m_log);
    }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    DiagnosticLog m_log{m_dir.filePath(QStringLiteral("data")), m_clock};
    Preferences m_preferences{m_dir.filePath(QStringLiteral("preferences.json"))};
    SimHotKeyGrabber m_grabber;
    HotKeys m_keys{m_grabber, m_log, m_preferences};
};

// A chosen modifier set, the grabber mask it must become, and the whole summary line expected in
// the log.
struct RegistrationCase {
    ShortcutModifier modifier;
    bool snap;
    HotKeyGrabber::Modifiers mask;
    QString logLine;
};

class HotKeysRegistrationTest : public HotKeysTest, public ::testing::WithParamInterface<RegistrationCase> {};

TEST_P(HotKeysRegistrationTest, RegistersEveryKeyWithTheModifierSetInForce)
{
    const RegistrationCase& c = GetParam();
    // Has to come before registerKeys(), which uses the set in force at the time of the call.
    ShortcutModifier::setCurrent(c.modifier, m_preferences);

    m_keys.registerKeys(c.snap);

    const QList<QPair<int, quint32>> expected = c.snap ? alwaysKeys + snapKeys : alwaysKeys;
    const QList<SimHotKeyGrabber::Entry>& made = m_grabber.registrations();
    // A fatal check, since the loop below uses the same index for both lists.
    ASSERT_EQ(made.size(), expected.size());
    for (qsizetype i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].identifier, expected[i].first) << i;
        EXPECT_EQ(made[i].keySymbol, expected[i].second) << i;
        EXPECT_EQ(made[i].modifiers, c.mask) << i;
        // Refs are kept by table position. Here they line up with the grabber's entries only
        // because no key fails.
        ASSERT_EQ(m_keys.refs().at(i), made[i].handle) << i;
    }
    EXPECT_EQ(m_keys.refs().size(), expected.size());
    EXPECT_TRUE(m_keys.failures().isEmpty());
    // The handler's line comes first and the summary second; with no failure there is nothing
    // between them.
    EXPECT_EQ(logLines(), QStringList({QStringLiteral("event handler installed: status 0"), c.logLine}));
}

// The counts are 12 keys without snapping and 12 + 7 = 19 with it. In the text Super is written as
// a word, while Shift has a symbol.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotKeysRegistrationTest,
    ::testing::Values(
        RegistrationCase{ShortcutModifier::ctrlOpt, false, HotKeyGrabber::control | HotKeyGrabber::alt,
                         QString::fromUtf16(u"registered 12 hotkeys with \u2303\u2325, snap=false, failed ids: []")},
        RegistrationCase{ShortcutModifier::ctrlOptCmd, true,
                         HotKeyGrabber::control | HotKeyGrabber::alt | HotKeyGrabber::super,
                         QString::fromUtf16(u"registered 19 hotkeys with \u2303\u2325Super, snap=true, failed ids: []")},
        RegistrationCase{ShortcutModifier::ctrlOptShift, true,
                         HotKeyGrabber::control | HotKeyGrabber::alt | HotKeyGrabber::shift,
                         QString::fromUtf16(
                             u"registered 19 hotkeys with \u2303\u2325\u21E7, snap=true, failed ids: []")}));

TEST_F(HotKeysTest, ACombinationThatCannotBeHadFailsAloneAndIsReported)
{
    const HotKeyGrabber::Modifiers ctrlAlt = HotKeyGrabber::control | HotKeyGrabber::alt;
    // Without a third argument the combination fails with status 10, as the failures below show;
    // noKeyCode gives 256.
    m_grabber.setTaken(Key::letter('s'), ctrlAlt);
    m_grabber.setTaken(Key::left, ctrlAlt);
    m_grabber.setTaken(Key::letter('g'), ctrlAlt, HotKeyGrabber::noKeyCode);
    // Taken only under another modifier set: no matter here.
    m_grabber.setTaken(Key::digit(1), ctrlAlt | HotKeyGrabber::super);

    m_keys.registerKeys(true);

    // Each entry is the identifier and the status joined by a colon, in registration order.
    EXPECT_EQ(m_keys.failures(), QStringList({QStringLiteral("100:10"), QStringLiteral("200:10"), QStringLiteral("206:256")}));
    // A key that fails keeps an empty place, so positions still match the tables: index 9 is
    // identifier 100, index 12 is 200 and index 18 is 206.
    ASSERT_EQ(m_keys.refs().size(), 19);
    for (const int failed : {9, 12, 18})
        EXPECT_FALSE(m_keys.refs().at(failed)) << failed;
    EXPECT_EQ(std::count(m_keys.refs().begin(), m_keys.refs().end(), std::nullopt), 3);

    QList<int> registered;
    for (const SimHotKeyGrabber::Entry& entry : m_grabber.registrations())
        registered.append(entry.identifier);
    // 19 keys tried less 3 failed leaves 16, and a failure does not stop the keys after it.
    EXPECT_EQ(registered, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 101, 102, 201, 202, 203, 204, 205}));

    // The keys that do not work: by identifier and status, then as the user knows them.
    EXPECT_EQ(m_keys.failedIds(), (QSet<int>{100, 200, 206}));
    EXPECT_TRUE(m_keys.keysTaken());
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 2);
    // The summary counts the keys tried, 19, and not the 16 that were obtained.
    EXPECT_EQ(lines.last(), QString::fromUtf16(u"registered 19 hotkeys with \u2303\u2325, snap=true, "
                                               u"failed ids: [\"100:10\", \"200:10\", \"206:256\"]"));
    // The readable list is logged just before the summary, with a reason for each key.
    EXPECT_EQ(lines.at(lines.size() - 2),
              QString::fromUtf16(u"keys that do not work: \u2303\u2325S (another program holds it), "
                                 u"\u2303\u2325\u2190 (another program holds it), \u2303\u2325G (no key makes it)"));
}

TEST_F(HotKeysTest, KeysAKeyboardChangeTakesOrGivesBackAreToldAndCountAsNotWorkingMeanwhile)
{
    const HotKeyGrabber::Modifiers ctrlAlt = HotKeyGrabber::control | HotKeyGrabber::alt;
    // G fails from the start and no later change names it, so 206 stays in failedIds() throughout
    // the test.
    m_grabber.setTaken(Key::letter('g'), ctrlAlt, HotKeyGrabber::noKeyCode);
    m_keys.registerKeys(true);
    ASSERT_EQ(m_keys.failedIds(), QSet<int>{206});
    // Only a key held by another program counts as taken; one that no key makes does not.
    ASSERT_FALSE(m_keys.keysTaken());
    const qsizetype linesBefore = logLines().size();

    // The grabber reports these changes by itself, without a call to registerKeys().
    m_grabber.simulateChanges({{100, HotKeyGrabber::taken}, {101, HotKeyGrabber::noKeyCode}});
    EXPECT_EQ(m_keys.failedIds(), (QSet<int>{100, 101, 206}));
    EXPECT_TRUE(m_keys.keysTaken());

    // Z is back; S stays lost, now for another reason.
    m_grabber.simulateChanges({{101, HotKeyGrabber::ok}, {100, HotKeyGrabber::noKeyCode}});
    EXPECT_EQ(m_keys.failedIds(), (QSet<int>{100, 206}));
    // S still fails, but no longer because another program holds it, so no taken key remains.
    EXPECT_FALSE(m_keys.keysTaken());

    // The second change gives two lines, lost keys before regained ones, although Z came first in
    // the change. G is not repeated, as these lines name only what changed.
    EXPECT_EQ(logLines().mid(linesBefore),
              QStringList({QString::fromUtf16(u"keys that do not work after a keyboard change: "
                                              u"\u2303\u2325S (another program holds it), \u2303\u2325Z (no key makes it)"),
                           QString::fromUtf16(u"keys that do not work after a keyboard change: "
                                              u"\u2303\u2325S (no key makes it)"),
                           QString::fromUtf16(u"keys that work again after a keyboard change: \u2303\u2325Z")}));

    // A new registration starts afresh.
    m_keys.registerKeys(true);
    // S and Z were only reported as changed and never marked with setTaken(), so the grabber
    // grants them again. G is still marked and fails again.
    EXPECT_EQ(m_keys.failedIds(), QSet<int>{206});
}

TEST(HotKeysText, ShowsEachKeyWithTheModifierSetGiven)
{
    // The text comes from the identifier and the modifier set alone, with no registration needed:
    // 200 with this set gives ⌃⌥Super←. Identifiers outside the tables, such as 0 and 103, give an
    // empty string.
    const QList<QPair<int, QString>> cases = {
        {1, QStringLiteral("⌃⌥Super1")},
        {9, QStringLiteral("⌃⌥Super9")},
        {100, QStringLiteral("⌃⌥SuperS")},
        {101, QStringLiteral("⌃⌥SuperZ")},
        {102, QStringLiteral("⌃⌥SuperM")},
        {200, QStringLiteral("⌃⌥Super←")},
        {206, QStringLiteral("⌃⌥SuperG")},
        {0, QString()},
        {103, QString()},
    };
    for (const auto& [identifier, text] : cases)
        EXPECT_EQ(HotKeys::keys(identifier, ShortcutModifier::ctrlOptCmd), text) << identifier;
}

TEST_F(HotKeysTest, RegisteringAgainReplacesTheRegistrationsAndInstallsTheHandlerOnce)
{
    const HotKeyGrabber::Modifiers ctrlAlt = HotKeyGrabber::control | HotKeyGrabber::alt;
    // Z is taken under Control and Alt only, so the first registration has one failure and the
    // second, with Shift added, has none.
    m_grabber.setTaken(Key::letter('z'), ctrlAlt);
    m_keys.registerKeys(true);
    ASSERT_EQ(m_keys.failures().size(), 1);

    // The user picks another modifier set (under which Z is free) and turns snapping off.
    ShortcutModifier::setCurrent(ShortcutModifier::ctrlOptShift, m_preferences);
    m_keys.registerKeys(false);

    QList<int> registered;
    // Old entries that were not released would still be listed here: 18 from the first call
    // besides the 12 from the second.
    for (const SimHotKeyGrabber::Entry& entry : m_grabber.registrations()) {
        registered.append(entry.identifier);
        EXPECT_EQ(entry.modifiers, ctrlAlt | HotKeyGrabber::shift);
    }
    EXPECT_EQ(registered, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101, 102}));
    EXPECT_EQ(m_keys.refs().size(), 12);
    EXPECT_TRUE(m_keys.failures().isEmpty()); // the failures describe the last registration only
    EXPECT_TRUE(m_keys.failedIds().isEmpty());
    EXPECT_FALSE(m_keys.keysTaken());

    // The second registration reuses the handler, so the log also has a single line for it.
    EXPECT_EQ(m_grabber.installCount(), 1);
    const QStringList lines = logLines();
    EXPECT_EQ(lines.count(QStringLiteral("event handler installed: status 0")), 1);
    ASSERT_EQ(lines.size(), 4); // the handler, the key that did not work, two registrations
    EXPECT_EQ(lines[3], QString::fromUtf16(u"registered 12 hotkeys with \u2303\u2325\u21E7, snap=false, failed ids: []"));
}

TEST_F(HotKeysTest, AHandlerThatCouldNotBeInstalledIsTriedAgainAtTheNextRegistration)
{
    QList<int> pressed;
    m_keys.onPress = [&](int identifier) { pressed.append(identifier); };

    // This status is 257, as the log line checked below shows.
    m_grabber.setInstallStatus(HotKeyGrabber::noDisplay);
    m_keys.registerKeys(false);
    m_grabber.simulatePress(3); // the grabber has no handler to give it to
    QCoreApplication::processEvents();
    EXPECT_TRUE(pressed.isEmpty());

    m_grabber.setInstallStatus(HotKeyGrabber::ok);
    m_keys.registerKeys(false);
    m_keys.registerKeys(false);
    m_grabber.simulatePress(3);
    QCoreApplication::processEvents();
    // One entry only: the press made without a handler was dropped and not kept for later, and the
    // repeated registration does not deliver a press twice.
    EXPECT_EQ(pressed, QList<int>({3}));

    // One failed attempt and one that worked; the third registration finds the handler in place
    // and does not install it again.
    EXPECT_EQ(m_grabber.installCount(), 2);
    const QStringList lines = logLines();
    EXPECT_EQ(lines.count(QStringLiteral("event handler installed: status 257")), 1);
    EXPECT_EQ(lines.count(QStringLiteral("event handler installed: status 0")), 1);
}

TEST_F(HotKeysTest, APressIsLoggedAtOnceAndForwardedInALaterTurnOfTheMainLoop)
{
    QList<int> pressed;
    m_keys.onPress = [&](int identifier) { pressed.append(identifier); };
    m_keys.registerKeys(true);

    m_grabber.simulatePress(5);
    m_grabber.simulatePress(203);
    // An identifier that cannot be told goes the same way as 0.
    m_grabber.simulatePress(0);
    EXPECT_TRUE(pressed.isEmpty()); // never from inside the press's own handling
    // Skips the handler's line and the registration summary. There are just two because no key
    // failed.
    EXPECT_EQ(logLines().mid(2), QStringList({QStringLiteral("pressed id 5"), QStringLiteral("pressed id 203"),
                                              QStringLiteral("pressed id 0")}));

    QCoreApplication::processEvents();
    // The order of the presses is kept, and 0 is passed on like any other identifier.
    EXPECT_EQ(pressed, QList<int>({5, 203, 0}));
}

TEST_F(HotKeysTest, APressWithoutACallbackIsOnlyLogged)
{
    // onPress is never set in this test, so forwarding has to cope with an empty callback.
    m_keys.registerKeys(false);
    m_grabber.simulatePress(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(logLines().last(), QStringLiteral("pressed id 1"));
}

} // namespace
