/*
 * Checks the text DiagnosticsFile produces and how write() puts it on disk, using a simulated
 * desktop and a clock set to a fixed time. The fixture builds a new DiagnosticsFile on each call
 * from the shared clock, desktop and program, so a test arranges the desktop first and only then
 * calls write() or lines(). The parameterised test compares lines(), while the others read files
 * back from a temporary folder.
 */
#include "shell/DiagnosticsFile.h"

#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

SimAppSpec app(qint64 pid, const QString& identity)
{
    SimAppSpec spec;
    spec.pid = pid;
    spec.bundleID = identity;
    return spec;
}

const DiagnosticsFile::Program program{QStringLiteral("/home/ana/Applications/Quorvant.app/bin/quorvant"),
                                       QStringLiteral("1.2.3"), 4242};

class DiagnosticsFileTest : public ::testing::Test {
protected:
    // Two levels below the temporary directory, neither of which exists at first, so write() has
    // to make the whole path unless a test has made it.
    QString folder() const { return m_dir.filePath(QStringLiteral("data/Quorvant")); }
    DiagnosticsFile file() { return DiagnosticsFile(folder(), m_clock, m_desktop, program); }

    QByteArray contents() const
    {
        QFile f(folder() + QStringLiteral("/diagnostics.txt"));
        // A missing file and an empty one both give an empty array here, so the tests compare with
        // text that is not empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Returns the handle so that a test can afterwards make this application's window list
    // unreadable.
    AppHandle addFileManager()
    {
        const AppHandle manager = m_desktop.addApp(app(700, QStringLiteral("org.gnome.Nautilus")));
        SimWindowSpec window;
        window.title = QStringLiteral("Home");
        m_desktop.addWindow(manager, window);
        return manager;
    }

    QTemporaryDir m_dir;
    // Declared before m_desktop, whose initialiser uses it. The UTC time is why the expected time
    // line ends in +0000.
    FakeClock m_clock{QDateTime(QDate(2026, 3, 2), QTime(8, 15, 42), Qt::UTC)};
    SimDesktop m_desktop{m_clock};
};

TEST_F(DiagnosticsFileTest, WritesEveryLineEndedByALineFeedIntoANewFolder)
{
    addFileManager();
    // A second application that is not a file manager: the expected text has no line for it.
    m_desktop.addApp(app(800, QStringLiteral("firefox")));
    file().write();
    EXPECT_EQ(contents(), QByteArrayLiteral("time: 2026-03-02 08:15:42 +0000\n"
                                            "program: /home/ana/Applications/Quorvant.app/bin/quorvant\n"
                                            "version: 1.2.3\n"
                                            "pid: 4242\n"
                                            "trusted: true\n"
                                            "read file manager windows (org.gnome.Nautilus): ok\n"));
}

// One desktop state and the whole last line it should give. listUnreadable has an effect only
// together with fileManager, since it is set on that application's handle.
struct ReadCase {
    const char* name;
    bool fileManager;
    bool trusted;
    bool listUnreadable;
    const char* lastLine;
};

class DiagnosticsReadTest : public DiagnosticsFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(DiagnosticsReadTest, TheTrustAndTheTestReadOfAnotherApplication)
{
    const ReadCase& c = GetParam();
    if (c.fileManager) {
        const AppHandle manager = addFileManager();
        m_desktop.setWindowListUnreadable(manager, c.listUnreadable);
    }
    m_desktop.setTrusted(c.trusted);

    const QStringList lines = file().lines();
    // Stops the test before lines[4] could be out of range; the first five lines are time,
    // program, version, pid and trusted.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[4], c.trusted ? QStringLiteral("trusted: true") : QStringLiteral("trusted: false"));
    EXPECT_EQ(lines.last(), QString::fromUtf8(c.lastLine));
    // Without a file manager the trust line is itself the last one, so only the size shows that no
    // sixth line was made.
    EXPECT_EQ(lines.size(), c.fileManager ? 6 : 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosticsReadTest,
    ::testing::Values(
        ReadCase{"noFileManager", false, true, false, "trusted: true"},
        ReadCase{"noFileManagerUntrusted", false, false, false, "trusted: false"},
        ReadCase{"read", true, true, false, "read file manager windows (org.gnome.Nautilus): ok"},
        ReadCase{"unreadable", true, true, true, "read file manager windows (org.gnome.Nautilus): failed"},
        ReadCase{"notTrusted", true, false, false, "read file manager windows (org.gnome.Nautilus): failed (not trusted)"}),
    [](const ::testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

TEST_F(DiagnosticsFileTest, ReplacesTheFileWholeAndLeavesNothingElse)
{
    QDir().mkpath(folder());
    {
        // The inner scope closes this file, and so flushes its bytes, before write() runs.
        QFile old(folder() + QStringLiteral("/diagnostics.txt"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Much longer than the new text, so writing over the start without truncating would leave
        // x bytes at the end and fail the endsWith check.
        old.write(QByteArray(4096, 'x'));
    }
    file().write();
    EXPECT_TRUE(contents().startsWith("time: "));
    EXPECT_TRUE(contents().endsWith("trusted: true\n"));
    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot
    // would be noticed.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("diagnostics.txt")});
}

TEST_F(DiagnosticsFileTest, AFolderThatCannotBeMadeIsSilentlyLeftAlone)
{
    // The data folder's place is taken by a file: nothing can be written, nothing is reported.
    QDir().mkpath(m_dir.filePath(QStringLiteral("data")));
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    file().write();
    QFile again(folder());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArrayLiteral("not a folder"));
}

} // namespace
