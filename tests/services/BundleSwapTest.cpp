// The swap script, run for real on bundles in a temporary folder.

#include "services/BundleSwap.h"
#include "support/TestApplication.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates missing parent folders, then replaces whatever the file held. A short write counts as
// failure, so a half-written script can't pass as a good one.
bool writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    // Closing hands QFile's buffered bytes to the system, so the content is in place before the
    // file is made executable and later run by another process.
    file.close();
    return !executable || ::chmod(QFile::encodeName(path).constData(), 0755) == 0;
}

// A file that can't be opened reads as empty. A missing marker or Info.json therefore shows up as
// a failed comparison with the expected text.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A bundle whose program writes "<which> <its path>" into `marker` and ends.
void makeBundle(const QString& path, const QByteArray& which, const QString& marker)
{
    // A failed ASSERT leaves just this helper, not the test that called it; the test runs on and
    // records its own failures as well.
    ASSERT_TRUE(writeFile(path + QStringLiteral("/Info.json"), "{\"which\": \"" + which + "\"}"));
    // `$0` is expanded when the program runs, so the marker tells from which path it was started.
    // The marker's path is written between single quotes and so must not contain one itself.
    ASSERT_TRUE(writeFile(path + QStringLiteral("/bin/quorvant"),
                          "#!/bin/sh\necho \"" + which + " $0\" > '" + QFile::encodeName(marker) + "'\n", true));
}

// Each test gets a fresh temporary folder and runs the script in it to the end. What happened is
// then read from the files left behind, since the exit code is 0 after a swap and after a fallback
// alike.
class BundleSwapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test works with a
        // temporary folder that could not be created.
        ensureApplication();
        ASSERT_TRUE(home.isValid());
    }

    // Runs the script as the program would start it, waiting for `process`, to its end.
    int swap(qint64 process, const QString& bundle, const QString& newBundle, const QString& work)
    {
        QProcess shell;
        // The paths travel as separate arguments to the shell, with no further command line for
        // this test to quote.
        shell.start(BundleSwap::shell, BundleSwap::arguments(process, bundle, newBundle, work));
        // Blocks for up to 20 seconds. A script that hangs is recorded as a failure here, and the
        // caller still gets an exit code to compare.
        EXPECT_TRUE(shell.waitForFinished(20000));
        return shell.exitCode();
    }

    QTemporaryDir home;
};

TEST_F(BundleSwapTest, TheNewBundleTakesThePlaceOnceTheProgramHasEndedAndStartsFromThere)
{
    // Paths that would break a script that spliced them into its text.
    const QString folder = home.filePath(QStringLiteral("My \"Apps\" $HOME `id` 'x';\nnext"));
    // The new bundle lies inside the work folder, which sits beside the old bundle. Once it has
    // moved out, removing the work folder clears the remains of the unpacking too.
    const QString bundle = folder + QStringLiteral("/Quorvant.app");
    const QString work = folder + QStringLiteral("/Quorvant-update-1");
    const QString newBundle = work + QStringLiteral("/unpacked/Quorvant.app");
    const QString marker = home.filePath(QStringLiteral("started"));
    // Both programs write to the same marker, so its text tells which of them was started.
    makeBundle(bundle, "old", marker);
    makeBundle(newBundle, "new", marker);
    // A `.previous` folder with content is already there. Moving the old bundle to that name
    // without clearing it first would not put the bundle in its place.
    ASSERT_TRUE(writeFile(bundle + QStringLiteral(".previous/leftover"), "from an earlier swap"));

    QProcess running; // stands for the program that is ending
    running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("1")});
    ASSERT_TRUE(running.waitForStarted());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(swap(running.processId(), bundle, newBundle, work), 0);
    // The process sleeps for 1000 ms, but the clock starts a little after it does. The 200 ms of
    // slack allow for that gap.
    EXPECT_GE(clock.elapsed(), 800) << "the swap did not wait for the program";
    running.waitForFinished();

    EXPECT_EQ(readFile(bundle + QStringLiteral("/Info.json")), "{\"which\": \"new\"}");
    // The path in the marker is the bundle's final place, not the one under `unpacked`: the
    // program was started after the move.
    EXPECT_EQ(readFile(marker), "new " + QFile::encodeName(bundle) + "/bin/quorvant\n");
    EXPECT_FALSE(QFileInfo::exists(bundle + QStringLiteral(".previous")));
    EXPECT_FALSE(QFileInfo::exists(work));
    // Listing the whole folder, hidden entries included, also catches leftovers under names the
    // two checks above don't know.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Quorvant.app")});
}

// The process id 999999999 is above the highest one Linux hands out, so the script has no process
// to wait for. The work folder exists but holds no bundle, which lets the old one move aside
// before the second step fails.
TEST_F(BundleSwapTest, WhenTheNewBundleCannotMoveInTheOldOneIsBackAndStarts)
{
    const QString bundle = home.filePath(QStringLiteral("Applications/Quorvant.app"));
    const QString work = home.filePath(QStringLiteral("Applications/Quorvant-update-2"));
    const QString marker = home.filePath(QStringLiteral("started"));
    makeBundle(bundle, "old", marker);
    ASSERT_TRUE(QDir().mkpath(work));

    // Gone before the swap: the second rename fails.
    EXPECT_EQ(swap(999999999, bundle, work + QStringLiteral("/unpacked/Quorvant.app"), work), 0);
    EXPECT_EQ(readFile(bundle + QStringLiteral("/Info.json")), "{\"which\": \"old\"}");
    EXPECT_EQ(readFile(marker), "old " + QFile::encodeName(bundle) + "/bin/quorvant\n");
    EXPECT_FALSE(QFileInfo::exists(bundle + QStringLiteral(".previous")));
    EXPECT_FALSE(QFileInfo::exists(work));
}

TEST_F(BundleSwapTest, OnlyOwnersMayReplaceAndNeverTheSuperuser)
{
    const QString path = home.filePath(QStringLiteral("Quorvant.app"));
    ASSERT_TRUE(QDir().mkpath(path));
    const QByteArray native = QFile::encodeName(path);
    if (::geteuid() == 0) { // the superuser never may: the folder goes to "nobody"
        ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
    }
    struct stat status {};
    ASSERT_EQ(::stat(native.constData(), &status), 0);
    // Owner and group are read back from the folder instead of taken from the process: they differ
    // after the chown above, and a new folder can inherit its parent's group.
    const uid_t owner = status.st_uid;
    const gid_t group = status.st_gid;
    const std::optional<gid_t> none;
    // Write access for others rules a folder out in each case. Write access for the group is
    // accepted when that group is the private one passed in: 0775 passes with `group` but not with
    // `none` or `group + 1`. The owner must be the asking user and able to write, so 0575 fails
    // even with the private group.
    const struct {
        mode_t mode;
        uid_t user;
        std::optional<gid_t> privateGroup;
        bool replaceable;
    } cases[] = {
        {0755, owner, none, true},
        {0700, owner, none, true},
        {0775, owner, none, false},
        {0757, owner, none, false},
        {0555, owner, none, false},
        {0755, owner + 1, none, false},
        {0755, 0, none, false},
        // Under a umask of 002 with a group that is the user's alone.
        {0775, owner, group, true},
        {0770, owner, group, true},
        {0775, owner, gid_t(group + 1), false},
        {0777, owner, group, false},
        {0775, owner + 1, group, false},
        {0575, owner, group, false},
    };
    for (const auto& c : cases) {
        // chmod sets the mode exactly; a mode given at creation would be cut down by the umask,
        // and 0775 could turn into 0755.
        ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
        // `notReplaceable` returns a value when the bundle may not be replaced, hence the
        // negation.
        EXPECT_EQ(!BundleSwap::notReplaceable(path, c.user, c.privateGroup).has_value(), c.replaceable)
            << std::oct << c.mode << std::dec << " for user " << c.user << " with private group "
            << (c.privateGroup ? int(*c.privateGroup) : -1);
    }
    EXPECT_TRUE(BundleSwap::notReplaceable(home.filePath(QStringLiteral("missing")), owner).has_value());
    ASSERT_TRUE(QFile::link(path, home.filePath(QStringLiteral("link.app"))));
    EXPECT_TRUE(BundleSwap::notReplaceable(home.filePath(QStringLiteral("link.app")), owner).has_value());
}

// A private group is the user's primary group, named like them, with no other member. The
// superuser and "nobody" (whose group is "nogroup") have none.
TEST(BundleSwapGroups, APrivateGroupIsTheUsersAlone)
{
    EXPECT_EQ(BundleSwap::privateGroupOf(0), std::nullopt);
    // Skipped where there is no such user or its group bears the same name, because the rule could
    // then grant it a private group.
    if (const passwd* nobody = ::getpwnam("nobody"); nobody && ::getgrgid(nobody->pw_gid)
                                                     && QByteArray(::getgrgid(nobody->pw_gid)->gr_name) != nobody->pw_name) {
        EXPECT_EQ(BundleSwap::privateGroupOf(nobody->pw_uid), std::nullopt);
    }
    EXPECT_EQ(BundleSwap::privateGroupOf(4'000'000'000u), std::nullopt) << "an unknown user";

    // Every user of this system against the plain rule, read from the database itself.
    int checked = 0;
    ::setpwent();
    // The expectations are collected before `privateGroupOf` is called. The account and group
    // records live in static storage that later lookups may overwrite, and a lookup in between
    // could disturb the walk.
    QList<std::pair<uid_t, std::optional<gid_t>>> expected;
    while (const passwd* account = ::getpwent()) {
        const group* primary = ::getgrgid(account->pw_gid);
        bool alone = account->pw_uid != 0 && primary && QByteArray(primary->gr_name) == account->pw_name;
        // The member list ends with a null pointer. An empty list, or one that names just the
        // user, leaves `alone` true; the first other name ends the loop with false. A missing
        // group never enters it.
        for (char** member = primary ? primary->gr_mem : nullptr; alone && member && *member; ++member)
            alone = QByteArray(*member) == account->pw_name;
        expected.append({account->pw_uid, alone ? std::optional<gid_t>(account->pw_gid) : std::nullopt});
    }
    ::endpwent();
    for (const auto& [user, privateGroup] : expected) {
        EXPECT_EQ(BundleSwap::privateGroupOf(user), privateGroup) << "user " << user;
        ++checked;
    }
    // Guards against an account database that yields nothing, with which the loop above would pass
    // without comparing anything.
    EXPECT_GT(checked, 1);
}

} // namespace
