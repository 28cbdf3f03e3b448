/*
 * Checks, with real lock files and local sockets, that one start holds the lock and that later
 * starts pass their file paths to it. claim() comes first: if it succeeds, the instance emits
 * filesReceived for paths arriving on its socket; if it fails, handOver() sends the paths instead.
 * The receiver needs its event loop, so tests hand over from a second thread while spinUntil turns
 * the loop in this one. Starts that might block run in a child process, which reads its folder
 * from an environment variable and prints the result for the parent to compare.
 */
#include "platform/SingleInstance.h"

#include "support/ChildTest.h"
#include "support/TestApplication.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <iostream>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Turns the event loop until the condition holds; the bound only keeps a broken build from
// hanging the test program.
bool spinUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer bound(20000);
    // The condition is tested before the deadline, so one that already holds succeeds without an
    // event being processed.
    while (!condition()) {
        if (bound.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A later start hands over from its own thread while this thread serves the first instance,
// as two processes would.
bool handOverFromAnotherThread(const SingleInstance& later, const QStringList& files)
{
    // The async policy is needed: a deferred call would start only at get(), and the wait below
    // would not see it become ready.
    std::future<bool> result = std::async(std::launch::async, [&] { return later.handOver(files); });
    spinUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // get() returns only once the thread is done with the hand-over, so the references it captured
    // stay valid throughout.
    return result.get();
}

// Gives the permission bits of the path itself without following a link; the mask drops the file
// type. A failed lstat is reported as a test failure and yields 0.
mode_t permissions(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// Gives each test a temporary folder that serves for both the lock and the socket, and an instance
// that has not claimed anything yet. Tests call claim() themselves, since some need to put files
// in the way first.
class SingleInstanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_first = std::make_unique<SingleInstance>(folder(), folder());
        // Each signal adds one entry, even for an empty list of files, so tests can tell a plain
        // second start from no signal and one hand-over from two.
        QObject::connect(m_first.get(), &SingleInstance::filesReceived,
                         [this](const QStringList& files) { m_received.append(files); });
    }

    QString folder() const { return m_dir.path(); }

    // Sends raw bytes as a peer and waits until the first instance closes the connection;
    // returns what it answered.
    QByteArray sendRaw(const QByteArray& bytes, bool closeAfterwards = false)
    {
        QLocalSocket peer;
        peer.connectToServer(m_first->socketPath());
        EXPECT_TRUE(peer.waitForConnected(5000));
        peer.write(bytes);
        // Data still waiting is written before the socket closes, so the message arrives whole and
        // only its ending is missing.
        if (closeAfterwards)
            peer.disconnectFromServer();
        QByteArray answer;
        EXPECT_TRUE(spinUntil([&] {
            // The answer may come in pieces, so each turn of the loop collects what is there; the
            // last readAll takes what arrived together with the close.
            answer += peer.readAll();
            return peer.state() == QLocalSocket::UnconnectedState;
        }));
        return answer + peer.readAll();
    }

    // Members are destroyed in reverse order, so the instance ends before the folder it works in
    // is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<SingleInstance> m_first;
    QList<QStringList> m_received;
};

} // namespace

// One later start hands over several times in turn. The paths hold a space, quotes and letters
// outside ASCII, which must survive the JSON they travel in.
TEST_F(SingleInstanceTest, ALaterStartHandsItsFilesToTheFirst)
{
    // The file name is 209 characters long: 200 plus the 9 of the suffix.
    const QString longName = QString(200, QLatin1Char('x')) + QStringLiteral(".quorvant");
    const QList<QStringList> cases = {
        {QStringLiteral("/home/u/Work.quorvant"), QStringLiteral("/tmp/ünïcode mode \"2\".QUORVANT")},
        {}, // a plain second start
        {QStringLiteral("/a/") + longName, QStringLiteral("/b/notes.txt")},
    };
    ASSERT_TRUE(m_first->claim());
    SingleInstance later(folder(), folder());
    ASSERT_FALSE(later.claim());

    for (const QStringList& files : cases) {
        m_received.clear();
        EXPECT_TRUE(handOverFromAnotherThread(later, files));
        // The signal is waited for on its own, so the test does not depend on whether it comes
        // before or after handOver returns.
        ASSERT_TRUE(spinUntil([&] { return !m_received.isEmpty(); }));
        // For the plain second start this expects one entry that is itself empty: the first
        // instance is told even when there is nothing to open.
        EXPECT_EQ(m_received, QList<QStringList>{files});
    }
}

// A connection can be queued by the system before the first instance takes it in, so a later start
// must go on waiting for its answer while the first one is busy.
TEST_F(SingleInstanceTest, AFirstInstanceBusyLongerThanAConnectionWaitsTakesTheFilesOnceFree)
{
    ASSERT_TRUE(m_first->claim());
    SingleInstance later(folder(), folder());
    ASSERT_FALSE(later.claim());
    const QStringList files{QStringLiteral("/home/u/Busy.quorvant")};
    std::future<bool> result = std::async(std::launch::async, [&] { return later.handOver(files); });
    // The first instance's thread is busy, as while it reads a long mode list, for longer than
    // a later start keeps trying to connect.
    const QDeadlineTimer busy(SingleInstance::timeoutMs + 1000);
    // The loop is empty on purpose. Processing events here would let the first instance answer,
    // and it would no longer be busy.
    while (!busy.hasExpired()) {
    }
    ASSERT_TRUE(spinUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(result.get());
    ASSERT_TRUE(spinUntil([&] { return !m_received.isEmpty(); }));
    EXPECT_EQ(m_received, QList<QStringList>{files});
}

TEST_F(SingleInstanceTest, RelativeFilesArriveAsAbsolutePaths)
{
    ASSERT_TRUE(m_first->claim());
    SingleInstance later(folder(), folder());
    ASSERT_FALSE(later.claim());

    // Paths are completed with the sender's working folder before they are sent. Qt reads a
    // leading ":" as a resource path, so the second name shows that it is treated as an ordinary
    // file.
    EXPECT_TRUE(handOverFromAnotherThread(later, {QStringLiteral("sub/Mode.quorvant"), QStringLiteral(":res.quorvant")}));
    ASSERT_TRUE(spinUntil([&] { return !m_received.isEmpty(); }));
    const QString here = QDir::currentPath();
    EXPECT_EQ(m_received.first(),
              QStringList({here + QStringLiteral("/sub/Mode.quorvant"), here + QStringLiteral("/:res.quorvant")}));
}

TEST_F(SingleInstanceTest, TheNextStartIsFirstOnceTheFirstHasEnded)
{
    ASSERT_TRUE(m_first->claim());
    {
        SingleInstance later(folder(), folder());
        EXPECT_FALSE(later.claim());
    }
    // Destroying the instance gives up the lock and removes the socket, which leaves room for the
    // next start.
    m_first.reset();
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/quorvant.socket")));

    SingleInstance next(folder(), folder());
    // The fixture's list is bound to m_first, which is gone, so the new first instance gets a list
    // of its own.
    QList<QStringList> received;
    QObject::connect(&next, &SingleInstance::filesReceived, [&](const QStringList& files) { received.append(files); });
    ASSERT_TRUE(next.claim());
    // A start that lost the race hands over to the new first instance.
    SingleInstance later(folder(), folder());
    ASSERT_FALSE(later.claim());
    EXPECT_TRUE(handOverFromAnotherThread(later, {QStringLiteral("/x.quorvant")}));
    ASSERT_TRUE(spinUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.first(), QStringList{QStringLiteral("/x.quorvant")});
}

TEST_F(SingleInstanceTest, TheLockAndSocketOfAnInstanceThatDiedAreTakenOver)
{
    // A real lock file's contents, with the process id of a process that has ended.
    QByteArray contents;
    {
        // The contents must be read while the model holds its lock, because QLockFile deletes the
        // file when it lets go at the end of this block.
        QLockFile model(folder() + QStringLiteral("/model.lock"));
        ASSERT_TRUE(model.tryLock(0));
        QFile file(folder() + QStringLiteral("/model.lock"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    // This gives the id of a process that has surely ended. The child leaves through _exit so that
    // none of the test program's exit handlers run in the copy, and the waitpid below reaps it, so
    // that not even a zombie keeps the id.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    // Only the first line, the process id, is replaced: with 5678 as the ended process,
    // "1234\nrest" becomes "5678\nrest".
    contents = QByteArray::number(ended) + contents.mid(contents.indexOf('\n'));
    {
        // Both files are closed at the end of this block, so their contents are on disk before the
        // claim reads them.
        QFile lock(m_first->lockPath());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(contents);
        // The dead instance's socket, left behind as an ordinary file.
        QFile socket(m_first->socketPath());
        // Opening creates an empty file at the socket's path. A socket cannot be bound to a path
        // that exists, so claim() has to clear it away.
        ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    }

    // Taking the lock is not enough: the hand-over below shows that the new instance also listens
    // where the old file was.
    ASSERT_TRUE(m_first->claim());
    SingleInstance later(folder(), folder());
    ASSERT_FALSE(later.claim());
    EXPECT_TRUE(handOverFromAnotherThread(later, {QStringLiteral("/y.quorvant")}));
    ASSERT_TRUE(spinUntil([&] { return !m_received.isEmpty(); }));
    EXPECT_EQ(m_received.first(), QStringList{QStringLiteral("/y.quorvant")});
}

// The lock is what a running instance holds, not what a file says: a file left behind, whatever
// it holds, is taken over, and a later start then hands its files to the one that took it.
TEST(LockFile, AFileNoRunningInstanceHoldsIsTakenOverAndOneThatIsHeldIsNot)
{
    // Each row prepares a lock file, or a holder of it, and starts an instance on it. Where nobody
    // holds the lock the start must win and be able to serve a later one; where somebody does, it
    // must lose without reporting a problem.
    ensureApplication();
    // 4,000 bytes are filled as 1,000 whole quint32 values and stay below the 4,096 bytes beyond
    // which a lock file is refused.
    QByteArray garbled(4000, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(garbled.data()), garbled.size() / 4);
    // As above, the child ends at once and is reaped, so its id belongs to no running process.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    // As a lock file names its owner: process, program, host, machine and boot.
    const auto owner = [](qint64 pid, const QByteArray& host, const QByteArray& machine) {
        return QByteArray::number(pid) + "\nquorvant\n" + host + '\n' + machine + '\n' + QSysInfo::bootUniqueId() + '\n';
    };
    const QByteArray here = QSysInfo::machineHostName().toUtf8();
    // Who holds the lock on the file, if anyone.
    enum class Holder {
        nobody,
        instance,
        earlierVersion
    };
    using enum Holder;
    // The third row names this very process, which is alive, but on another host and machine: a
    // start that looked at the process id alone would think the lock held. The last two rows have
    // no contents because their holder writes the file.
    const struct {
        const char* what;
        QByteArray contents;
        Holder holder;
    } cases[] = {
        {"empty", "", nobody},
        {"4,000 random bytes", garbled, nobody},
        {"another computer's, naming a process that runs here",
         owner(::getpid(), "elsewhere.example", "0123456789abcdef0123456789abcdef"), nobody},
        {"a process's that has gone", owner(ended, here, QSysInfo::machineUniqueId()), nobody},
        {"a running instance's", {}, instance},
        {"an earlier version's, held through QLockFile", {}, earlierVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString lock = dir.filePath(QStringLiteral("quorvant.lock"));
        SingleInstance running(dir.path(), dir.path());
        QLockFile earlier(lock);
        // Exactly one of the three happens in each row, and it must come before the start under
        // test claims. A lock taken here is held until the row ends.
        if (c.holder == Holder::instance)
            ASSERT_TRUE(running.claim());
        else if (c.holder == Holder::earlierVersion)
            ASSERT_TRUE(earlier.tryLock(0));
        else
            ASSERT_TRUE(TestFiles::writeAll(lock, c.contents));

        SingleInstance start(dir.path(), dir.path());
        const bool taken = c.holder == Holder::nobody;
        const bool claimed = start.claim();
        EXPECT_EQ(claimed, taken);
        // Losing to a running instance is the ordinary case of a second start, so problem() stays
        // empty for it too.
        EXPECT_EQ(start.problem(), QString());
        // Only a start that was meant to win and did can be asked to receive files.
        if (!claimed || !taken)
            continue;
        qint64 pid = 0;
        // The lock file must stay readable as a QLockFile's, so that a program using that class
        // finds the right owner in it.
        EXPECT_TRUE(QLockFile(lock).getLockInfo(&pid, nullptr, nullptr));
        EXPECT_EQ(pid, qint64(::getpid()));
        QStringList received;
        QObject::connect(&start, &SingleInstance::filesReceived, [&](const QStringList& files) { received = files; });
        SingleInstance later(dir.path(), dir.path());
        ASSERT_FALSE(later.claim());
        EXPECT_EQ(later.problem(), QString());
        EXPECT_TRUE(handOverFromAnotherThread(later, {QStringLiteral("/left.quorvant")}));
        EXPECT_TRUE(spinUntil([&] { return !received.isEmpty(); }));
    }
}

// Starts that find the same file left behind race for it: one of them wins, every time.
TEST(LockFile, OfStartsRacingForAFileLeftBehindExactlyOneWins)
{
    // Taking over a file left behind takes several steps, and two starts that mix them could both
    // believe they won. Many rounds with threads released together give such a mix a chance to
    // show.
    ensureApplication();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A runtime folder others may write to: no socket is made, only the lock is raced for.
    const QString shared = dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    // Eight instances on threads stand for eight processes, so the lock must also keep apart
    // instances within one process.
    constexpr int starts = 8;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // The leftover file grows by 10 bytes a round, from empty to 190, and is written anew each
        // time.
        ASSERT_TRUE(TestFiles::writeAll(dir.filePath(QStringLiteral("quorvant.lock")), QByteArray(round * 10, 'x')));
        // The instances live until the round ends. A winner destroyed earlier would free the lock,
        // and a slower thread could then rightly win as well.
        std::vector<std::unique_ptr<SingleInstance>> instances;
        for (int at = 0; at < starts; ++at)
            instances.push_back(std::make_unique<SingleInstance>(dir.path(), shared));
        // All threads wait here until the last one has started, so their claims overlap as far as
        // possible.
        std::latch ready(starts);
        std::atomic<int> won = 0;
        std::vector<std::thread> racers;
        for (int at = 0; at < starts; ++at) {
            // The index is captured by value because the loop changes it while the threads run.
            racers.emplace_back([&, at] {
                ready.arrive_and_wait();
                if (instances[at]->claim())
                    ++won;
            });
        }
        for (std::thread& racer : racers)
            racer.join();
        EXPECT_EQ(won, 1);
    }
}

// A message is a JSON array of absolute paths ended by a newline. Each row breaks one of these
// rules or a limit, and must bring neither an answer nor a signal.
TEST_F(SingleInstanceTest, MalformedOrOversizedMessagesAreDroppedWithoutASignal)
{
    // The JSON is valid and only its length is wrong: 3 bytes before the letters and 3 after them
    // make it 6 longer than the limit.
    const QByteArray tooLong = "[\"/" + QByteArray(SingleInstance::messageLimit, 'a') + "\"]\n";
    // One path more than allowed, each of them valid, so only the count can be the reason for
    // refusal.
    QByteArrayList paths(SingleInstance::pathLimit + 1, QByteArrayLiteral("\"/a.quorvant\""));
    const QByteArray tooManyPaths = '[' + paths.join(',') + "]\n";
    const struct {
        const char* what;
        QByteArray message;
        bool closeAfterwards;
    } cases[] = {
        {"not JSON", "hello\n", false},
        {"an object", "{\"files\":[\"/a.quorvant\"]}\n", false},
        {"a lone string", "\"/a.quorvant\"\n", false},
        {"a number among the paths", "[\"/a.quorvant\",3]\n", false},
        {"a nested array", "[[\"/a.quorvant\"]]\n", false},
        {"a relative path", "[\"a.quorvant\"]\n", false},
        {"a resource path", "[\":/a.quorvant\"]\n", false},
        {"trailing garbage", "[\"/a.quorvant\"] x\n", false},
        {"a valid list longer than the limit", tooLong, false},
        {"no newline within the limit", QByteArray(SingleInstance::messageLimit + 100, '['), false},
        {"closed before the newline", "[\"/a.quorvant\"]", true},
        {"more paths than one hand-over carries", tooManyPaths, false},
    };
    ASSERT_TRUE(m_first->claim());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty answer means the connection was closed without the "ok" line that an accepted
        // message gets.
        EXPECT_EQ(sendRaw(c.message, c.closeAfterwards), QByteArray());
        // One more turn of the loop, so that a signal still on its way would be seen by the check
        // below.
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_received.isEmpty());
    }

    // The first instance still serves well-formed messages, the largest one included.
    const QByteArray largest = "[\"/" + QByteArray(SingleInstance::messageLimit - 6, 'b') + "\"]\n";
    // The 6 bytes around the letters, the newline among them, are taken off the limit, so this
    // message meets it exactly.
    ASSERT_EQ(largest.size(), SingleInstance::messageLimit);
    EXPECT_EQ(sendRaw(largest), QByteArray("ok\n"));
    ASSERT_TRUE(spinUntil([&] { return !m_received.isEmpty(); }));
    // The path is the slash and the letters: 1 + (limit - 6) = limit - 5.
    EXPECT_EQ(m_received.first().value(0).size(), SingleInstance::messageLimit - 5);
}

TEST_F(SingleInstanceTest, ASilentPeerHoldsUpNobodyAndIsDisconnected)
{
    ASSERT_TRUE(m_first->claim());
    QLocalSocket silent;
    silent.connectToServer(m_first->socketPath());
    ASSERT_TRUE(silent.waitForConnected(5000));
    // Without a closing newline the message stays incomplete, so the first instance has to keep
    // this connection waiting.
    silent.write("[\"/half");

    SingleInstance later(folder(), folder());
    ASSERT_FALSE(later.claim());
    EXPECT_TRUE(handOverFromAnotherThread(later, {QStringLiteral("/z.quorvant")}));
    ASSERT_TRUE(spinUntil([&] { return !m_received.isEmpty(); }));
    // The silent peer is still connected after the other start has been served: connections are
    // handled side by side, not one after the other.
    EXPECT_EQ(silent.state(), QLocalSocket::ConnectedState);

    // The test only turns the event loop here, so it is the first instance that ends the
    // connection, within the bound of spinUntil.
    EXPECT_TRUE(spinUntil([&] { return silent.state() == QLocalSocket::UnconnectedState; }));
    // The half message has brought no signal of its own.
    EXPECT_EQ(m_received.size(), 1);
}

TEST_F(SingleInstanceTest, IdleConnectionsToTheLimitDoNotKeepALaterStartOut)
{
    ASSERT_TRUE(m_first->claim());
    // As many connections as are served at once, held by the same user, none of them sending.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // waitForConnected needs no help from the first instance's loop, since the system queues the
    // connections. They are taken in by the processEvents call after the loop.
    for (int at = 0; at < SingleInstance::peerLimit; ++at) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(m_first->socketPath());
        ASSERT_TRUE(idle.back()->waitForConnected(5000));
    }
    QCoreApplication::processEvents(); // all of them taken in

    SingleInstance later(folder(), folder());
    ASSERT_FALSE(later.claim());
    // This connection comes on top of a full set of idle ones and must still be served.
    EXPECT_TRUE(handOverFromAnotherThread(later, {QStringLiteral("/real.quorvant")}));
    ASSERT_TRUE(spinUntil([&] { return !m_received.isEmpty(); }));
    EXPECT_EQ(m_received, QList<QStringList>{{QStringLiteral("/real.quorvant")}});
    // The idle connections do not stay open for good either: each of them is closed from the other
    // side.
    EXPECT_TRUE(spinUntil([&] {
        return std::all_of(idle.cbegin(), idle.cend(),
                           [](const auto& peer) { return peer->state() == QLocalSocket::UnconnectedState; });
    }));
}

// The limit is checked on both sides of its edge and far beyond it. Too many paths fail as a
// whole; no shortened list arrives.
TEST_F(SingleInstanceTest, AHandOverCarriesAtMostThePathLimit)
{
    ASSERT_TRUE(m_first->claim());
    SingleInstance later(folder(), folder());
    ASSERT_FALSE(later.claim());
    const struct {
        qsizetype count;
        bool handedOver;
    } cases[] = {{SingleInstance::pathLimit, true}, {SingleInstance::pathLimit + 1, false}, {1000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        m_received.clear();
        QStringList files;
        for (qsizetype at = 0; at < c.count; ++at)
            files.append(QStringLiteral("/in/%1.quorvant").arg(at));
        EXPECT_EQ(handOverFromAnotherThread(later, files), c.handedOver);
        if (c.handedOver) {
            ASSERT_TRUE(spinUntil([&] { return !m_received.isEmpty(); }));
            // The files arrive in the order given and in a single signal, even at the limit.
            EXPECT_EQ(m_received, QList<QStringList>{files});
        } else {
            // The hand-over has already failed; turning the loop once more would bring out a
            // signal that came in spite of that.
            QCoreApplication::processEvents();
            EXPECT_TRUE(m_received.isEmpty());
        }
    }
}

TEST_F(SingleInstanceTest, AHandOverWithNobodyListeningFails)
{
    // Another process holds the lock but never listens (it hangs, or is still starting).
    QLockFile held(m_first->lockPath());
    // Taken through QLockFile directly, the lock has an owner but no socket belongs to it.
    ASSERT_TRUE(held.tryLock(0));
    // Here m_first plays the later start, and the refused claim is what leads it to the hand-over.
    ASSERT_FALSE(m_first->claim());
    // The call must come back with false, so that a start with nobody to talk to does not wait
    // forever.
    EXPECT_FALSE(m_first->handOver({QStringLiteral("/a.quorvant")}));
}

TEST_F(SingleInstanceTest, TheSocketIsTheUsersAlone)
{
    ASSERT_TRUE(m_first->claim());
    ASSERT_TRUE(QFile::exists(m_first->socketPath()));
    // The mask 077 keeps the bits of group and others: 0700 gives 0, while 0750 would give 050 and
    // fail.
    EXPECT_EQ(permissions(m_first->socketPath()) & 077, 0u);
    EXPECT_EQ(permissions(folder()) & 077, 0u);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderAPrivateOneIsMadeInTheTemporaryFolder)
{
    // The environment belongs to the whole process, so both variables are saved here and put back
    // before the first check; a failing check then cannot leave them changed for other tests.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray temporary = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(folder()));
    const QString fallback = SingleInstance::defaultRuntimeFolder();
    // A null array means the variable was not set, and it is removed again instead of being set to
    // an empty value.
    if (runtime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtime);
    if (temporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", temporary);

    // The user id in the name gives each user a separate folder inside a temporary folder that
    // many may share.
    EXPECT_EQ(fallback, folder() + QStringLiteral("/quorvant-") + QString::number(::getuid()));
    SingleInstance first(folder(), fallback);
    ASSERT_TRUE(first.claim());
    // The temporary folder may be open to others, so this one must be closed to everyone but its
    // owner.
    EXPECT_EQ(permissions(fallback), 0700u);
    EXPECT_TRUE(QFile::exists(first.socketPath()));
}

TEST_F(SingleInstanceTest, AFolderOthersCanWriteToIsNotUsed)
{
    const QString shared = folder() + QStringLiteral("/shared");
    ASSERT_TRUE(QDir().mkdir(shared));
    // The mode is set by a separate call because the umask would take bits away from a folder as
    // it is made.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);

    // The lock, kept apart, is still taken; no socket is made where others could replace it,
    // and a later start learns that it can hand nothing over.
    SingleInstance first(folder(), shared);
    // The lock folder and the runtime folder are judged apart: a runtime folder that others can
    // write to costs the socket, not the claim.
    EXPECT_TRUE(first.claim());
    EXPECT_TRUE(QFile::exists(first.lockPath()));
    EXPECT_FALSE(QFile::exists(shared + QStringLiteral("/quorvant.lock")));
    EXPECT_FALSE(QFile::exists(first.socketPath()));

    SingleInstance later(folder(), shared);
    // The later start is refused as usual, but this time problem() says why its files cannot be
    // passed on, naming the folder.
    EXPECT_FALSE(later.claim());
    EXPECT_EQ(later.problem(), QStringLiteral("Quorvant is already running, and files cannot be handed over to it: ")
                                   + shared + QStringLiteral(" is not private to this user"));
}

TEST_F(SingleInstanceTest, TheLockIsTakenOnlyInAFolderOfTheUsersOwn)
{
    // Makes a step that creates the folder with exactly this mode. The inner function keeps its
    // own copy of the mode, and chmod follows mkpath so that the umask has no say.
    const auto folderWithMode = [](mode_t mode) {
        return [mode](const QString& path) {
            return QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
        };
    };
    // Write access for the user's group is accepted and left as it is; write access for others,
    // another owner or a file in the folder's place is refused. An empty refusal marks the rows
    // where the lock is taken.
    const struct {
        const char* what;
        // Prepares the lock folder; false when this user cannot.
        std::function<bool(const QString&)> prepare;
        // The folder's permissions once the lock is taken, or why it is not, after its path.
        mode_t mode;
        const char* refusal;
    } cases[] = {
        {"missing, with the folder above it", [](const QString&) { return true; }, 0700, ""},
        {"writable by the user's group", folderWithMode(0770), 0770, ""},
        {"writable by others", folderWithMode(0777), 0, " is not private to this user"},
        {"another user's",
         [](const QString& path) {
             // Giving a folder to another user takes the superuser, so for anyone else this step
             // fails and the row is skipped.
             return QDir().mkpath(path) && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
         },
         0, " is not private to this user"},
        {"a file",
         [](const QString& path) {
             QFile file(path);
             return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly);
         },
         0, " is not a folder"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row works in a numbered folder of its own. The lock folder lies two levels below
        // it, so the first row also needs the level in between to be made.
        const QString base = folder() + QLatin1Char('/') + QString::number(++index);
        const QString lockFolder = base + QStringLiteral("/data/Quorvant");
        if (!c.prepare(lockFolder)) {
            // Lacking the superuser's rights is the only excuse for a step that fails; for the
            // superuser it is an error.
            ASSERT_NE(::geteuid(), 0u);
            std::cerr << "skipped, it needs the superuser: " << c.what << '\n';
            continue;
        }
        SingleInstance instance(lockFolder, base + QStringLiteral("/runtime"));
        const bool taken = *c.refusal == '\0';
        EXPECT_EQ(instance.claim(), taken);
        // A refused claim leaves no lock file behind in a folder it does not accept.
        EXPECT_EQ(QFile::exists(instance.lockPath()), taken);
        if (taken) {
            EXPECT_EQ(instance.problem(), QString());
            // A folder made by claim() gets 0700, while one that was there keeps its mode, 0770 in
            // the second row.
            EXPECT_EQ(permissions(lockFolder), c.mode);
        } else {
            EXPECT_EQ(instance.problem(), QStringLiteral("Quorvant cannot lock its data folder: ") + lockFolder
                                              + QLatin1String(c.refusal));
            EXPECT_FALSE(QFile::exists(instance.socketPath()));
        }
    }
}

namespace {

// Shared by the child test, which reads the folder from it, and the table test, which sets it.
const char lockChildVariable[] = "QUORVANT_TEST_LOCK_FOLDER";

} // namespace

// Not a test of its own: the start made by the table test below, as an ordinary user. It claims
// the lock in the folder it is given and says what came of it.
TEST(LockFileChild, DISABLED_Claims)
{
    const QString folder = qEnvironmentVariable(lockChildVariable);
    // Keeps the test harmless when someone runs the disabled tests without the table test's
    // variable.
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the table test";
    ensureApplication();
    SingleInstance instance(folder, folder + QStringLiteral("/runtime"));
    const bool claimed = instance.claim();
    // The parent looks for exactly this text, so its wording and line breaks must match the check
    // there. endl also flushes it before the process ends.
    std::cout << "claimed: " << (claimed ? "yes" : "no") << "\nproblem: " << instance.problem().toStdString()
              << std::endl;
}

// The start runs in a child process as an unprivileged user, ended at a deadline far beyond any
// start that does not block: a lock that held it would fail its row, not hang this program.
TEST(LockFile, AnythingButALockFileIsNamedForRemovalAndNeverHoldsTheStart)
{
    // The lock folders and the objects in them are given to this user, so that a refusal comes
    // from what the object is and not from who owns it.
    const uid_t user = childUser(true);
    const gid_t group = childGroup(true);
    // Makes a file of the given size and mode. The mode comes last, after the file has been opened
    // and resized.
    const auto regular = [](qint64 size, mode_t mode) {
        return [size, mode](const QByteArray& path) {
            QFile file(QFile::decodeName(path));
            return file.open(QIODevice::WriteOnly) && file.resize(size) // sparse: no disk space taken
                && ::chmod(path.constData(), mode) == 0;
        };
    };
    // Some of these would hold up a careless start: opening a pipe for reading waits for a writer,
    // and reading /dev/zero finds no end. The unreadable file needs an ordinary user, because mode
    // 0000 does not stop the superuser.
    const struct {
        const char* what;
        std::function<bool(const QByteArray& path)> make; // nothing to make when empty
        const char* reason;                               // empty: the lock is taken
    } cases[] = {
        {"none yet", {}, ""},
        {"a pipe", [](const QByteArray& path) { return ::mkfifo(path.constData(), 0644) == 0; },
         "not a regular file"},
        {"a link to /dev/zero", [](const QByteArray& path) { return ::symlink("/dev/zero", path.constData()) == 0; },
         "not a regular file"},
        {"a link to nothing",
         [](const QByteArray& path) { return ::symlink((path + ".gone").constData(), path.constData()) == 0; },
         "a link to nothing"},
        {"a link to a file",
         [](const QByteArray& path) {
             return QFile(QFile::decodeName(path + ".real")).open(QIODevice::WriteOnly)
                 && ::symlink((path + ".real").constData(), path.constData()) == 0;
         },
         "a link"},
        {"a folder", [](const QByteArray& path) { return ::mkdir(path.constData(), 0700) == 0; },
         "not a regular file"},
        {"larger than any lock", regular(100 * 1024 * 1024, 0600), "larger than 4096 bytes"},
        {"unreadable", regular(0, 0000), "Permission denied"},
    };

    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // A temporary folder is open to its owner alone, so the child could not reach its row's folder
    // without owning this one.
    ASSERT_EQ(::chown(QFile::encodeName(base.path()).constData(), user, group), 0);
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = base.filePath(QString::number(++row));
        ASSERT_TRUE(QDir().mkdir(folder));
        // The folder itself must pass as private; otherwise the claim would fail because of it and
        // the lock file would not be the reason.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        const QString lock = folder + QStringLiteral("/quorvant.lock");
        const QByteArray native = QFile::encodeName(lock);
        if (c.make) {
            ASSERT_TRUE(c.make(native));
            // lchown changes the link itself. A plain chown would follow it and change the owner
            // of /dev/zero, or fail on the link to nothing.
            ASSERT_EQ(::lchown(native.constData(), user, group), 0);
        }
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), user, group), 0);

        // The child gets the folder through its environment and 20 seconds to finish.
        const ChildRun child = runChildTest(QStringLiteral("LockFileChild.DISABLED_Claims"),
                                            {{QString::fromLatin1(lockChildVariable), folder}}, true, 20000);
        EXPECT_TRUE(child.finished) << "the start blocked or failed:\n"
                                    << child.output.toStdString() << child.errors.toStdString();
        if (!child.finished)
            continue;
        // An empty reason marks the one row in which nothing is in the way.
        const bool taken = *c.reason == '\0';
        const QString problem =
            taken ? QString()
                  : QStringLiteral("Quorvant cannot lock its data folder: %1 is not a usable lock file (%2); remove "
                                   "it and start Quorvant again")
                        .arg(lock, QLatin1String(c.reason));
        // The line break after the problem is part of the match, so an empty problem has to be an
        // empty line and no unexpected text can follow it.
        EXPECT_TRUE(child.output.contains("claimed: " + QByteArray(taken ? "yes" : "no") + "\nproblem: "
                                          + problem.toUtf8() + "\n"))
            << child.output.toStdString();
        // What was there is left for the user to look at and remove.
        struct stat after {};
        // lstat looks at the entry itself, so the link to nothing still counts as there. Where the
        // lock was taken, the child has removed its file on ending, and the call fails with -1.
        EXPECT_EQ(::lstat(native.constData(), &after), taken ? -1 : 0);
    }
}
