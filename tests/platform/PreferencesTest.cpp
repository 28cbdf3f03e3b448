/*
 * Checks a typed key and value store kept in a JSON file. Values are set through one Preferences
 * object and read back through a second one on the same path, which stands for a restart of the
 * program. Other tests write the file by hand to show how broken content is treated: it is copied
 * aside under a name taken from the clock, and the store starts empty. Where the file cannot be
 * written, the values still live in memory and failures reach the event callback.
 */
#include "platform/Preferences.h"

#include "platform/sim/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("Quorvant/preferences.json")); }
    // The name holds the clock's present second, so it matches the copy a store made only while
    // the clock has not been advanced since. The store must be given this same clock.
    QString copyPath() const
    {
        return m_dir.filePath(
            QStringLiteral("Quorvant/preferences-unreadable-%1.json").arg(clock.now().toSecsSinceEpoch()));
    }

    // Gives an empty array both for an empty file and for one that cannot be opened, so a test
    // that must tell them apart also asks whether the file exists.
    static QByteArray readFile(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A failed assertion here leaves this helper and not the test that called it. The file is
    // closed, and so flushed, when the function returns, before a store opens it.
    void writeFile(const QByteArray& data) const
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

    QTemporaryDir m_dir;
    FakeClock clock;
};

} // namespace

TEST_F(PreferencesTest, ValuesKeepTheirTypesAcrossARestart)
{
    // The 123 milliseconds are there to be lost if dates were stored in whole seconds.
    const QDateTime shown(QDate(2026, 3, 2), QTime(8, 15, 42, 123), Qt::UTC);
    const QMap<QString, QString> pictures{{QStringLiteral("monitorHDMI-1"), QStringLiteral("/p/sea.png")},
                                          {QStringLiteral("monitor0"), QString()}};
    {
        // The store is gone at the end of this block, so what is read below can come only from the
        // file.
        Preferences preferences(path());
        preferences.setBool(QStringLiteral("showHUD"), false);
        preferences.setNumber(QStringLiteral("layoutGap"), 8);
        preferences.setNumber(QStringLiteral("fraction"), 0.25);
        preferences.setText(QStringLiteral("shortcutModifier"), QStringLiteral("ctrlOptShift"));
        preferences.setText(QStringLiteral("empty"), QString());
        preferences.setDate(QStringLiteral("weeklyReportShown"), shown);
        preferences.setTextMap(QStringLiteral("pictures"), pictures);
    }
    const Preferences reloaded(path());
    EXPECT_EQ(reloaded.boolValue(QStringLiteral("showHUD")), false);
    EXPECT_EQ(reloaded.number(QStringLiteral("layoutGap")), 8.0);
    EXPECT_EQ(reloaded.number(QStringLiteral("fraction")), 0.25);
    EXPECT_EQ(reloaded.text(QStringLiteral("shortcutModifier")), QStringLiteral("ctrlOptShift"));
    // An empty text is still a stored value: a missing one would not compare equal to an empty
    // string.
    EXPECT_EQ(reloaded.text(QStringLiteral("empty")), QString());
    EXPECT_EQ(reloaded.date(QStringLiteral("weeklyReportShown")), shown);
    EXPECT_EQ(reloaded.textMap(QStringLiteral("pictures")), pictures);
    EXPECT_FALSE(reloaded.contains(QStringLiteral("never set")));
}

// Asks for values under types they were not stored as, and expects nothing back rather than a
// conversion: the number 1 is not true, and a boolean is not a number.
TEST_F(PreferencesTest, AValueOfAnotherTypeReadsAsMissing)
{
    Preferences preferences(path());
    preferences.setBool(QStringLiteral("bool"), true);
    preferences.setNumber(QStringLiteral("number"), 1);
    preferences.setText(QStringLiteral("text"), QStringLiteral("2026-03-02T08:15:42Z"));
    preferences.setDate(QStringLiteral("date"), QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
    preferences.setTextMap(QStringLiteral("map"), {{QStringLiteral("a"), QStringLiteral("b")}});
    preferences.setTextMap(QStringLiteral("empty map"), {});

    const Preferences reloaded(path());
    // The same checks run on the store that was written to and on one read from its file, so a
    // type cannot be strict in memory and lax after a restart. The cast gives both pointers one
    // type, which the braced list needs.
    for (const Preferences* p : {static_cast<const Preferences*>(&preferences), &reloaded}) {
        EXPECT_FALSE(p->number(QStringLiteral("bool")));
        EXPECT_FALSE(p->text(QStringLiteral("bool")));
        EXPECT_FALSE(p->boolValue(QStringLiteral("number")));
        EXPECT_FALSE(p->text(QStringLiteral("number")));
        EXPECT_FALSE(p->boolValue(QStringLiteral("text")));
        EXPECT_FALSE(p->date(QStringLiteral("text"))); // a date-like text is still a text
        EXPECT_FALSE(p->text(QStringLiteral("date")));
        EXPECT_FALSE(p->number(QStringLiteral("date")));
        // The value is there, so the misses above come from the type asked for and not from the
        // key.
        EXPECT_TRUE(p->contains(QStringLiteral("date")));
        EXPECT_FALSE(p->textMap(QStringLiteral("text")));
        EXPECT_FALSE(p->text(QStringLiteral("map")));
        EXPECT_FALSE(p->date(QStringLiteral("map")));
        // An empty map reads as an empty map and not as missing, which is what a wrong type gives.
        EXPECT_EQ(p->textMap(QStringLiteral("empty map")), (QMap<QString, QString>{}));
    }
}

TEST_F(PreferencesTest, DatesAreInstantsWhateverTheirZone)
{
    // 15:15:42.5 at UTC+7 and 08:15:42.5 UTC are the same moment.
    const QDateTime local(QDate(2026, 3, 2), QTime(15, 15, 42, 500), Qt::OffsetFromUTC, 7 * 3600);
    {
        Preferences preferences(path());
        preferences.setDate(QStringLiteral("reportOfferedAt"), local);
    }
    const std::optional<QDateTime> read = Preferences(path()).date(QStringLiteral("reportOfferedAt"));
    ASSERT_TRUE(read);
    // Milliseconds since the epoch do not depend on the zone the date came back in, and they keep
    // the half second in the comparison.
    EXPECT_EQ(read->toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
}

TEST_F(PreferencesTest, BrokenOrForeignDatesReadAsMissing)
{
    // A date is stored as an object whose single key is "date" with a text in it. The extraKey
    // entry holds a good date and is still refused because of its second key, so an object that
    // merely resembles a date is not taken for one.
    writeFile(R"({
        "badText": {"date": "yesterday"},
        "extraKey": {"date": "2026-03-02T08:00:00Z", "zone": "UTC"},
        "notText": {"date": 5},
        "good": {"date": "2026-03-02T08:00:00Z"}
    })");
    const Preferences preferences(path());
    EXPECT_FALSE(preferences.date(QStringLiteral("badText")));
    EXPECT_FALSE(preferences.date(QStringLiteral("extraKey")));
    EXPECT_FALSE(preferences.date(QStringLiteral("notText")));
    EXPECT_EQ(preferences.date(QStringLiteral("good")), QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
}

TEST_F(PreferencesTest, AnUnreadableFileGivesAnEmptyStoreThatWritesAfresh)
{
    // Broken in different ways: text that does not parse, valid JSON that is a list and not an
    // object, an object with bytes that are not UTF-8, binary data, and nothing at all.
    const QByteArray cases[] = {
        "{not json",
        "[1, 2]",
        "{\"layoutGap\": 8, \"name\": \"\xff\xfe\"}",
        "\x89PNG\r\n\x1a\n",
        "",
    };
    for (const QByteArray& broken : cases) {
        SCOPED_TRACE(broken.toStdString());
        clock.advance(1s); // a fresh copy name each time
        writeFile(broken);
        Preferences preferences(path(), {}, clock);
        // In the third case the text does hold a layoutGap of 8, so this also shows that no part
        // of a broken file is salvaged.
        EXPECT_FALSE(preferences.contains(QStringLiteral("layoutGap")));
        // An empty file holds nothing to keep.
        EXPECT_EQ(QFile::exists(copyPath()), !broken.isEmpty());
        // For the empty case no copy exists, and readFile then gives the empty array that is
        // expected.
        EXPECT_EQ(readFile(copyPath()), broken);

        preferences.setNumber(QStringLiteral("layoutGap"), 12);
        // A second store reads the 12 from the file, which shows that the broken content was
        // replaced and not just hidden in memory.
        EXPECT_EQ(Preferences(path()).number(QStringLiteral("layoutGap")), 12.0);
        // Checked again after the save, since the copy must outlast the writes that follow it.
        EXPECT_EQ(readFile(copyPath()), broken);
    }
}

// Without a copy the broken file is the only one of the user's settings: it stays as it is.
TEST_F(PreferencesTest, AnUndecodableFileThatCannotBeCopiedAsideIsNeverOverwritten)
{
    // Cut off before the closing brace, as a partly written file would be.
    const QByteArray broken = "{\"showHUD\": false, \"layoutGap\": 1";
    writeFile(broken);
    // A folder already holds the copy's name, so the copy cannot be made.
    ASSERT_TRUE(QDir().mkpath(copyPath()));
    // Declared before the store, so it outlives the callback that appends to it.
    QList<StoredFile::Event::Kind> reported;
    Preferences preferences(
        path(), [&reported](const StoredFile::Event& event) { reported.append(event.kind); }, clock);

    preferences.setNumber(QStringLiteral("layoutGap"), 12);
    // A removal is a change like a set, so it accounts for the second saveFailed in the list
    // below; the copyFailed comes first and is not repeated for later changes.
    preferences.remove(QStringLiteral("showHUD"));

    EXPECT_EQ(preferences.number(QStringLiteral("layoutGap")), 12.0) << "kept in memory";
    EXPECT_EQ(readFile(path()), broken);
    // Each change that cannot reach the file is a failed save.
    EXPECT_EQ(reported, (QList{StoredFile::Event::Kind::copyFailed, StoredFile::Event::Kind::saveFailed,
                               StoredFile::Event::Kind::saveFailed}));
}

TEST_F(PreferencesTest, RemovingIsStoredToo)
{
    {
        Preferences preferences(path());
        preferences.setBool(QStringLiteral("onboarded"), true);
        preferences.setBool(QStringLiteral("snapEnabled"), true);
        preferences.remove(QStringLiteral("onboarded"));
    }
    const Preferences reloaded(path());
    EXPECT_FALSE(reloaded.contains(QStringLiteral("onboarded")));
    // The other key survives, so the removal took out one value and did not clear the file.
    EXPECT_EQ(reloaded.boolValue(QStringLiteral("snapEnabled")), true);
}

TEST_F(PreferencesTest, WritesCreateTheFolderAndLeaveNoTemporaryFiles)
{
    const QString folder = QFileInfo(path()).absolutePath();
    ASSERT_FALSE(QDir(folder).exists());
    Preferences preferences(path());
    for (int i = 0; i < 20; ++i)
        preferences.setNumber(QStringLiteral("count"), i);
    // Hidden entries are listed too, so a leftover temporary file would show up whether or not its
    // name began with a dot.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("preferences.json")});
    // The loop ends at 19, so the last of the twenty saves is the one in the file.
    EXPECT_EQ(Preferences(path()).number(QStringLiteral("count")), 19.0);
}

TEST_F(PreferencesTest, AStoreThatCannotBeWrittenKeepsWorkingInMemory)
{
    // A plain file where the folder should be: nothing can be written below it.
    {
        // Opening for writing creates an empty file with the folder's name, which keeps the store
        // from making the folder.
        QFile blocker(m_dir.filePath(QStringLiteral("Quorvant")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Preferences preferences(path());
    preferences.setText(QStringLiteral("shortcutModifier"), QStringLiteral("ctrlOptCmd"));
    EXPECT_EQ(preferences.text(QStringLiteral("shortcutModifier")), QStringLiteral("ctrlOptCmd"));
    // A second store on the same path does not find the value, which confirms that the first one
    // held it in memory alone.
    EXPECT_FALSE(Preferences(path()).contains(QStringLiteral("shortcutModifier")));
}
