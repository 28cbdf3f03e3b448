/*
 * Puts a target path into one of five starting states, calls StoredFile::replace on it and checks
 * what is then on disk. Each state gets its own temporary tree, so no case sees files from
 * another. The names in the target folder are listed before the call and compared afterwards,
 * which is how a stray file would show. The expected modes depend on the process umask, fixed
 * before the loop and put back after it.
 */
#include "platform/StoredFile.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Follows links, because stat does. A failed stat gives 0, which matches neither 0644 nor 0640, so
// a missing file fails the comparison.
mode_t permissionsOf(const QString& path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

QStringList namesIn(const QString& folder)
{
    // Hidden and System entries are included so that a leftover dot file or broken link is seen
    // too. Sorting by name lets two listings be compared directly.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// What callers rely on when a file is replaced: a link stays a link, the file keeps who may
// read it, and what cannot be replaced stays as it is, with nothing left beside it.
TEST(StoredFileReplace, KeepsLinksAndPermissionsAndLeavesNothingBehind)
{
    enum class Before {
        nothing,
        privateFile,
        link,
        folder,
        noFolder
    };
    const struct {
        Before before;
        const char* what;
        bool replaced;
    } cases[] = {
        {Before::nothing, "no file yet", true},
        {Before::privateFile, "a file only its owner and group may read", true},
        {Before::link, "a link to a file in another folder", true},
        {Before::folder, "a folder in its place", false},
        {Before::noFolder, "no folder", false},
    };
    // With mask 022 a file created with 0666 ends up as 0644, the mode expected for a new file
    // below.
    const mode_t umask = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir base;
        ASSERT_TRUE(base.isValid());
        const QString folder = base.filePath(QStringLiteral("data"));
        const QString elsewhere = base.filePath(QStringLiteral("elsewhere/modes.json"));
        const QString path = QDir(folder).filePath(QStringLiteral("modes.json"));
        ASSERT_TRUE(c.before == Before::noFolder || QDir().mkpath(folder));
        if (c.before == Before::privateFile) {
            ASSERT_TRUE(TestFiles::writeAll(path, "old"));
            // 0640 differs from the 0644 a fresh file would get, so losing the old mode is
            // noticed.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
        } else if (c.before == Before::link) {
            ASSERT_TRUE(TestFiles::writeAll(elsewhere, "old"));
            ASSERT_TRUE(QFile::link(elsewhere, path));
        } else if (c.before == Before::folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        const QStringList namesBefore = namesIn(folder);

        const std::optional<QString> failed = StoredFile::replace(path, "new");

        // An empty result means success; otherwise it holds the text printed here.
        EXPECT_EQ(!failed, c.replaced) << failed.value_or(QString()).toStdString();
        switch (c.before) {
        case Before::nothing:
            EXPECT_EQ(TestFiles::readAll(path), "new");
            EXPECT_EQ(permissionsOf(path), mode_t(0644));
            EXPECT_EQ(namesIn(folder), QStringList{QStringLiteral("modes.json")});
            break;
        case Before::privateFile:
            EXPECT_EQ(TestFiles::readAll(path), "new");
            EXPECT_EQ(permissionsOf(path), mode_t(0640));
            EXPECT_EQ(namesIn(folder), namesBefore);
            break;
        case Before::link:
            EXPECT_TRUE(QFileInfo(path).isSymLink());
            // Read at the link's target, to show that the new content went through the link.
            EXPECT_EQ(TestFiles::readAll(elsewhere), "new");
            EXPECT_EQ(namesIn(folder), namesBefore);
            EXPECT_EQ(namesIn(QFileInfo(elsewhere).path()), QStringList{QStringLiteral("modes.json")});
            break;
        case Before::folder:
            EXPECT_TRUE(QFileInfo(path).isDir());
            EXPECT_EQ(namesIn(folder), namesBefore);
            break;
        case Before::noFolder:
            // A missing folder must not be created on the way to failing.
            EXPECT_FALSE(QFileInfo::exists(folder));
            break;
        }
    }
    ::umask(umask);
}
