/*
 * Runs the log against a real file in a temporary folder and compares the bytes that end up there.
 * The fixture holds a clock that stands still, so the time stamp of a line is known beforehand.
 * The tests cover the line format, the size limit, a folder that cannot be created, and two
 * threads writing at once. Reading and preparing the file goes past the log, through the fixture's
 * own helpers.
 */
#include "core/DiagnosticLog.h"

#include "platform/sim/FakeClock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Must match the start time of m_clock, in the format the log writes.
const QString stamp = QStringLiteral("2026-03-02 08:15:42 +0000");

class DiagnosticLogTest : public ::testing::Test {
protected:
    // Lies inside the temporary folder but is not created here, so the log has to make it.
    QString folder() const { return m_dir.filePath(QStringLiteral("Quorvant")); }
    QString file() const { return folder() + QStringLiteral("/hotkeys.log"); }

    // A missing file and an empty one both give an empty array.
    QByteArray contents() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // WriteOnly truncates, so earlier contents are replaced. A failed ASSERT leaves just this
    // helper, not the calling test.
    void writeFile(const QByteArray& data) const
    {
        QDir().mkpath(folder());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(data), data.size());
    }

    QTemporaryDir m_dir;
    FakeClock m_clock{QDateTime(QDate(2026, 3, 2), QTime(8, 15, 42), Qt::UTC)};
    // Declared last because its initializer uses m_dir through folder() and takes m_clock.
    DiagnosticLog m_log{folder(), m_clock};
};

} // namespace

TEST_F(DiagnosticLogTest, CreatesTheFolderAndWritesOneLine)
{
    ASSERT_FALSE(QDir(folder()).exists());
    m_log.append(QStringLiteral("Registered 9 keys"));
    EXPECT_EQ(contents(), (stamp + QStringLiteral(" Registered 9 keys\n")).toUtf8());
}

TEST_F(DiagnosticLogTest, DatesAreWrittenInUtc)
{
    // 15:15:42 at UTC+7 is 08:15:42 UTC.
    m_clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(15, 15, 42), Qt::OffsetFromUTC, 7 * 3600));
    m_log.append(QStringLiteral("a"));
    m_clock.setNow(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC));
    m_log.append(QStringLiteral("b"));
    EXPECT_EQ(contents(), (stamp + QStringLiteral(" a\n2026-12-31 23:59:59 +0000 b\n")).toUtf8());
}

TEST_F(DiagnosticLogTest, MessagesAreWrittenAsTheyAre)
{
    // An empty message still gives a stamped line, with the space after the stamp.
    m_log.append(QString());
    // A line break inside a message is not escaped, so "second" starts a line without a stamp.
    m_log.append(QStringLiteral("⌃⌥1 → 100% \"Fokus\"\nsecond"));
    EXPECT_EQ(contents(),
              (stamp + QStringLiteral(" \n") + stamp + QStringLiteral(" ⌃⌥1 → 100% \"Fokus\"\nsecond\n")).toUtf8());
}

TEST_F(DiagnosticLogTest, AFileOverTheLimitStartsAfresh)
{
    const QByteArray line = (stamp + QStringLiteral(" next\n")).toUtf8();

    // The size is checked before writing, and a file exactly at the limit is not over it. The 31
    // bytes of this line are therefore still appended, which puts the file over for the next call.
    const QByteArray atLimit(DiagnosticLog::sizeLimit, 'x');
    writeFile(atLimit);
    m_log.append(QStringLiteral("next"));
    EXPECT_EQ(contents(), atLimit + line);

    // Now one line over the limit: deleted before the write.
    m_log.append(QStringLiteral("next"));
    EXPECT_EQ(contents(), line);

    writeFile(QByteArray(DiagnosticLog::sizeLimit + 1, 'x'));
    m_log.append(QStringLiteral("next"));
    EXPECT_EQ(contents(), line);
}

TEST_F(DiagnosticLogTest, AFolderThatCannotBeMadeIsIgnored)
{
    {
        // A plain file takes the folder's name. The scope closes it, and so flushes it, before the
        // log tries.
        QFile blocker(folder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("in the way");
    }
    m_log.append(QStringLiteral("lost"));

    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), QByteArray("in the way"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Quorvant")});
}

TEST_F(DiagnosticLogTest, ConcurrentLinesStayWholeAndInOrder)
{
    // Enough lines that the file passes the limit and is deleted several times meanwhile.
    constexpr int linesPerThread = 3000;
    const QString padding(40, QLatin1Char('.'));
    auto writer = [&](int thread) {
        for (int i = 0; i < linesPerThread; ++i)
            m_log.append(QStringLiteral("thread %1 line %2 %3").arg(thread).arg(i).arg(padding));
    };
    // Both threads share m_log without a lock here, so append() itself has to keep lines apart.
    std::thread first(writer, 1);
    std::thread second(writer, 2);
    first.join();
    second.join();

    const QString text = QString::fromUtf8(contents());
    ASSERT_TRUE(text.endsWith(QLatin1Char('\n')));
    // A file at the limit may still grow by one line. The longest here is 86 bytes, hence the
    // margin of 100.
    EXPECT_LE(text.toUtf8().size(), DiagnosticLog::sizeLimit + 100);
    // Escaping matters: the stamp contains "+" and the padding is made of dots.
    const QRegularExpression pattern(QStringLiteral("^%1 thread ([12]) line (\\d+) %2$")
                                         .arg(QRegularExpression::escape(stamp), QRegularExpression::escape(padding)));
    int last[3] = {-1, -1, -1};
    // Without dropping the final line break, split() would add an empty last line that fails the
    // pattern.
    const QStringList lines = text.chopped(1).split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 100);
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = pattern.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        const int thread = match.captured(1).toInt();
        const int number = match.captured(2).toInt();
        // A thread's first surviving line can have any number, so the check asks for rising
        // numbers and not for a start at 0.
        EXPECT_GT(number, last[thread]);
        last[thread] = number;
    }
    // The file was deleted on the way, so the last line of at least one thread is its last.
    EXPECT_TRUE(last[1] == linesPerThread - 1 || last[2] == linesPerThread - 1);
}
