/*
 * Checks ShortcutsFolder against real files in a temporary folder: which entries a listing holds,
 * what a hanging listing answers, which names run() refuses and how a program is started. Listings
 * answer through a callback, so listNow turns the event loop until the answer comes and hands it
 * to the tests as a plain return value. run() is judged by what it returns and by marker files
 * that the started scripts would write.
 */
#include "platform/ShortcutsFolder.h"

#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <future>
#include <optional>

namespace {

// Returns void because ASSERT_TRUE needs that. A failed open ends only this function: the calling
// test runs on, already marked as failed.
void writeFile(const QString& path, const QByteArray& content, bool executable)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // Permissions are set outright instead of being left to the umask, so a file written without
    // the flag has no execute bit.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
}

// Runs the event loop until the listing answers (a safety bound, not a timing check).
std::optional<QStringList> listNow(ShortcutsFolder& folder)
{
    // Unset means that no answer came; an empty list is an answer. Callers rely on the difference.
    std::optional<QStringList> result;
    int calls = 0;
    folder.list([&](const QStringList& names) {
        result = names;
        ++calls;
    });
    QDeadlineTimer deadline(30000);
    while (!result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Let a late second answer arrive, if there were one.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // A second answer would make calls 2 against an expected 1. With no answer at all, 0 matches 0
    // here and the caller fails on the unset result.
    EXPECT_EQ(calls, result ? 1 : 0);
    return result;
}

class ShortcutsFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
};

TEST_F(ShortcutsFolderTest, ListsExecutableFilesOnlySortedByCodePoint)
{
    // The names tell orders apart: 'A' (0x41) sorts before 'a' (0x61), so "A-morning" comes first.
    // An order that ignored case would put "a-lower" before it.
    writeFile(path(QStringLiteral("b-focus")), "#!/bin/sh\n", true);
    writeFile(path(QStringLiteral("A-morning")), "#!/bin/sh\n", true);
    writeFile(path(QStringLiteral("a-lower")), "#!/bin/sh\n", true);
    writeFile(path(QStringLiteral("notes.txt")), "not a program", false);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // With the execute bit set, only its being a folder can keep this entry out of the list.
    QFile(path(QStringLiteral("folder"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Links count as what they point to: this one leads to a folder and is left out, while
    // "c-link" leads to a program and is listed under its own name.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("folder")), path(QStringLiteral("link-to-folder"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("b-focus")), path(QStringLiteral("c-link"))));

    ShortcutsFolder folder(dir.path());
    const std::optional<QStringList> names = listNow(folder);

    ASSERT_TRUE(names);
    EXPECT_EQ(*names, (QStringList{QStringLiteral("A-morning"), QStringLiteral("a-lower"), QStringLiteral("b-focus"),
                                   QStringLiteral("c-link")}));
}

TEST_F(ShortcutsFolderTest, AMissingFolderListsNothing)
{
    ShortcutsFolder folder(path(QStringLiteral("absent")));
    EXPECT_EQ(listNow(folder), QStringList());
}

TEST_F(ShortcutsFolderTest, AListingThatHangsAnswersEmptyOnceAtTheTimeOut)
{
    // The listing blocks on this promise until the test sets it. The future is shared so that the
    // lambda holding it can be copied.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ShortcutsFolder folder(
        dir.path(),
        [released](const QString&) {
            released.wait();
            return QStringList{QStringLiteral("late")};
        },
        std::chrono::milliseconds(50));

    // The 50 ms limit passes while the listing still waits, and the answer is an empty list, not a
    // missing one.
    EXPECT_EQ(listNow(folder), QStringList());
    release.set_value();
    // The late listing is dropped: listNow already checked there was exactly one answer, and
    // nothing else is delivered now.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

TEST_F(ShortcutsFolderTest, RefusesNamesThatAreNotPlainFileNames)
{
    // The script lies one level above the Shortcuts folder, so "../outside" and its absolute path
    // would both reach a runnable program if names were joined to the folder unchecked.
    const QString marker = path(QStringLiteral("ran"));
    writeFile(path(QStringLiteral("outside")), "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n", true);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Shortcuts")));
    ShortcutsFolder folder(path(QStringLiteral("Shortcuts")));

    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../outside"),
                                path(QStringLiteral("outside")), QStringLiteral("sub/x"), QStringLiteral("a") + QChar(0)}) {
        EXPECT_FALSE(ShortcutsFolder::isValidName(name)) << name.toStdString();
        EXPECT_FALSE(folder.run(name)) << name.toStdString();
    }
    EXPECT_TRUE(ShortcutsFolder::isValidName(QStringLiteral("Start the day")));
    // Only the whole names "." and ".." are refused; leading dots alone do no harm.
    EXPECT_TRUE(ShortcutsFolder::isValidName(QStringLiteral("..hidden")));
    // A script started by mistake needs a moment to make its marker, so its absence means
    // something only after a wait.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(ShortcutsFolderTest, RunsTheFileWithoutArgumentsOrShell)
{
    const QString marker = path(QStringLiteral("marker"));
    // The script records its arguments; a name with shell characters must reach exec as is.
    const QString name = QStringLiteral("say $(hi); echo");
    // The shell running the script expands $# to the number of arguments after the script's name,
    // so a start without arguments writes "args:0".
    writeFile(path(name), "#!/bin/sh\necho \"args:$#\" > '" + marker.toUtf8() + "'\n", true);
    ShortcutsFolder folder(dir.path());

    ASSERT_TRUE(folder.run(name));

    // The shell makes the file before it writes the line: done once the line has ended.
    const auto written = [&marker] {
        QFile file(marker);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QDeadlineTimer deadline(30000);
    while (!written().endsWith('\n') && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(written(), QByteArray("args:0\n"));
}

TEST_F(ShortcutsFolderTest, ANameNotInTheFolderDoesNotStart)
{
    ShortcutsFolder folder(dir.path());
    EXPECT_FALSE(folder.run(QStringLiteral("nothing-here")));
}

} // namespace
