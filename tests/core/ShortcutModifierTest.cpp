/*
 * Checks the three modifier sets a shortcut can use: their stored raw values, their signs and
 * words, and how the current choice is read from and written to a Preferences file. The plain
 * tests need no storage; the fixture's tests go through a preferences.json in a temporary folder.
 * Reading is exact: a stored value that is not letter for letter one of the raw values gives
 * ctrlOpt. The last test also fixes how a row of signs is cut into single keys.
 */
#include "core/ShortcutModifier.h"

#include "platform/Preferences.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

// Spelled out here, so that storing the choice under another key, which would lose the saved ones,
// fails WritingStoresTheRawValue.
const QString key = QStringLiteral("shortcutModifier");

class ShortcutModifierTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("preferences.json")); }

    // Goes with its contents when the fixture does. GoogleTest builds a new fixture for each test,
    // so no stored choice passes from one test to the next.
    QTemporaryDir m_dir;
};

} // namespace

TEST(ShortcutModifier, CasesRawValuesAndGlyphs)
{
    const QList<ShortcutModifier> all = ShortcutModifier::all();
    // An ASSERT, because the at() calls below need all three entries.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all.at(0), ShortcutModifier::ctrlOpt);
    EXPECT_EQ(all.at(1), ShortcutModifier::ctrlOptCmd);
    EXPECT_EQ(all.at(2), ShortcutModifier::ctrlOptShift);

    EXPECT_EQ(all.at(0).rawValue(), QStringLiteral("ctrlOpt"));
    EXPECT_EQ(all.at(1).rawValue(), QStringLiteral("ctrlOptCmd"));
    EXPECT_EQ(all.at(2).rawValue(), QStringLiteral("ctrlOptShift"));

    EXPECT_EQ(all.at(0).glyphs(), QString::fromUtf16(u"\u2303\u2325"));
    EXPECT_EQ(all.at(1).glyphs(), QString::fromUtf16(u"\u2303\u2325Super"));
    EXPECT_EQ(all.at(2).glyphs(), QString::fromUtf16(u"\u2303\u2325\u21E7"));

    for (const ShortcutModifier modifier : all)
        EXPECT_EQ(ShortcutModifier::fromRawValue(modifier.rawValue()), modifier);
}

TEST_F(ShortcutModifierTest, AnythingButAnExactRawValueReadsAsTheDefault)
{
    struct Case {
        const char* name;
        std::function<void(Preferences&)> store;
        ShortcutModifier expected;
    };
    // The near misses are built from the sets that are not the default, so a laxer reader shows:
    // ignoring case would turn "ctrloptcmd" into ctrlOptCmd, and trimming would do so for "
    // ctrlOptCmd". The last two cases fail a reader that gives the default for everything.
    const QList<Case> cases = {
        {"missing", [](Preferences&) {}, ShortcutModifier::ctrlOpt},
        {"empty", [](Preferences& p) { p.setText(key, QString()); }, ShortcutModifier::ctrlOpt},
        {"number", [](Preferences& p) { p.setNumber(key, 1); }, ShortcutModifier::ctrlOpt},
        {"bool", [](Preferences& p) { p.setBool(key, true); }, ShortcutModifier::ctrlOpt},
        {"other case", [](Preferences& p) { p.setText(key, QStringLiteral("ctrloptcmd")); }, ShortcutModifier::ctrlOpt},
        {"upper case", [](Preferences& p) { p.setText(key, QStringLiteral("CTRLOPTSHIFT")); }, ShortcutModifier::ctrlOpt},
        {"blank around", [](Preferences& p) { p.setText(key, QStringLiteral(" ctrlOptCmd")); }, ShortcutModifier::ctrlOpt},
        {"glyphs", [](Preferences& p) { p.setText(key, QStringLiteral("⌃⌥Super")); }, ShortcutModifier::ctrlOpt},
        {"ctrlOptCmd", [](Preferences& p) { p.setText(key, QStringLiteral("ctrlOptCmd")); }, ShortcutModifier::ctrlOptCmd},
        {"ctrlOptShift", [](Preferences& p) { p.setText(key, QStringLiteral("ctrlOptShift")); }, ShortcutModifier::ctrlOptShift},
    };
    for (const Case& c : cases) {
        // The cases share one path. The file has to go before Preferences opens it, or a case
        // could start with the value the previous one stored.
        QFile::remove(path());
        Preferences preferences(path());
        c.store(preferences);
        EXPECT_EQ(ShortcutModifier::current(preferences), c.expected) << c.name;
    }
}

TEST_F(ShortcutModifierTest, WritingStoresTheRawValue)
{
    {
        // This object ends with its block, before the same file is opened again, so the last check
        // can't be met from its memory.
        Preferences preferences(path());
        ShortcutModifier::setCurrent(ShortcutModifier::ctrlOptShift, preferences);
        EXPECT_EQ(preferences.text(key), QStringLiteral("ctrlOptShift"));
        EXPECT_EQ(ShortcutModifier::current(preferences), ShortcutModifier::ctrlOptShift);
    }
    // It is read from the stored preferences, not kept anywhere else.
    const Preferences reloaded(path());
    EXPECT_EQ(ShortcutModifier::current(reloaded), ShortcutModifier::ctrlOptShift);
}

// Super is written as PC keyboards name it, never as ⌘, and is one key among the signs; the
// picker names each set in words. The stored values stay as they were.
TEST(ShortcutModifier, SuperIsWrittenAsItsNameAndEachSetHasItsWords)
{
    const QList<std::tuple<ShortcutModifier, QString, QString, QString>> sets{
        {ShortcutModifier::ctrlOpt, QStringLiteral("ctrlOpt"), QStringLiteral("⌃⌥"), QStringLiteral("Ctrl+Alt")},
        {ShortcutModifier::ctrlOptCmd, QStringLiteral("ctrlOptCmd"), QStringLiteral("⌃⌥Super"),
         QStringLiteral("Ctrl+Alt+Super")},
        {ShortcutModifier::ctrlOptShift, QStringLiteral("ctrlOptShift"), QStringLiteral("⌃⌥⇧"),
         QStringLiteral("Ctrl+Alt+Shift")},
    };
    for (const auto& [modifier, raw, glyphs, words] : sets) {
        EXPECT_EQ(modifier.rawValue(), raw);
        EXPECT_EQ(modifier.glyphs(), glyphs);
        EXPECT_EQ(modifier.words(), words);
        EXPECT_FALSE(modifier.glyphs().contains(QStringLiteral("⌘")));
    }

    // Each row of signs with the keys it must give. "⌃⌥SuperS" gives four, Super being taken whole
    // before the S, while "⌃⌥Supe" falls apart into six. The flag is two code points, or four
    // UTF-16 units, yet one sign, so cutting by QChar would break it.
    const QList<std::pair<QString, QStringList>> signs{
        {QStringLiteral("⌃⌥1"), {QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("1")}},
        {QStringLiteral("⌃⌥SuperS"),
         {QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("Super"), QStringLiteral("S")}},
        {QStringLiteral("⌃⌥⇧←"), {QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("⇧"), QStringLiteral("←")}},
        // The word is a key only among modifier signs.
        {QStringLiteral("Super"),
         {QStringLiteral("S"), QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("e"), QStringLiteral("r")}},
        {QStringLiteral("⌃⌥Supe"),
         {QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("S"), QStringLiteral("u"), QStringLiteral("p"),
          QStringLiteral("e")}},
        {QStringLiteral("⌃🇮🇩"), {QStringLiteral("⌃"), QStringLiteral("🇮🇩")}},
        {QString(), {}},
    };
    for (const auto& [keys, expected] : signs)
        EXPECT_EQ(ShortcutModifier::signs(keys), expected) << keys.toStdString();
}
