/*
 * Checks the catalog of installed apps against real desktop entries in a temporary data folder. A
 * test first writes its entries below "applications" and then builds the catalog, so that they are
 * there to be found. One test looks apps up by ID and by an alias, the other launches a program
 * and waits for the file it creates.
 */
#include "platform/DesktopAppCatalog.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

class DesktopAppCatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("applications")));
    }
    void writeEntry(const QString& id, const QByteArray& body)
    {
        QFile file(QDir(dir.path()).filePath(QStringLiteral("applications/") + id + QStringLiteral(".desktop")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\n" + body);
    }
    DesktopAppCatalog catalog() const
    {
        return DesktopAppCatalog(std::make_shared<const CurrentDesktopEntries>(QStringList{dir.path()}));
    }
    QString marker() const { return QDir(dir.path()).filePath(QStringLiteral("launched")); }

    QTemporaryDir dir;
};

TEST_F(DesktopAppCatalogTest, FindsAppsByIdentityOrAliasAndListsOnlyLaunchableOnes)
{
    writeEntry(QStringLiteral("xterm"), "Name=XTerm\nExec=xterm\nIcon=xterm-color\n");
    // TryExec names a program that does not exist, so this entry can't be launched: the lookup
    // below gives nothing and the list leaves it out.
    writeEntry(QStringLiteral("broken"), "Name=Broken\nExec=broken\nTryExec=/no/such/program\n");
    DesktopAppCatalog apps = catalog();

    const std::optional<InstalledApp> direct = apps.installedApp(QStringLiteral("xterm"));
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->name, QStringLiteral("XTerm"));
    EXPECT_EQ(direct->iconName, QStringLiteral("xterm-color"));
    EXPECT_EQ(apps.installedApp(QStringLiteral("com.apple.Terminal")), direct);
    EXPECT_FALSE(apps.installedApp(QStringLiteral("broken")));
    EXPECT_FALSE(apps.installedApp(QString()));
    EXPECT_EQ(apps.installedApps(), QList<InstalledApp>{*direct});
}

TEST_F(DesktopAppCatalogTest, LaunchRunsTheEntrysProgram)
{
    writeEntry(QStringLiteral("toucher"), "Name=Toucher\nExec=touch " + QFile::encodeName(marker()) + "\n");
    DesktopAppCatalog apps = catalog();

    ASSERT_TRUE(apps.launch(QStringLiteral("toucher")));
    // The program runs on its own after launch() returns, so its file is awaited: looked for every
    // 20 ms, for 30 seconds at most.
    QDeadlineTimer deadline(30000);
    while (!QFile::exists(marker()) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker()));

    EXPECT_FALSE(apps.launch(QStringLiteral("not-installed")));
}

} // namespace
