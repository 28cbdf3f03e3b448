/*
 * Checks how a user-visible text is looked up, given the shortcut glyphs in force and filled with
 * values. The English text is itself the key, and it is shown when no table has a usable
 * translation. Translations come either from the program's Indonesian table, through Translations,
 * or from a small map installed by TableTranslator. Both act on the whole application object, so
 * they live in a scope and their lifetime decides which lookups they answer. The application
 * object has to exist before a translator is installed.
 */
#include "core/Localized.h"
#include "core/ShortcutModifier.h"
#include "shell/Translations.h"

#include "platform/Preferences.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QTranslator>

#include "support/TestApplication.h"

#include <gtest/gtest.h>

namespace {

// A string table given as a map, installed while the object lives; stands in for a
// translation whose placeholders are wrong.
class TableTranslator final : public QTranslator {
public:
    // Installing needs an application object, so that is ensured first. Qt asks the translator
    // installed last before earlier ones.
    explicit TableTranslator(QHash<QString, QString> entries)
        : m_entries(std::move(entries))
    {
        ensureApplication();
        QCoreApplication::installTranslator(this);
    }
    // Takes the table out again, so that it cannot answer lookups in later tests.
    ~TableTranslator() override { QCoreApplication::removeTranslator(this); }

    // A null string means "not found" and makes Qt go on to the next translator and finally to the
    // source text. That is what both the foreign context and a key missing from the map return.
    // The count is ignored, so a text has one form here for all numbers.
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        if (QLatin1String(context) != QLatin1String("Quorvant"))
            return {};
        return m_entries.value(QString::fromUtf8(sourceText));
    }
    // Nothing is loaded into the base class, so its own answer would be that the translator is
    // empty.
    bool isEmpty() const override { return false; }

private:
    // From the English text to its translation.
    QHash<QString, QString> m_entries;
};

// With this set "⌃⌥" is shown as written, so tests about placeholders and translations see no
// glyph changes.
const ShortcutModifier ctrlOpt = ShortcutModifier::ctrlOpt;

} // namespace

// "⌃⌥" in a text stands for whichever set is in force and is replaced as a pair. In "⌃⌥⌃⌥Z" both
// pairs gain a "⇧", and the "⌃⌥" inside a replacement is not matched again.
TEST(Localized, RewritesTheGenericGlyphsToTheModifierSetInForce)
{
    ensureApplication();
    const QString key = QStringLiteral("No mode on ⌃⌥%d");
    EXPECT_EQ(localizedWith(key, {3}, ShortcutModifier::ctrlOpt), QStringLiteral("No mode on ⌃⌥3"));
    EXPECT_EQ(localizedWith(key, {3}, ShortcutModifier::ctrlOptCmd), QStringLiteral("No mode on ⌃⌥Super3"));
    EXPECT_EQ(localizedWith(key, {3}, ShortcutModifier::ctrlOptShift), QStringLiteral("No mode on ⌃⌥⇧3"));
    // Every occurrence, without rewriting what was just put in.
    EXPECT_EQ(localizedWith(QStringLiteral("⌃⌥S or ⌃⌥⌃⌥Z"), {}, ShortcutModifier::ctrlOptShift),
              QStringLiteral("⌃⌥⇧S or ⌃⌥⇧⌃⌥⇧Z"));
}

// The set is read from the preferences at the time of the call, so a changed setting shows in the
// next text. Writing the key and the names as plain strings also pins how they are stored.
TEST(Localized, FollowsTheStoredPreference)
{
    ensureApplication();
    QTemporaryDir dir;
    Preferences preferences(dir.filePath(QStringLiteral("preferences.json")));
    const QString key = QStringLiteral("No mode on ⌃⌥%d");

    preferences.setText(QStringLiteral("shortcutModifier"), QStringLiteral("ctrlOptShift"));
    EXPECT_EQ(localizedWith(key, {3}, ShortcutModifier::current(preferences)), QStringLiteral("No mode on ⌃⌥⇧3"));
    preferences.setText(QStringLiteral("shortcutModifier"), QStringLiteral("ctrlOpt"));
    EXPECT_EQ(localizedWith(key, {3}, ShortcutModifier::current(preferences)), QStringLiteral("No mode on ⌃⌥3"));
}

// The order of steps matters: glyphs are rewritten in the text before values go in. For "%@ is on
// ⌃⌥%d" with "⌃⌥" and 2, the text's own pair becomes "⌃⌥Super" while the value keeps its two
// glyphs. Done the other way round, names typed by the user would be altered.
TEST(Localized, RewritesTheTextsOwnGlyphsAndNeverAValues)
{
    struct Case {
        QString key;
        QList<TextValue> values;
        QString expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("Delete “%@”?"), {QStringLiteral("Imported ⌃⌥ one")}, QStringLiteral("Delete “Imported ⌃⌥ one”?")},
        {QStringLiteral("Switched to %@"), {QStringLiteral("Focus ⌃⌥1")}, QStringLiteral("Switched to Focus ⌃⌥1")},
        {QStringLiteral("%@ is on ⌃⌥%d"), {QStringLiteral("⌃⌥"), 2}, QStringLiteral("⌃⌥ is on ⌃⌥Super2")},
        // A value that already shows the set in force is not rewritten a second time.
        {QStringLiteral("Press %@"), {QStringLiteral("⌃⌥SuperS")}, QStringLiteral("Press ⌃⌥SuperS")},
        // Glyphs that only meet across a value are not the text's own.
        {QStringLiteral("⌃%@"), {QStringLiteral("⌥")}, QStringLiteral("⌃⌥")},
        // A translation and the English text it falls back to are rewritten alike.
        {QStringLiteral("Renamed ⌃⌥ %@"), {QStringLiteral("⌃⌥")}, QStringLiteral("Diganti ⌃⌥Super ⌃⌥")},
        {QStringLiteral("Moved ⌃⌥ %@"), {QStringLiteral("⌃⌥")}, QStringLiteral("Moved ⌃⌥Super ⌃⌥")},
    };
    // The first entry is usable. The second asks for a number where the key has a text, so it is
    // refused, and its case expects the English wording with rewritten glyphs.
    const TableTranslator translator({{QStringLiteral("Renamed ⌃⌥ %@"), QStringLiteral("Diganti ⌃⌥ %@")},
                                      {QStringLiteral("Moved ⌃⌥ %@"), QStringLiteral("Dipindah ⌃⌥ %d")}});
    for (const Case& c : cases)
        EXPECT_EQ(localizedWith(c.key, c.values, ShortcutModifier::ctrlOptCmd), c.expected) << c.key.toStdString();
}

// localizedCount() replaces %n by the number. The English part runs with no table of this test
// installed, so the key itself must serve as the text.
TEST(Localized, ACountTakesThePluralFormOfItsTable)
{
    ensureApplication();
    const QString key = QStringLiteral("Automatic switching is off for %n of them. Find them in Settings → Modes.");
    EXPECT_EQ(localizedCount(key, 1), QStringLiteral("Automatic switching is off for 1 of them. Find them in Settings → Modes."));
    EXPECT_EQ(localizedCount(key, 12), QStringLiteral("Automatic switching is off for 12 of them. Find them in Settings → Modes."));
    const Translations translations(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    // Asserted because a table that failed to load would otherwise show up merely as English text
    // below.
    ASSERT_TRUE(translations.isInstalled());
    for (const int count : {1, 3})
        EXPECT_EQ(localizedCount(key, count),
                  QStringLiteral("Peralihan otomatis dimatikan untuk %1 di antaranya. Temukan di Pengaturan → Mode.").arg(count));
}

// Texts whose first value counts something read in the singular for one, in English; the
// Indonesian table has one form for every number.
TEST(Localized, ATextCountingWithItsFirstValueTakesThePluralFormForIt)
{
    ensureApplication();
    // The first value alone selects the form. With 1 and 2 the result is "1 app arranged · 2
    // hidden"; with 3 and 1 it is "3 apps arranged · 1 hidden". In English 0 takes the plural, and
    // "Mode %d" has nothing to inflect.
    const struct {
        const char* key;
        QList<TextValue> values;
        const char* english;
        const char* indonesian;
    } cases[] = {
        {"%d apps", {qint64(1)}, "1 app", "1 aplikasi"},
        {"%d apps", {qint64(0)}, "0 apps", "0 aplikasi"},
        {"%d apps", {qint64(2)}, "2 apps", "2 aplikasi"},
        {"%d apps arranged", {qint64(1)}, "1 app arranged", "1 aplikasi ditata"},
        {"%d apps arranged · %d hidden", {qint64(1), qint64(2)}, "1 app arranged · 2 hidden", "1 aplikasi ditata · 2 disembunyikan"},
        {"%d apps arranged · %d hidden", {qint64(3), qint64(1)}, "3 apps arranged · 1 hidden", "3 aplikasi ditata · 1 disembunyikan"},
        {"%d displays (%@)", {qint64(1), QStringLiteral("1920×1080")}, "1 display (1920×1080)", "1 layar (1920×1080)"},
        {"%d modes imported", {qint64(1)}, "1 mode imported", "1 mode diimpor"},
        {"%d modes exported", {qint64(1)}, "1 mode exported", "1 mode diekspor"},
        {"%d modes exported", {qint64(4)}, "4 modes exported", "4 mode diekspor"},
        {"Mode %d", {qint64(1)}, "Mode 1", "Mode 1"},
    };
    // The English singular may not depend on an installed translation: for this English locale
    // isInstalled() is false, as OtherLanguagesKeepTheEnglishText checks, and "1 app" is expected
    // all the same.
    for (const bool indonesian : {false, true}) {
        // Made anew in each round, so the table of one language is gone before the next begins.
        const Translations translations(indonesian ? QLocale(QLocale::Indonesian, QLocale::Indonesia)
                                                   : QLocale(QLocale::English, QLocale::UnitedStates));
        for (const auto& c : cases) {
            // One assertion serves both languages, so a failure needs the key and the language to
            // be identified.
            SCOPED_TRACE(std::string(c.key) + (indonesian ? ", Indonesian" : ", English"));
            EXPECT_EQ(localizedWith(QString::fromUtf8(c.key), c.values),
                      QString::fromUtf8(indonesian ? c.indonesian : c.english));
        }
    }
}

// An empty value list skips formatting altogether, so "50%%" keeps both signs. With a value
// present, "%%" turns into one sign, as in "Gap %d%%" with 8, which gives "Gap 8%".
TEST(Localized, WithoutValuesTheTextIsNotFormatted)
{
    ensureApplication();
    for (const QString& text : {QStringLiteral("100% sure"), QStringLiteral("%d%% and %@"), QStringLiteral("50%%"),
                                QStringLiteral("%")}) {
        EXPECT_EQ(localizedWith(text, {}, ctrlOpt), text);
    }
}

// Formatting is strict about what counts as a placeholder and lenient about failures: whatever
// cannot be filled stays visible in the text, so a mismatch neither fails nor drops words.
TEST(Localized, FillsPlaceholders)
{
    ensureApplication();
    struct Case {
        QString key;
        QList<TextValue> values;
        QString expected;
    };
    // Unnumbered placeholders take the values in order, and "%2$@" picks the second, counting from
    // 1. Unsupported ones such as "%s" or "%5d" use up no value: in that case "a" still reaches
    // the "%@" at the end. Inserted text is not scanned again, so a mode name containing "%d"
    // comes out unchanged.
    const QList<Case> cases = {
        {QStringLiteral("%d windows on %@"), {4, QStringLiteral("Work")}, QStringLiteral("4 windows on Work")},
        {QStringLiteral("%ld and %lld"), {qint64(-5), qint64(9000000000)}, QStringLiteral("-5 and 9000000000")},
        // Plain digits, no group separators.
        {QStringLiteral("%d seconds"), {1234567}, QStringLiteral("1234567 seconds")},
        {QStringLiteral("Gap %d%%"), {8}, QStringLiteral("Gap 8%")},
        {QStringLiteral("%2$@ before %1$d"), {7, QStringLiteral("seven")}, QStringLiteral("seven before 7")},
        {QStringLiteral("%1$d, again %1$d"), {2}, QStringLiteral("2, again 2")},
        // A number shown as a text.
        {QStringLiteral("Value %@"), {42}, QStringLiteral("Value 42")},
        // Values are put in as they are, "%" included.
        {QStringLiteral("Mode %@"), {QStringLiteral("100% %d %@")}, QStringLiteral("Mode 100% %d %@")},
        // What is not a placeholder stays as written.
        {QStringLiteral("50% off %@"), {QStringLiteral("now")}, QStringLiteral("50% off now")},
        {QStringLiteral("%s, %5d and %x for %@"), {QStringLiteral("a")}, QStringLiteral("%s, %5d and %x for a")},
        {QStringLiteral("%@ %"), {QStringLiteral("a")}, QStringLiteral("a %")},
        // A missing value or one the placeholder cannot show leaves the placeholder visible.
        {QStringLiteral("%d of %d"), {1}, QStringLiteral("1 of %d")},
        {QStringLiteral("Count %d"), {QStringLiteral("many")}, QStringLiteral("Count %d")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(localizedWith(c.key, c.values, ctrlOpt), c.expected) << c.key.toStdString();
}

// A translation is compared with its key by the values it takes, by position and kind, before it
// is used. A mistake in a table then costs the translation of one text instead of showing a wrong
// or missing value.
TEST(Localized, UsesATranslationOnlyWhenItTakesTheSameValues)
{
    struct Case {
        QString key;
        QString translation;
        QList<TextValue> values;
        QString expected;
    };
    // "%2$@: %1$d" still takes a number first and a text second, so it passes; "%2$d dari %1$@"
    // swaps the kinds and does not. Also refused are a dropped or an added value, an unsupported
    // placeholder, a mix of numbered and unnumbered ones, and one value used as two kinds.
    const QList<Case> cases = {
        // Accepted: same values, maybe reordered or spelled with a length modifier.
        {QStringLiteral("%d of %@"), QStringLiteral("%2$@: %1$d"), {3, QStringLiteral("x")}, QStringLiteral("x: 3")},
        {QStringLiteral("%d left"), QStringLiteral("tersisa %ld"), {5}, QStringLiteral("tersisa 5")},
        {QStringLiteral("Gap %d%%"), QStringLiteral("Jarak %d %%"), {8}, QStringLiteral("Jarak 8 %")},
        // Refused: the English text is shown.
        {QStringLiteral("Moved %d of %d"), QStringLiteral("Dipindah %d"), {2, 3}, QStringLiteral("Moved 2 of 3")},
        {QStringLiteral("Opened %@"), QStringLiteral("Dibuka %d"), {QStringLiteral("x")}, QStringLiteral("Opened x")},
        {QStringLiteral("%d from %@"), QStringLiteral("%2$d dari %1$@"), {3, QStringLiteral("x")}, QStringLiteral("3 from x")},
        {QStringLiteral("Copied %@"), QStringLiteral("Disalin %s"), {QStringLiteral("x")}, QStringLiteral("Copied x")},
        {QStringLiteral("Pasted %@"), QStringLiteral("Ditempel %@ %@"), {QStringLiteral("x")}, QStringLiteral("Pasted x")},
        {QStringLiteral("%d and %d"), QStringLiteral("%1$d dan %d"), {1, 2}, QStringLiteral("1 and 2")},
        {QStringLiteral("Saved %@"), QStringLiteral("Disimpan %1$@ %1$d"), {QStringLiteral("x")}, QStringLiteral("Saved x")},
    };
    QHash<QString, QString> table;
    for (const Case& c : cases) {
        // A second insert under the same key would replace the first translation, and the earlier
        // case would then be tested against the wrong one.
        ASSERT_FALSE(table.contains(c.key)) << "one translation per key";
        table.insert(c.key, c.translation);
    }
    const TableTranslator translator(table);

    for (const Case& c : cases)
        EXPECT_EQ(localizedWith(c.key, c.values, ctrlOpt), c.expected) << c.translation.toStdString();
}

// The comparison of placeholders applies just when values are given. Here the translation has a
// "%d" that its key lacks, yet it is shown, unformatted, with its "%" signs intact.
TEST(Localized, ATranslationWithoutValuesIsShownAsItIs)
{
    const TableTranslator translator({{QStringLiteral("Saved"), QStringLiteral("Disimpan 100% %d")}});
    EXPECT_EQ(localizedWith(QStringLiteral("Saved"), {}, ctrlOpt), QStringLiteral("Disimpan 100% %d"));
}

// Glyphs are rewritten in the translated text as well, and the value follows them: 4 with
// ctrlOptShift ends in "⌃⌥⇧4".
TEST(Localized, UsesTheIndonesianTableWhileItIsInstalled)
{
    ensureApplication();
    const QString key = QStringLiteral("No mode on ⌃⌥%d");
    {
        // The inner scope ends the table's life, so the lookup after it can show that English
        // returns.
        const Translations translations(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        ASSERT_TRUE(translations.isInstalled());
        EXPECT_EQ(localizedWith(key, {4}, ShortcutModifier::ctrlOptShift), QStringLiteral("Tidak ada mode di ⌃⌥⇧4"));
        EXPECT_EQ(localizedWith(QStringLiteral("Every day"), {}, ctrlOpt), QStringLiteral("Setiap hari"));
        // A key the table does not have shows the English text.
        EXPECT_EQ(localizedWith(QStringLiteral("Not in any table %d"), {1}, ctrlOpt),
                  QStringLiteral("Not in any table 1"));
    }
    EXPECT_EQ(localizedWith(key, {4}, ctrlOpt), QStringLiteral("No mode on ⌃⌥4"));
}

TEST(Localized, OtherLanguagesKeepTheEnglishText)
{
    ensureApplication();
    // Covers the source language, a language without a table and the C locale.
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale::c()}) {
        const Translations translations(locale);
        EXPECT_FALSE(translations.isInstalled()) << locale.name().toStdString();
        // The Indonesian table does translate this key, so the unchanged text also shows that it
        // is not used as a substitute for other languages.
        EXPECT_EQ(localizedWith(QStringLiteral("Every day"), {}, ctrlOpt), QStringLiteral("Every day"));
    }
}
