/*
 * Checks the desktop entry that starts the program at login, from both sides. One test has
 * LoginItem write the entry and GIO parse and launch it, with a small script that records the path
 * it was started as. Another writes entries by hand and asks LoginItem whether they count as
 * enabled, and the last puts obstacles in the way of writing and removing. The entries live below
 * a temporary folder, apart from the user's own autostart folder.
 */
#include "platform/LoginItem.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

using TestFiles::readAll;
using TestFiles::writeAll;

// Folders and file names that a naive Exec line would split, expand or cut short.
const QStringList awkwardFolders{
    QStringLiteral("it's a \"quoted\" folder"),
    QStringLiteral("$HOME `date` \\back\\slash"),
    QStringLiteral("100% %f %U done"),
    QStringLiteral("line\nbreak\tand tab"),
};

// A program that writes the path it was started as into the file $QUORVANT_MARKER.
QString makeProgram(const QString& folder, const QString& name)
{
    // Returns an empty string when the script cannot be written, which the caller checks. The
    // shell expands $0 and $QUORVANT_MARKER when the script runs, so the file it writes holds the
    // path as it was after GIO had undone the quoting of the Exec line.
    const QString path = QDir(folder).filePath(name);
    if (!writeAll(path, "#!/bin/sh\nprintf '%s' \"$0\" > \"$QUORVANT_MARKER\"\n"))
        return QString();
    // Without the owner's execute permission the launch would fail whatever the entry said.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

class LoginItemTest : public ::testing::Test {
protected:
    // The config/autostart folder does not exist at the start of a test, so enabling the item has
    // to create it.
    QString entryPath() const { return m_root.filePath(QStringLiteral("config/autostart/quorvant.desktop")); }

    QTemporaryDir m_root;
};

TEST_F(LoginItemTest, TheEntryIsParsedAndLaunchedByGioForAwkwardProgramPathsAndRemovedAgain)
{
    ASSERT_TRUE(m_root.isValid());
    for (const QString& folder : awkwardFolders) {
        SCOPED_TRACE(folder.toStdString());
        const QString programFolder = m_root.filePath(folder);
        ASSERT_TRUE(QDir().mkpath(programFolder));
        // The file name has spaces and quotes of its own, so the last part of the path needs
        // escaping as well as the folder.
        const QString program = makeProgram(programFolder, QStringLiteral("run \"me\" now"));
        ASSERT_FALSE(program.isEmpty());
        LoginItem item(entryPath(), program);
        // Holds in later rounds too, because each round ends by removing the entry at this shared
        // path.
        EXPECT_FALSE(item.isEnabled());

        ASSERT_TRUE(item.setEnabled(true));
        EXPECT_TRUE(item.isEnabled());

        // The session manager's view: GIO reads the entry and starts what its Exec names.
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(QFile::encodeName(entryPath()).constData());
        ASSERT_NE(info, nullptr) << readAll(entryPath()).toStdString();
        const QString marker = m_root.filePath(QStringLiteral("marker"));
        // The marker is shared by the rounds. Left in place, the path from the round before would
        // end the wait below at once and be compared with the new program.
        QFile::remove(marker);
        GAppLaunchContext* context = g_app_launch_context_new();
        // Set on the launch context, the variable reaches the started program without changing the
        // environment of the test process.
        g_app_launch_context_setenv(context, "QUORVANT_MARKER", QFile::encodeName(marker).constData());
        GError* error = nullptr;
        const gboolean launched = g_app_info_launch(G_APP_INFO(info), nullptr, context, &error);
        EXPECT_TRUE(launched) << (error ? error->message : "");
        g_clear_error(&error);
        g_object_unref(context);
        g_object_unref(info);

        QDeadlineTimer deadline(10000);
        // The launch returns without waiting for the script, so the marker is polled every 20 ms
        // for up to 10 seconds. A script that never ran leaves it empty, and the comparison below
        // fails.
        while (readAll(marker).isEmpty() && !deadline.hasExpired())
            QThread::msleep(20);
        // The whole path has to survive the round trip. In an Exec line a percent sign starts a
        // field code, so the "%f" in the folder "100% %f %U done" must come back as those two
        // characters and not as a file argument.
        EXPECT_EQ(QString::fromUtf8(readAll(marker)), program) << "the program started is the one named";

        ASSERT_TRUE(item.setEnabled(false));
        EXPECT_FALSE(QFileInfo::exists(entryPath()));
        EXPECT_FALSE(item.isEnabled());
        EXPECT_TRUE(item.setEnabled(false)) << "removing what is not there succeeds";
    }
}

TEST_F(LoginItemTest, CountsAsEnabledOnlyForAReadableShownEntryThatStartsThisProgram)
{
    ASSERT_TRUE(m_root.isValid());
    const QString program = m_root.filePath(QStringLiteral("bin/quorvant"));
    // Built with the same quoting that the item itself uses, so the cases that share this line
    // differ in the rest of the entry and not in how the command is written.
    const QByteArray exec = "Exec=" + LoginItem::execValue(program).toUtf8() + "\n";
    // Each case is a whole file and the answer expected for it. A trailing field code such as %U
    // does not make it another command, while a program with the same file name in another folder
    // does. A right Exec line is not enough either: Hidden=true, a missing [Desktop Entry] group
    // or a quote left open each makes the entry count as disabled.
    const struct {
        const char* name;
        QByteArray content;
        bool enabled;
    } cases[] = {
        {"as written", "[Desktop Entry]\nType=Application\nName=Quorvant\n" + exec, true},
        {"with a field code", "[Desktop Entry]\nType=Application\nName=Quorvant\nExec=" + program.toUtf8() + " %U\n",
         true},
        {"hidden", "[Desktop Entry]\nType=Application\nName=Quorvant\nHidden=true\n" + exec, false},
        {"not hidden", "[Desktop Entry]\nType=Application\nName=Quorvant\nHidden=false\n" + exec, true},
        {"another program", "[Desktop Entry]\nType=Application\nName=Quorvant\nExec=/opt/Quorvant.app/bin/quorvant\n",
         false},
        {"no command", "[Desktop Entry]\nType=Application\nName=Quorvant\n", false},
        {"unbalanced quote", "[Desktop Entry]\nType=Application\nExec=\"" + program.toUtf8() + "\n", false},
        {"not a key file", "Exec=" + program.toUtf8() + "\n\x01\x02 garbage", false},
        {"another group", "[Something Else]\n" + exec, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeAll(entryPath(), c.content));
        // A new item for each case, so the answer comes from the file just written and not from an
        // object that saw the one before.
        EXPECT_EQ(LoginItem(entryPath(), program).isEnabled(), c.enabled);
    }
    QFile::remove(entryPath());
    EXPECT_FALSE(LoginItem(entryPath(), program).isEnabled()) << "no file";
}

TEST_F(LoginItemTest, AFailedWriteReportsFailureAndLeavesTheOldEntry)
{
    ASSERT_TRUE(m_root.isValid());
    // A file where the autostart folder should be: no folder can be made there, for any user.
    const QString blocked = m_root.filePath(QStringLiteral("blocked/autostart/quorvant.desktop"));
    // The obstacle is the kind of file and not its permissions, so the failure is the same for
    // root, whom permissions would not stop.
    ASSERT_TRUE(writeAll(m_root.filePath(QStringLiteral("blocked/autostart")), "not a folder"));
    LoginItem item(blocked, QStringLiteral("/usr/bin/quorvant"));
    EXPECT_FALSE(item.setEnabled(true));
    EXPECT_FALSE(item.isEnabled());

    // An entry that cannot be replaced (a folder in its place) stays as it is.
    ASSERT_TRUE(QDir().mkpath(entryPath()));
    LoginItem inPlace(entryPath(), QStringLiteral("/usr/bin/quorvant"));
    EXPECT_FALSE(inPlace.setEnabled(true));
    // Removal has to report failure as well: something is still at the path, unlike the case where
    // nothing was there and removing succeeds.
    EXPECT_FALSE(inPlace.setEnabled(false));
    EXPECT_TRUE(QFileInfo(entryPath()).isDir());
}

} // namespace
