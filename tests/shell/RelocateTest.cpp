/*
 * Exercises the offer to move a running bundle into the Applications folder of the home, on real
 * files below a temporary directory. Asking, alerting, trashing, starting and quitting are hooks
 * that record their calls, while the copying is real. A test makes a bundle, takes its listing,
 * calls offerIfNeeded() on what make() returns, and then compares the files, the order of events
 * and the remembered answer. The listing has to come first, because a successful move takes the
 * original away. The umask test runs in a child process, and the last test checks the dialog texts
 * in two languages.
 */
#include "shell/Relocate.h"

#include "platform/Preferences.h"
#include "services/BundleSwap.h"
#include "settings/FakeDialogs.h"
#include "shell/Translations.h"
#include "support/ChildTest.h"
#include "support/TestApplication.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// Makes the parent folders as needed. It returns void because the fatal gtest assertions need
// that, so a failure here ends this helper but not the calling test.
void writeFile(const QString& path, const QByteArray& contents,
               QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    // Set explicitly after writing, so the mode does not depend on the umask the tests run under.
    ASSERT_TRUE(file.setPermissions(permissions));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // The marker text keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Gives the text stored in the link, not the path it resolves to, so relative and dangling links
// can be compared too. readlink() adds no terminating zero, hence the cut to the returned length.
// The result is empty on failure.
QByteArray linkText(const QString& path)
{
    QByteArray buffer(4096, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), 4096);
    return length < 0 ? QByteArray() : buffer.left(length);
}

// Everything in a folder tree, one line per entry: its relative path, kind, permissions and
// its bytes or link text. Two trees with the same listing hold the same files.
QStringList listing(const QString& root)
{
    QStringList lines;
    // The System flag is needed for dangling links and pipes, which Qt otherwise leaves out. Links
    // to folders are listed but not entered.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QString line = QDir(root).relativeFilePath(path) + QLatin1Char(' ');
        // Tested first because isDir() and isFile() follow links, and a link to a file would
        // otherwise be listed as a file.
        if (info.isSymLink())
            line += QStringLiteral("link -> ") + QString::fromUtf8(linkText(path));
        else if (info.isDir())
            line += QStringLiteral("dir %1").arg(int(info.permissions()), 0, 16);
        else if (info.isFile())
            line += QStringLiteral("file %1 ").arg(int(info.permissions()), 0, 16)
                  + QString::fromLatin1(readFile(path).toHex());
        else
            line += QStringLiteral("special"); // never opened: a pipe would block
        lines << line;
    }
    // Folder iteration has no promised order, so two equal trees could otherwise give different
    // lists.
    lines.sort();
    return lines;
}

QStringList names(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The mode 0755, with which everyone may read and run and only the owner may write.
constexpr auto executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                          | QFileDevice::ExeOther;

class RelocateTest : public ::testing::Test {
protected:
    QString home() const { return m_root.path() + QStringLiteral("/home"); }
    QString applications() const { return home() + QStringLiteral("/Applications"); }
    QString destination() const { return applications() + QStringLiteral("/Quorvant.app"); }
    QString downloads() const { return home() + QStringLiteral("/Downloads"); }
    QString trashFolder() const { return m_root.path() + QStringLiteral("/Trash"); }

    // A bundle with a program, data files, a hidden file, an empty folder and links.
    QString makeBundle(const QString& path)
    {
        // The length is given because the content holds a zero byte, where a C string would end: 1
        // + 17 + 3 = 21. The literal is split after \x7f because the following E would be read as
        // another hexadecimal digit.
        writeFile(path + QStringLiteral("/bin/quorvant"), QByteArray("\x7f"
                                                                     "ELF program bytes\0\1\2",
                                                                     21),
                  executable);
        writeFile(path + QStringLiteral("/Info.json"), R"({"CFBundleIdentifier": "quorvant", "CFBundleShortVersionString": "1.0"})");
        writeFile(path + QStringLiteral("/share/applications/quorvant.desktop"), "[Desktop Entry]\nName=Quorvant\n");
        // Big enough that a copy which took only a first small block would show up in the listing.
        writeFile(path + QStringLiteral("/share/.hidden"), QByteArray(300000, 'q'));
        QDir().mkpath(path + QStringLiteral("/share/empty"));
        // A relative link, whose text must arrive unchanged to keep pointing inside the moved
        // bundle.
        EXPECT_EQ(::symlink("applications/quorvant.desktop",
                            QFile::encodeName(path + QStringLiteral("/share/entry")).constData()),
                  0);
        // A link to nothing: a copy that followed links could not open it, so the link itself has
        // to be copied.
        EXPECT_EQ(::symlink("/nowhere/at/all", QFile::encodeName(path + QStringLiteral("/share/dangling")).constData()),
                  0);
        return path;
    }

    // Builds a new Relocate each time, as a new launch would; calls share only the fixture's
    // files, preferences and records. The hooks capture this, so the result must not outlive the
    // fixture.
    Relocate make(std::optional<QString> bundle)
    {
        Relocate::Hooks hooks;
        hooks.ask = [this] {
            events.push_back("ask");
            return accept;
        };
        hooks.alert = [this] { events.push_back("alert"); };
        hooks.trash = [this](const QString& path) {
            // Recorded before the outcome is known, so a failed attempt appears in events but not
            // in trashed.
            events.push_back("trash");
            if (!trashWorks)
                return false;
            QDir().mkpath(trashFolder());
            // Items are numbered in the order they arrive. With an older copy present that copy
            // becomes 0 and the downloaded bundle 1; this also avoids a clash between two items
            // called Quorvant.app.
            const QString target = trashFolder() + QLatin1Char('/') + QString::number(trashed.size());
            if (!QDir().rename(path, target))
                return false;
            trashed << path;
            return true;
        };
        hooks.relaunch = [this](const QString& program, const QStringList& arguments,
                                const QProcessEnvironment& environment) {
            events.push_back("start");
            startedProgram = program;
            startedArguments = arguments;
            startedMarker = environment.value(Relaunch::markerVariable());
            return true;
        };
        hooks.quit = [this] { events.push_back("quit"); };
        return Relocate(std::move(bundle), home(), applications(), preferences, std::move(hooks));
    }

    // A preference that was never set counts as not asked.
    bool asked() const { return preferences.boolValue(Relocate::askedKey()).value_or(false); }

    // Declared before preferences, whose file lies inside this directory.
    QTemporaryDir m_root;
    Preferences preferences{m_root.path() + QStringLiteral("/preferences.json")};
    bool accept = true;
    bool trashWorks = true;
    std::vector<std::string> events;
    QStringList trashed;
    QString startedProgram;
    QStringList startedArguments;
    QString startedMarker;
};

// One bundle path, whether the question was put before, and whether it should be put now.
struct PathCase {
    const char* name;
    const char* bundle; // "~" is the home folder, "@" the temporary root; empty for no bundle
    bool alreadyAsked;
    bool offered;
};

class RelocatePathTest : public RelocateTest, public ::testing::WithParamInterface<PathCase> {};

} // namespace

TEST_P(RelocatePathTest, OffersOnlyForABundleOutsideTheApplicationsFoldersNotYetAsked)
{
    const PathCase c = GetParam();
    // The home folder seen through a link: a bundle already in ~/Applications by that way
    // must not be offered a move onto itself.
    QDir().mkpath(home());
    // Makes linked-home a second way to reach the same home folder, used by the case
    // HomeApplicationsThroughALink.
    ASSERT_EQ(::symlink(QFile::encodeName(home()).constData(),
                        QFile::encodeName(m_root.path() + QStringLiteral("/linked-home")).constData()),
              0);
    std::optional<QString> bundle;
    // An empty string leaves the optional without a value, which stands for a program that does
    // not run from a bundle.
    if (*c.bundle) {
        QString path = QString::fromUtf8(c.bundle);
        path.replace(QLatin1Char('~'), home()).replace(QLatin1Char('@'), m_root.path());
        bundle = path;
        // Real files are made only below the temporary root. Paths such as
        // /Applications/Quorvant.app are passed on as text, and nothing is created on the machine
        // itself.
        if (path.startsWith(m_root.path()))
            makeBundle(path);
    }
    if (c.alreadyAsked)
        preferences.setBool(Relocate::askedKey(), true);
    // Declining ends the run right after the question, so "ask" is the only event an offer can
    // leave.
    accept = false;

    // False both when nothing is offered and when the user declines; the events below tell the two
    // apart.
    EXPECT_FALSE(make(bundle).offerIfNeeded());
    EXPECT_EQ(events, c.offered ? std::vector<std::string>{"ask"} : std::vector<std::string>{});
    // Putting the question is remembered, whereas a path that needs no offer leaves the preference
    // unset.
    EXPECT_EQ(asked(), c.alreadyAsked || c.offered);
    EXPECT_TRUE(trashed.isEmpty());
}

// The two prefix cases show that folders are compared as whole names: /Applications-old begins
// with the text /Applications and still gets an offer. A path without the .app ending and one
// inside the dist folder get none.
INSTANTIATE_TEST_SUITE_P(
    Paths, RelocatePathTest,
    ::testing::Values(PathCase{"NoBundle", "", false, false},
                      PathCase{"SystemApplications", "/Applications/Quorvant.app", false, false},
                      PathCase{"HomeApplications", "~/Applications/Quorvant.app", false, false},
                      PathCase{"HomeApplicationsSubfolder", "~/Applications/Tools/Quorvant copy.app", false, false},
                      PathCase{"HomeApplicationsThroughALink", "@/linked-home/Applications/Quorvant.app", false, false},
                      PathCase{"Dist", "~/src/quorvant/dist/Quorvant.app", false, false},
                      PathCase{"NotAnApp", "~/Downloads/Quorvant", false, false},
                      PathCase{"AlreadyAsked", "~/Downloads/Quorvant.app", true, false},
                      PathCase{"Downloads", "~/Downloads/Quorvant.app", false, true},
                      PathCase{"ApplicationsPrefixOnly", "/Applications-old/Quorvant.app", false, true},
                      PathCase{"HomeApplicationsPrefixOnly", "~/Applications2/Quorvant.app", false, true}),
    [](const ::testing::TestParamInfo<PathCase>& param) { return std::string(param.param.name); });

TEST_F(RelocateTest, NotNowIsRememberedAndTheNextLaunchAsksNothing)
{
    const QString bundle = makeBundle(downloads() + QStringLiteral("/Quorvant.app"));
    const QStringList before = listing(bundle);
    accept = false;

    EXPECT_FALSE(make(bundle).offerIfNeeded());
    EXPECT_TRUE(asked());
    // A second object with the same preferences acts as the next launch. Only the stored answer
    // can keep it from asking again.
    EXPECT_FALSE(make(bundle).offerIfNeeded());

    EXPECT_EQ(events, std::vector<std::string>{"ask"});
    EXPECT_EQ(listing(bundle), before);
    // Declining must not even create the Applications folder.
    EXPECT_FALSE(QFileInfo::exists(applications()));
}

class RelocateMoveTest : public RelocateTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RelocateMoveTest, MovingCopiesEverythingReplacesTheOldCopyAndStartsTheNewOne)
{
    const bool olderCopy = GetParam();
    // Whatever the downloaded bundle is called, it arrives as Quorvant.app.
    const QString bundle = makeBundle(downloads() + QStringLiteral("/Quorvant (1).app"));
    const QStringList original = listing(bundle);
    // The older copy holds a single file with other bytes, so the equal listing below shows that
    // it was replaced and not merged with the new one.
    if (olderCopy)
        writeFile(destination() + QStringLiteral("/bin/quorvant"), "old program", executable);

    EXPECT_TRUE(make(bundle).offerIfNeeded());

    // Covers the permissions, the bytes, the link texts and the empty folder, since the listing
    // has them all.
    EXPECT_EQ(listing(destination()), original);
    EXPECT_TRUE(QFileInfo(destination() + QStringLiteral("/bin/quorvant")).isExecutable());
    // Only the moved bundle is left in the Applications folder: no temporary copy.
    EXPECT_EQ(names(applications()), QStringList{QStringLiteral("Quorvant.app")});

    QStringList expectedTrash;
    if (olderCopy)
        expectedTrash << destination();
    // The older copy goes to the trash first and the running bundle after it.
    expectedTrash << bundle;
    EXPECT_EQ(trashed, expectedTrash);
    EXPECT_FALSE(QFileInfo::exists(bundle));
    if (olderCopy) {
        EXPECT_EQ(readFile(trashFolder() + QStringLiteral("/0/bin/quorvant")), QByteArray("old program"));
    }

    // With an older copy the full order is ask, trash, trash, start, quit; without one there is a
    // single trash.
    std::vector<std::string> expectedEvents{"ask"};
    if (olderCopy)
        expectedEvents.push_back("trash");
    expectedEvents.insert(expectedEvents.end(), {"trash", "start", "quit"});
    EXPECT_EQ(events, expectedEvents);
    EXPECT_EQ(startedProgram, destination() + QStringLiteral("/bin/quorvant"));
    EXPECT_TRUE(startedArguments.isEmpty());
    EXPECT_EQ(startedMarker, QStringLiteral("1")); // the new copy waits for this one to quit
    // The question is remembered after a refusal or a failure, but not after a move that worked.
    EXPECT_FALSE(asked());
}

INSTANTIATE_TEST_SUITE_P(OlderCopyAtDestination, RelocateMoveTest, ::testing::Bool());

// Run by the next test as an ordinary user, under the umask in QUORVANT_TEST_UMASK (octal): the
// moved bundle and the Applications folder made for it are 0755, so an update may replace it.
TEST_F(RelocateTest, DISABLED_TheMovedBundleIsReplaceableWhateverTheUmask)
{
    bool octal = false;
    // Read in base 8, so "022" becomes 18 in decimal. A missing or malformed value leaves octal
    // false, and the next line ends the test.
    const mode_t mask = mode_t(qEnvironmentVariable("QUORVANT_TEST_UMASK").toUInt(&octal, 8));
    ASSERT_TRUE(octal);
    ::umask(mask);
    const QString bundle = makeBundle(downloads() + QStringLiteral("/Quorvant.app"));
    // Qt keeps one hexadecimal digit each for owner, user, group and others, so 0x7775 is mode
    // 0775. The source is writable by its group, and the moved copy must still come out as 0755.
    ASSERT_TRUE(QFile::setPermissions(bundle, QFileDevice::Permissions(0x7775))) << "as unpacked under that umask";

    ASSERT_TRUE(make(bundle).offerIfNeeded());
    for (const QString& path : {applications(), destination()}) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        // The mask 07777 keeps the set-id and sticky bits in the comparison, so a stray one would
        // fail it.
        EXPECT_EQ(status.st_mode & 07777, 0755u) << path.toStdString();
        // Returns a reason when the path could not be replaced by this user; no value is the
        // result wanted.
        const std::optional<QString> refused = BundleSwap::notReplaceable(path, ::geteuid());
        EXPECT_FALSE(refused.has_value()) << refused.value_or(QString()).toStdString();
    }
}

TEST(RelocateAsAUser, TheMovedBundleIsReplaceableWhateverTheUmask)
{
    // 002 lets the group write, while 077 takes away every right of group and others: 0777 would
    // become 0700. Arriving at 0755 under each of them means the mode cannot be left to the umask.
    for (const char* mask : {"002", "022", "077"}) {
        SCOPED_TRACE(mask);
        // gtest skips names that begin with DISABLED_ in an ordinary run, so the test is named
        // explicitly here. The umask belongs to a whole process, and a child keeps the change away
        // from the other tests.
        const ChildRun run = runChildTest(QStringLiteral("RelocateTest.DISABLED_TheMovedBundleIsReplaceableWhateverTheUmask"),
                                          {{QStringLiteral("QUORVANT_TEST_UMASK"), QString::fromLatin1(mask)}}, true);
        EXPECT_TRUE(run.finished) << run.output.toStdString() << run.errors.toStdString();
    }
}

TEST_F(RelocateTest, AFailedTrashOfTheRunningBundleStillStartsTheNewCopy)
{
    const QString bundle = makeBundle(downloads() + QStringLiteral("/Quorvant.app"));
    const QStringList original = listing(bundle);
    // There is no older copy here, so the single trash call is the one for the running bundle,
    // made after the new copy is in place.
    trashWorks = false;

    EXPECT_TRUE(make(bundle).offerIfNeeded());

    EXPECT_EQ(listing(destination()), original);
    // The original stays where it was, so both copies exist afterwards.
    EXPECT_EQ(listing(bundle), original);
    EXPECT_EQ(events, (std::vector<std::string>{"ask", "trash", "start", "quit"}));
}

// Each failure leaves every file as it was: the running bundle, any older copy at the
// destination, and the Applications folder without a half-made copy.
struct Failure {
    const char* name;
    // Called once the bundle and any older copy exist, and before the listings are taken, so what
    // it changes belongs to the state that must be preserved.
    void (*arrange)(RelocateTest& test, const QString& applications, const QString& bundle);
    bool olderCopy;
};

class RelocateFailureTest : public RelocateTest, public ::testing::WithParamInterface<Failure> {
public:
    // Public because the arranging functions are plain lambdas outside the class and cannot reach
    // the protected member.
    void failTrash() { trashWorks = false; }
};

TEST_P(RelocateFailureTest, AFailedMoveChangesNothingIsRememberedAndAlerts)
{
    const Failure failure = GetParam();
    const QString bundle = makeBundle(downloads() + QStringLiteral("/Quorvant.app"));
    if (failure.olderCopy)
        writeFile(destination() + QStringLiteral("/bin/quorvant"), "old program", executable);
    failure.arrange(*this, applications(), bundle);
    // A skip or a fatal assertion inside arrange returns only from that function, so the test has
    // to look for it and stop by itself.
    if (IsSkipped() || HasFatalFailure())
        return;
    const QStringList original = listing(bundle);
    const bool hadApplications = QFileInfo::exists(applications());
    const QStringList applicationsBefore = hadApplications ? listing(applications()) : QStringList();

    EXPECT_FALSE(make(bundle).offerIfNeeded());

    EXPECT_TRUE(asked());
    EXPECT_EQ(listing(bundle), original);
    EXPECT_TRUE(trashed.isEmpty());
    EXPECT_TRUE(startedProgram.isEmpty());
    // Only the first and last events are fixed, because a trash attempt may lie between them: ask,
    // trash, alert when the older copy cannot be trashed.
    EXPECT_EQ(events.front(), "ask");
    EXPECT_EQ(events.back(), "alert");
    EXPECT_EQ(std::count(events.begin(), events.end(), "quit"), 0);
    if (QFileInfo(applications()).isDir()) {
        // One case took away the right to write, and the temporary directory needs it back to
        // delete its contents. The comparison is not affected, since a listing leaves out the mode
        // of its own root.
        QFile::setPermissions(applications(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(listing(applications()), applicationsBefore);
    }
    // Where there was no Applications folder before, one made during the attempt has to be gone
    // again.
    EXPECT_EQ(QFileInfo::exists(applications()), hadApplications);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RelocateFailureTest,
    ::testing::Values(
        Failure{"ReadOnlyApplicationsFolder",
                [](RelocateTest&, const QString& applications, const QString&) {
                    // The superuser may write regardless of the mode bits, so the move would
                    // succeed and the case would prove nothing.
                    if (::geteuid() == 0)
                        GTEST_SKIP() << "permissions do not bind the superuser";
                    QFile::setPermissions(applications, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                },
                true},
        Failure{"ApplicationsIsAFile",
                [](RelocateTest&, const QString& applications, const QString&) { writeFile(applications, "x"); },
                false},
        // A named pipe is nothing a bundle can hold: the copy stops half-way.
        Failure{"UncopyableEntryInTheBundle",
                [](RelocateTest&, const QString&, const QString& bundle) {
                    ASSERT_EQ(::mkfifo(QFile::encodeName(bundle + QStringLiteral("/share/zz-pipe")).constData(), 0600),
                              0);
                },
                true},
        Failure{"UncopyableEntryWithoutApplicationsFolder",
                [](RelocateTest&, const QString&, const QString& bundle) {
                    // Without an Applications folder beforehand, the failed copy has to take back
                    // both the partial bundle and the folder made to hold it.
                    ASSERT_EQ(::mkfifo(QFile::encodeName(bundle + QStringLiteral("/share/zz-pipe")).constData(), 0600),
                              0);
                },
                false},
        Failure{"OlderCopyCannotBeTrashed",
                [](RelocateTest& test, const QString&, const QString&) {
                    // The cast holds because this function is called only from a
                    // RelocateFailureTest, which passes itself.
                    static_cast<RelocateFailureTest&>(test).failTrash();
                },
                true}),
    [](const ::testing::TestParamInfo<Failure>& param) { return std::string(param.param.name); });

// The offer and the alert name the folder the bundle goes to, ~/Applications, in either
// language, and go through the program's own dialogs; the offer's answer is the user's.
TEST(RelocateAlerts, TheOfferAndTheAlertNameTheFolderInTheHomeAndGoThroughTheDialogs)
{
    ensureApplication();
    FakeDialogs dialogs;
    for (const bool answer : {true, false}) {
        dialogs.answer = answer;
        EXPECT_EQ(Relocate::offer(dialogs), answer);
    }
    Relocate::failureAlert(dialogs);
    // Two offers and one alert were made; the alert goes to its own list and does not count here.
    ASSERT_EQ(dialogs.questions.size(), 2);
    // The order is title, explanation, accepting button and declining button.
    EXPECT_EQ(dialogs.questions[0],
              (QStringList{QStringLiteral("Move Quorvant to ~/Applications?"),
                           QStringLiteral("Quorvant works best from ~/Applications: it can update itself there and "
                                          "stays put when you tidy Downloads."),
                           QStringLiteral("Move to ~/Applications"), QStringLiteral("Not now")}));
    // The fake keeps an alert as one string, with the title and the text joined by a line feed.
    EXPECT_EQ(dialogs.alerts, QStringList{QStringLiteral("Couldn't move Quorvant\nMove the Quorvant.app folder into "
                                                         "~/Applications yourself, then start Quorvant from there.")});

    // The English texts are checked before this point, because the translation applies once this
    // object is installed.
    const Translations indonesian(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    ASSERT_TRUE(indonesian.isInstalled());
    FakeDialogs translated;
    Relocate::offer(translated);
    Relocate::failureAlert(translated);
    ASSERT_EQ(translated.questions.size(), 1);
    const QStringList texts = translated.questions[0] + translated.alerts;
    EXPECT_EQ(texts[0], QStringLiteral("Pindahkan Quorvant ke ~/Applications?"));
    // Indexes 0 to 3 are the question's four texts and 4 is the alert. Index 3, the declining
    // button, is left out because it names no folder.
    for (const QString& text : {texts[1], texts[2], texts[4]}) {
        EXPECT_TRUE(text.contains(QStringLiteral("~/Applications"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("folder Applications"))) << text.toStdString();
    }
}
