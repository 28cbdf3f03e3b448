#include "platform/CurrentDesktopEntries.h"
#include "platform/DesktopAppCatalog.h"
#include "platform/DesktopEntriesWatcher.h"
#include "platform/ThreadWorkQueues.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"

#include "support/DesktopTestKit.h"
#include "support/TemporaryDataFolders.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <atomic>
#include <thread>

namespace {

QStringList installedIds(DesktopAppCatalog& catalog)
{
    QStringList ids;
    for (const InstalledApp& app : catalog.installedApps())
        ids.append(app.bundleID);
    return ids;
}

QByteArray app(const QByteArray& name)
{
    return "Name=" + name + "\nExec=true\n";
}

// The entries of a fresh account (no ~/.local/share/applications yet) and of a system folder,
// followed on queues that run when the test says so.
class DesktopEntriesWatcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(folders.isValid());
        ASSERT_TRUE(QDir(folders.system.path()).mkpath(QStringLiteral("applications/vendor")));
        entries = std::make_shared<CurrentDesktopEntries>(QStringList{folders.home.path(), folders.system.path()});
        catalog = std::make_unique<DesktopAppCatalog>(entries);
        watcher = std::make_unique<DesktopEntriesWatcher>(entries, queues);
    }

    // Waits until the folders' changes have asked for a reading, lets late notices of the same
    // burst arrive, and then runs the queues. Returns how many tasks ran.
    int settle()
    {
        if (!pumpUntil([this] { return queues.pending() > 0; }, 10000))
            return 0;
        pumpUntil([] { return false; }, 100);
        EXPECT_EQ(queues.pending(), 1) << "one wait for the whole burst";
        return queues.runAll();
    }

    void writeSystem(const QString& file, const QByteArray& body) const
    {
        QFile out(QDir(folders.system.path()).filePath(QStringLiteral("applications/") + file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[Desktop Entry]\nType=Application\n" + body);
    }

    TemporaryDataFolders folders;
    FakeClock clock;
    ManualWorkQueues queues{clock};
    std::shared_ptr<CurrentDesktopEntries> entries;
    std::unique_ptr<DesktopAppCatalog> catalog;
    std::unique_ptr<DesktopEntriesWatcher> watcher;
};

TEST_F(DesktopEntriesWatcherTest, InstalledAndRemovedEntriesAreReadAgainOncePerBurst)
{
    EXPECT_TRUE(installedIds(*catalog).isEmpty());

    // A change beside the entries (another folder in the home data folder, followed while it
    // has no "applications") reads nothing.
    ASSERT_TRUE(QDir(folders.home.path()).mkpath(QStringLiteral("fonts")));
    const std::shared_ptr<const DesktopEntries> before = entries->get();
    EXPECT_EQ(settle(), 1) << "only the wait ran, no reading";
    EXPECT_EQ(entries->get(), before);

    // The home folder's "applications" does not exist yet; a burst creates it and fills it,
    // and adds an entry in a sub-folder of the system's.
    ASSERT_TRUE(folders.install(QStringLiteral("org.example.Editor"), app("Editor")));
    ASSERT_TRUE(folders.install(QStringLiteral("org.example.Viewer"), app("Viewer")));
    writeSystem(QStringLiteral("vendor/tool.desktop"), app("Tool"));
    EXPECT_TRUE(installedIds(*catalog).isEmpty()) << "nothing is read before the burst has settled";
    settle();
    EXPECT_EQ(installedIds(*catalog), (QStringList{QStringLiteral("org.example.Editor"),
                                                   QStringLiteral("org.example.Viewer"), QStringLiteral("vendor-tool")}));

    // The new folder is followed from now on: removing and adding there is seen too.
    ASSERT_TRUE(folders.uninstall(QStringLiteral("org.example.Viewer")));
    ASSERT_TRUE(folders.install(QStringLiteral("org.example.Player"), app("Player")));
    settle();
    EXPECT_EQ(installedIds(*catalog), (QStringList{QStringLiteral("org.example.Editor"),
                                                   QStringLiteral("org.example.Player"), QStringLiteral("vendor-tool")}));
    const std::optional<InstalledApp> player = catalog->installedApp(QStringLiteral("org.example.Player"));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->name, QStringLiteral("Player"));

    // The whole folder goes, and is followed again through its parent.
    ASSERT_TRUE(QDir(folders.homeApplications()).removeRecursively());
    settle();
    EXPECT_EQ(installedIds(*catalog), QStringList{QStringLiteral("vendor-tool")});
    ASSERT_TRUE(folders.install(QStringLiteral("org.example.Editor"), app("Editor again")));
    settle();
    EXPECT_EQ(installedIds(*catalog), (QStringList{QStringLiteral("org.example.Editor"), QStringLiteral("vendor-tool")}));
}

// On the real queues: the folders are read on the engine's thread while another thread reads
// the entries, and the new list reaches the main thread's catalog.
TEST(DesktopEntriesWatcherThreads, ANewListReachesTheMainThreadWhileOthersRead)
{
    ensureApplication();
    TemporaryDataFolders folders;
    ASSERT_TRUE(folders.isValid());
    auto entries = std::make_shared<CurrentDesktopEntries>(QStringList{folders.home.path(), folders.system.path()});
    ThreadWorkQueues queues;
    DesktopEntriesWatcher watcher(entries, queues);
    DesktopAppCatalog catalog(entries);

    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const std::shared_ptr<const DesktopEntries> list = entries->get();
            if (list->entry(QStringLiteral("org.example.Editor")))
                seen.fetch_add(1);
            list->identityForWindowClass(QStringLiteral("Editor"), QStringLiteral("editor"));
        }
    });

    ASSERT_TRUE(folders.install(QStringLiteral("org.example.Editor"), app("Editor") + "StartupWMClass=Editor\n"));
    EXPECT_TRUE(pumpUntil([&] { return catalog.installedApp(QStringLiteral("org.example.Editor")).has_value(); }, 10000));
    EXPECT_TRUE(pumpUntil([&] { return seen.load() > 0; }, 10000));
    ASSERT_TRUE(folders.uninstall(QStringLiteral("org.example.Editor")));
    EXPECT_TRUE(pumpUntil([&] { return !catalog.installedApp(QStringLiteral("org.example.Editor")); }, 10000));

    stop = true;
    reader.join();
    queues.stopWorker();
}

} // namespace
