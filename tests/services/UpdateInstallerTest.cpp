// Installing releases served by a scripted server on 127.0.0.1: good and bad archives, bad
// signatures, and bundles that may not be replaced. Whatever fails, the running bundle stays as
// it was and no work folder is left beside it.

#include "core/PreferenceKeys.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "services/BundleSwap.h"
#include "services/Updates.h"
#include "support/ReleaseKit.h"
#include "support/TestApplication.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using ReleaseKit::treeOf;

using namespace std::chrono_literals;
using Answer = TestHttpServer::Answer;
using Entry = ReleaseKit::Entry;
using Problem = UpdateInstaller::Problem;

const QString archivePath = QStringLiteral("/Quorvant.zip");
const QString signaturePath = QStringLiteral("/Quorvant.zip.sig");

bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    file.close();
    return ok && (permissions == QFile::Permissions{} || file.setPermissions(permissions));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Who installs: an ordinary user who owns the bundle. As the superuser the folders are given to
// "nobody"; the installer only looks at owners and permissions, never at who runs it.
uid_t installingUser()
{
    return ::geteuid() == 0 ? 65534 : ::geteuid();
}

class UpdateInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(bundle() + QStringLiteral("/bin")));
        ASSERT_TRUE(writeFile(bundle() + QStringLiteral("/Info.json"),
                              R"({"CFBundleIdentifier": "quorvant", "CFBundleShortVersionString": "1.4"})"));
        ASSERT_TRUE(writeFile(bundle() + QStringLiteral("/bin/quorvant"), "#!/bin/sh\n",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        giveToUser(applications());
        giveToUser(bundle());
        before = treeOf(applications());
        bundleBefore = treeOf(bundle());
    }

    void TearDown() override
    {
        // The running bundle as it was, and nothing else beside it.
        if (expectUntouched) {
            EXPECT_EQ(treeOf(applications()), before);
        }
    }

    QString applications() const { return home.filePath(QStringLiteral("Applications")); }
    QString bundle() const { return applications() + QStringLiteral("/Quorvant.app"); }
    QString served(const QString& name) const { return home.filePath(QStringLiteral("served/") + name); }

    void giveToUser(const QString& path) const
    {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), installingUser(), 65534), 0);
        }
    }

    UpdateInstaller::Setup setup()
    {
        UpdateInstaller::Setup made;
        made.bundle = Bundle(bundle());
        made.publicKey = key.publicKey();
        made.user = installingUser();
        made.processId = 4242;
        made.startSwap = [this](const QString& program, const QStringList& arguments) {
            swaps.append(QStringList{program} + arguments);
            return swapStarts;
        };
        made.log = [this](const QString& line) { logged.append(line); };
        made.limits.timeout = 1500ms;
        made.limits.unpacked = {20, 1'000'000};
        return made;
    }

    // Serves `entries` as the archive, signed by `signer`.
    void serve(const QList<Entry>& entries, const ReleaseKit::SigningKey& signer)
    {
        const QString zip = served(QStringLiteral("Quorvant.zip"));
        QDir().mkpath(QFileInfo(zip).absolutePath());
        QFile::remove(zip);
        ASSERT_TRUE(ReleaseKit::writeZip(zip, entries));
        server.answer(archivePath, {.bodyFile = zip});
        server.answer(signaturePath, {.body = signer.sign(zip)});
    }

    UpdateRelease release() const { return {QStringLiteral("2.0"), server.url(archivePath), {}}; }

    std::optional<Problem> install(UpdateInstaller::Setup made)
    {
        UpdateInstaller installer(network, std::move(made));
        bool done = false;
        std::optional<Problem> problem;
        installer.install(release(), [&](std::optional<Problem> outcome) {
            problem = outcome;
            done = true;
        });
        EXPECT_FALSE(done) << "the outcome comes in a later turn";
        EXPECT_TRUE(processEventsUntil([&done] { return done; }, 60000));
        return problem;
    }
    std::optional<Problem> install() { return install(setup()); }

    QStringList workFolders() const
    {
        return QDir(applications()).entryList({UpdateInstaller::workFolderPrefix() + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden);
    }

    ApplicationFirst application;
    QTemporaryDir home;
    QNetworkAccessManager network;
    TestHttpServer server;
    ReleaseKit::SigningKey key;
    QList<QStringList> swaps;
    bool swapStarts = true;
    QStringList logged;
    QString before;
    QString bundleBefore;
    bool expectUntouched = true;
};

TEST_F(UpdateInstallerTest, ANewerSignedBuildIsUnpackedBesideTheBundleAndSwappedIn)
{
    QList<Entry> entries = ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("2.0"));
    entries.append(Entry{QStringLiteral("Quorvant.app/share/readme.txt"), Entry::Kind::file, "hello", {}, {}, 0666});
    entries.append(Entry{QStringLiteral("Quorvant.app/share/same.txt"), Entry::Kind::link, {}, {}, QStringLiteral("readme.txt")});
    entries.append(Entry{QStringLiteral("Quorvant.app/lib"), Entry::Kind::folder, {}, {}, {}, 0555});
    serve(entries, key);
    expectUntouched = false;

    EXPECT_EQ(install(), std::nullopt) << logged.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(swaps.size(), 1);
    const QStringList work = workFolders();
    ASSERT_EQ(work.size(), 1);
    const QString workFolder = applications() + QLatin1Char('/') + work[0];
    const QString newBundle = workFolder + QStringLiteral("/unpacked/Quorvant.app");
    EXPECT_EQ(swaps[0], QStringList{BundleSwap::shell} + BundleSwap::arguments(4242, bundle(), newBundle, workFolder));

    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(workFolder).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "the work folder is private";
    EXPECT_EQ(QDir(workFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("lock"), QStringLiteral("unpacked")}))
        << "the archive is gone once unpacked";
    EXPECT_TRUE(readFile(newBundle + QStringLiteral("/Info.json")).contains("\"2.0\""));
    EXPECT_TRUE(QFileInfo(newBundle + QStringLiteral("/bin/quorvant")).isExecutable());
    ASSERT_EQ(::stat(QFile::encodeName(newBundle + QStringLiteral("/share/readme.txt")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u) << "others never get to write";
    ASSERT_EQ(::stat(QFile::encodeName(newBundle + QStringLiteral("/lib")).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0755u) << "folders stay the owner's to change";
    EXPECT_EQ(QFileInfo(newBundle + QStringLiteral("/share/same.txt")).symLinkTarget(),
              newBundle + QStringLiteral("/share/readme.txt"));
    EXPECT_EQ(treeOf(bundle()), bundleBefore) << "the running bundle is the swap's to replace";

    const QList<TestHttpServer::Request> asked = server.requests();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].path, signaturePath.toUtf8()) << "the small signature comes first";
    EXPECT_EQ(asked[1].path, archivePath.toUtf8());
    EXPECT_EQ(asked[1].headers.value("accept"), "application/zip");
    QDir(workFolder).removeRecursively();
}

// What is swapped in is the archive's build, whatever version the feed named: the log names it.
TEST_F(UpdateInstallerTest, TheLogNamesTheVersionTheArchiveHolds)
{
    const struct {
        const char* archived;
        const char* line;
    } cases[] = {
        {"2.0", "update 2.0 verified; swapping it in"},
        {"1.5", "update 1.5 verified (the feed named 2.0); swapping it in"},
        {"3.0", "update 3.0 verified (the feed named 2.0); swapping it in"},
    };
    expectUntouched = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archived);
        serve(ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QString::fromUtf8(c.archived)), key);
        logged.clear();
        EXPECT_EQ(install(), std::nullopt);
        EXPECT_EQ(logged, QStringList{QString::fromUtf8(c.line)});
        for (const QString& work : workFolders())
            QDir(applications() + QLatin1Char('/') + work).removeRecursively();
    }
}

// Each bad archive or signature is refused with its problem, the running bundle untouched and
// no work folder left.
TEST_F(UpdateInstallerTest, BadArchivesAndSignaturesAreRefused)
{
    const QList<Entry> good = ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("2.0"));
    ReleaseKit::SigningKey otherKey;
    const auto plus = [&good](QList<Entry> more) { return good + more; };
    const struct {
        const char* what;
        QList<Entry> entries;
        bool wrongKey = false;
        std::function<void(TestHttpServer&, const QString& zip)> change; // after serving
        Problem problem;
        const char* why; // in the log line
    } cases[] = {
        {"signed with another key", good, true, {}, Problem::notTrusted, "the signature does not match the archive"},
        {"a byte changed after signing", good, false,
         [](TestHttpServer& http, const QString& zip) {
             QByteArray bytes = readFile(zip);
             bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
             http.answer(archivePath, {.body = bytes});
         },
         Problem::notTrusted, "the signature does not match the archive"},
        {"no signature", good, false,
         [](TestHttpServer& http, const QString&) { http.answer(signaturePath, {.status = 404}); }, Problem::notTrusted, "no signature (status 404)"},
        {"a signature of the wrong size", good, false,
         [](TestHttpServer& http, const QString&) { http.answer(signaturePath, {.body = QByteArray(63, 'x')}); },
         Problem::notTrusted, "the signature has 63 bytes, not 64"},
        {"the same version", ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("1.4")), false, {}, Problem::notTrusted, "the archive holds version 1.4, not newer than 1.4"},
        {"an older version", ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("1.3.9")), false, {}, Problem::notTrusted, "the archive holds version 1.3.9, not newer than 1.4"},
        {"a bundle under another name", ReleaseKit::bundle(QStringLiteral("Quorvant 2.app"), QStringLiteral("2.0")), false, {}, Problem::notTrusted, "the archive holds no Quorvant.app"},
        {"another program",
         {Entry{QStringLiteral("Quorvant.app/Info.json"), Entry::Kind::file,
                R"({"CFBundleIdentifier": "other", "CFBundleShortVersionString": "2.0"})"},
          Entry{QStringLiteral("Quorvant.app/bin/quorvant"), Entry::Kind::file, "#!/bin/sh\n", {}, {}, 0755}},
         false,
         {},
         Problem::notTrusted,
         "the archive's Quorvant.app is not this program"},
        {"no program",
         {Entry{QStringLiteral("Quorvant.app/Info.json"), Entry::Kind::file,
                R"({"CFBundleIdentifier": "quorvant", "CFBundleShortVersionString": "2.0"})"}},
         false,
         {},
         Problem::notTrusted,
         "the archive's Quorvant.app has no program"},
        {"a program that is a link", plus({Entry{QStringLiteral("Quorvant.app/bin/quorvant"), Entry::Kind::link, {}, {}, QStringLiteral("../Info.json")}}), false, {}, Problem::notTrusted, "the archive's Quorvant.app has no program"},
        {"an entry climbing out", plus({Entry{QStringLiteral("Quorvant.app/../../escaped"), Entry::Kind::file, "x"}}), false, {}, Problem::notTrusted, "the entry \"Quorvant.app/../../escaped\" leaves the folder"},
        {"an absolute path", plus({Entry{home.filePath(QStringLiteral("escaped")), Entry::Kind::file, "x"}}), false, {}, Problem::notTrusted, "/escaped\" leaves the folder"},
        {"a link leaving the folder",
         plus({Entry{QStringLiteral("Quorvant.app/share"), Entry::Kind::link, {}, {}, QStringLiteral("../../..")}}),
         false,
         {},
         Problem::notTrusted,
         "the link \"Quorvant.app/share\" leads out of the folder"},
        {"a file written through a link",
         {Entry{QStringLiteral("Quorvant.app"), Entry::Kind::link, {}, {}, QStringLiteral(".")},
          Entry{QStringLiteral("Quorvant.app/x"), Entry::Kind::file, "x"}},
         false,
         {},
         Problem::notTrusted,
         "Cannot extract through symlink"},
        {"more entries than allowed",
         [&good] {
             QList<Entry> many = good;
             for (int i = 0; i < 20; ++i)
                 many.append(Entry{QStringLiteral("Quorvant.app/f%1").arg(i), Entry::Kind::file, "x"});
             return many;
         }(),
         false,
         {},
         Problem::notTrusted,
         "the archive holds more than 20 entries"},
        {"more bytes than allowed", plus({Entry{QStringLiteral("Quorvant.app/big"), Entry::Kind::file, QByteArray(1'000'001, 'z')}}), false, {}, Problem::notTrusted, "the archive unpacks to more than 1000000 bytes"},
        {"not a zip archive", {}, false, [this](TestHttpServer& http, const QString&) {
             const QString text = served(QStringLiteral("plain.txt"));
             writeFile(text, "just text");
             http.answer(archivePath, {.bodyFile = text});
             http.answer(signaturePath, {.body = key.sign(text)});
         },
         Problem::notTrusted,
         "the archive cannot be opened"},
        {"the archive missing", good, false, [](TestHttpServer& http, const QString&) { http.answer(archivePath, {.status = 404}); }, Problem::download, "the archive cannot be fetched: status 404"},
        {"the archive cut short", good, false, [](TestHttpServer& http, const QString& zip) {
             http.answer(archivePath, {.bodyFile = zip, .stopAfter = QFileInfo(zip).size() / 2});
         },
         Problem::download, "the archive cannot be fetched"},
        {"the archive stalling", good, false, [](TestHttpServer& http, const QString&) { http.answer(archivePath, {.stall = true}); }, Problem::download, "the archive cannot be fetched"},
        {"the signature stalling", good, false, [](TestHttpServer& http, const QString&) { http.answer(signaturePath, {.stall = true}); }, Problem::download, "the signature cannot be fetched"},
        {"the archive redirected to another port", good, false, [](TestHttpServer& http, const QString&) {
             http.answer(archivePath, {.status = 302, .headers = {{"Location", "http://127.0.0.1:1/Quorvant.zip"}}});
         },
         Problem::download, "the archive cannot be fetched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        logged.clear();
        serve(c.entries, c.wrongKey ? otherKey : key);
        if (c.change)
            c.change(server, served(QStringLiteral("Quorvant.zip")));
        EXPECT_EQ(install(), c.problem);
        EXPECT_TRUE(swaps.isEmpty());
        EXPECT_TRUE(workFolders().isEmpty());
        EXPECT_EQ(treeOf(applications()), before);
        EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("escaped"))));
        EXPECT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged.value(0).startsWith(QStringLiteral("update 2.0 not installed: ")));
        EXPECT_TRUE(logged.value(0).contains(QString::fromUtf8(c.why))) << logged.value(0).toStdString();
    }
}

// However steadily bytes come, a transfer ends at its deadline: for the signature a fixed time,
// for the archive that time and what its announced size takes at the floor rate.
TEST_F(UpdateInstallerTest, TransfersThatTrickleEndAtTheirDeadline)
{
    serve(ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("2.0")), key);
    const QString zip = served(QStringLiteral("Quorvant.zip"));
    const QByteArray signature = key.sign(zip);
    const struct {
        const char* what;
        QString path;
        Answer answer;
        const char* why;
    } cases[] = {
        {"the signature, a byte every 100 ms", signaturePath, {.body = signature, .trickleMs = 100}, "the signature cannot be fetched: not done in time"},
        {"the archive, a byte every 100 ms", archivePath, {.bodyFile = zip, .trickleMs = 100}, "the archive cannot be fetched: not done in time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        serve(ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("2.0")), key);
        server.answer(c.path, c.answer);
        logged.clear();
        UpdateInstaller::Setup made = setup();
        made.limits.deadline = 1000ms; // each byte comes well within the 1.5 s of silence allowed
        made.limits.floorBytesPerSecond = 1'000'000;
        EXPECT_EQ(install(std::move(made)), Problem::download);
        EXPECT_TRUE(swaps.isEmpty());
        EXPECT_TRUE(workFolders().isEmpty());
        EXPECT_TRUE(logged.value(0).contains(QString::fromUtf8(c.why))) << logged.value(0).toStdString();
    }
}

// The archive's address follows the feed's own rule: https, or plain http to this computer by
// any of its names; anything else is refused before a byte is asked for.
TEST_F(UpdateInstallerTest, ArchiveAddressesFollowTheFeedsRule)
{
    serve(ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("2.0")), key);
    const QString port = QString::number(server.port());
    const struct {
        QString url;
        std::optional<Problem> problem;
    } cases[] = {
        {QStringLiteral("http://localhost:%1/Quorvant.zip").arg(port), std::nullopt},
        {QStringLiteral("http://127.0.0.1:%1/Quorvant.zip").arg(port), std::nullopt},
        {QStringLiteral("http://user@127.0.0.1:%1/Quorvant.zip").arg(port), Problem::notTrusted},
        {QStringLiteral("ftp://127.0.0.1:%1/Quorvant.zip").arg(port), Problem::notTrusted},
        {QStringLiteral("http://192.0.2.1:%1/Quorvant.zip").arg(port), Problem::notTrusted},
    };
    expectUntouched = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const qsizetype asked = server.requests().size();
        UpdateInstaller installer(network, setup());
        std::optional<std::optional<Problem>> outcome;
        installer.install({QStringLiteral("2.0"), QUrl(c.url), {}}, [&](std::optional<Problem> problem) { outcome = problem; });
        ASSERT_TRUE(processEventsUntil([&outcome] { return outcome.has_value(); }, 60000));
        EXPECT_EQ(*outcome, c.problem) << logged.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(server.requests().size() > asked, !c.problem.has_value());
        for (const QString& work : workFolders())
            QDir(applications() + QLatin1Char('/') + work).removeRecursively();
    }
}

// The transfer stops at 100,000,000 bytes, whether or not the server says how large it is; one
// byte less passes (and then fails the signature, which shows it got that far).
TEST_F(UpdateInstallerTest, ArchivesStopAtTheirSizeLimitWhileStreaming)
{
    server.answer(signaturePath, {.body = QByteArray(64, 's')});
    const struct {
        const char* what;
        qint64 bytes;
        bool announced;
        Problem problem;
    } cases[] = {
        {"99,999,999 bytes announced", 99'999'999, true, Problem::notTrusted},
        {"100,000,000 bytes announced", 100'000'000, true, Problem::download},
        {"100,000,000 bytes unannounced", 100'000'000, false, Problem::download},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.answer(archivePath, {.generatedBytes = c.bytes, .contentLength = c.announced});
        EXPECT_EQ(install(), c.problem);
        EXPECT_TRUE(workFolders().isEmpty());
    }
}

// Nothing is fetched for a bundle that may not be replaced, or without a release key.
TEST_F(UpdateInstallerTest, ABundleThatMayNotBeReplacedOrAnUnkeyedBuildFetchesNothing)
{
    serve(ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("2.0")), key);
    const QByteArray folder = QFile::encodeName(applications());
    const QByteArray app = QFile::encodeName(bundle());
    const struct {
        const char* what;
        std::function<void(UpdateInstaller::Setup&)> change;
        std::function<void()> undo;
        Problem problem;
    } cases[] = {
        {"no bundle", [](UpdateInstaller::Setup& s) { s.bundle.reset(); }, {}, Problem::notWritable},
        {"the superuser", [](UpdateInstaller::Setup& s) { s.user = 0; }, {}, Problem::notWritable},
        {"another user's bundle", [](UpdateInstaller::Setup& s) { s.user = installingUser() + 1; }, {}, Problem::notWritable},
        {"a folder others may write to", [folder](UpdateInstaller::Setup&) { ::chmod(folder.constData(), 0777); },
         [folder] { ::chmod(folder.constData(), 0755); }, Problem::notWritable},
        {"a folder the group may write to", [folder](UpdateInstaller::Setup&) { ::chmod(folder.constData(), 0775); },
         [folder] { ::chmod(folder.constData(), 0755); }, Problem::notWritable},
        {"a read-only folder", [folder](UpdateInstaller::Setup&) { ::chmod(folder.constData(), 0555); },
         [folder] { ::chmod(folder.constData(), 0755); }, Problem::notWritable},
        {"a read-only bundle", [app](UpdateInstaller::Setup&) { ::chmod(app.constData(), 0555); },
         [app] { ::chmod(app.constData(), 0755); }, Problem::notWritable},
        {"no key in the build", [](UpdateInstaller::Setup& s) { s.publicKey.clear(); }, {}, Problem::notTrusted},
        {"a key that is no Ed25519 key",
         [](UpdateInstaller::Setup& s) {
             s.publicKey = QStringLiteral("MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEWOVNq2sDf0ZE4JbGH4TPSXLXFRiTAgJVBXjMOAz0S8KuAXyj"
                                          "sqUbXdqiWwLNQf5eR6JQ+zVjjRW1Jc2+cGR9ag==");
         },
         {},
         Problem::notTrusted},
        {"a key that is no base64", [](UpdateInstaller::Setup& s) { s.publicKey = QStringLiteral("not a key!"); }, {}, Problem::notTrusted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateInstaller::Setup made = setup();
        c.change(made);
        const QString changed = treeOf(applications());
        EXPECT_EQ(install(std::move(made)), c.problem);
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_TRUE(workFolders().isEmpty());
        EXPECT_EQ(treeOf(applications()), changed);
        if (c.undo)
            c.undo();
    }
}

TEST_F(UpdateInstallerTest, ASwapThatCannotStartLeavesNothingBehind)
{
    serve(ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("2.0")), key);
    swapStarts = false;
    EXPECT_EQ(install(), Problem::notWritable);
    EXPECT_EQ(swaps.size(), 1);
    EXPECT_TRUE(workFolders().isEmpty());
}

TEST_F(UpdateInstallerTest, AnInstallationCutShortByTheEndOfTheProgramLeavesNothing)
{
    serve(ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("2.0")), key);
    server.answer(archivePath, {.generatedBytes = 50'000'000, .stallAfter = 100'000});
    {
        UpdateInstaller installer(network, setup());
        installer.install(release(), [](std::optional<Problem>) { ADD_FAILURE() << "the installation ended"; });
        // Until part of the archive is on disk.
        ASSERT_TRUE(processEventsUntil([this] {
            const QStringList work = workFolders();
            return work.size() == 1
                && QFileInfo(applications() + QLatin1Char('/') + work[0] + QStringLiteral("/Quorvant.zip")).size() > 0;
        }));
    }
    EXPECT_TRUE(workFolders().isEmpty());
}

// An orderly quit (the tray's Quit, or SIGTERM, which ends the event loop the same way) removes
// the work folder of an installation under way, though the installer itself is never destroyed.
TEST_F(UpdateInstallerTest, AnOrderlyQuitDuringAnInstallationLeavesNothing)
{
    serve(ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("2.0")), key);
    server.answer(archivePath, {.generatedBytes = 50'000'000, .stallAfter = 100'000});
    auto* installer = new UpdateInstaller(network, setup());
    installer->install(release(), [](std::optional<Problem>) {});
    ASSERT_TRUE(processEventsUntil([this] {
        const QStringList work = workFolders();
        return work.size() == 1
            && QFileInfo(applications() + QLatin1Char('/') + work[0] + QStringLiteral("/Quorvant.zip")).size() > 0;
    }));
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_TRUE(workFolders().isEmpty());
    delete installer;
}

// At the next start, only what an update of this program made: folders named like a work folder
// (prefix and UUID) that belong to the installing user.
TEST_F(UpdateInstallerTest, TheNextStartRemovesLeftWorkFoldersAndNothingElse)
{
    // A work folder's name, its UUID beginning with `first`.
    const auto named = [](char first) {
        return QStringLiteral("Quorvant-update-") + QLatin1Char(first) + QStringLiteral("b7c4d1e-3f5a-4c2b-9d8e-1a2b3c4d5e6f");
    };
    const QString left = applications() + QLatin1Char('/') + named('0');
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(writeFile(elsewhere + QStringLiteral("/keep"), "x"));
    const struct {
        const char* what;
        QString name;
        std::function<void(const QString& path)> make;
        bool removed;
    } cases[] = {
        {"a work folder with a partial archive", named('0'),
         [](const QString& path) {
             ASSERT_TRUE(writeFile(path + QStringLiteral("/Quorvant.zip"), "PK partial"));
             ASSERT_TRUE(writeFile(path + QStringLiteral("/unpacked/Quorvant.app/bin/quorvant"), "#!/bin/sh\n"));
         },
         true},
        {"a name with capitals", named('0').toUpper().replace(QStringLiteral("QUORVANT-UPDATE-"), QStringLiteral("Quorvant-update-")),
         [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }, false},
        {"a name without a UUID", QStringLiteral("Quorvant-update-mine"),
         [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }, false},
        {"a name with more after the UUID", named('0') + QStringLiteral(".bak"),
         [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }, false},
        {"a file", named('1'),
         [](const QString& path) { ASSERT_TRUE(writeFile(path, "x")); }, false},
        {"a link to another folder", named('2'),
         [elsewhere](const QString& path) { ASSERT_TRUE(QFile::link(elsewhere, path)); }, false},
        {"another user's folder", named('3'),
         [](const QString& path) {
             ASSERT_TRUE(QDir().mkpath(path));
             if (::geteuid() == 0) { // otherwise only this user's folders can be made here
                 ASSERT_EQ(::chown(QFile::encodeName(path).constData(), installingUser() + 1, 65534), 0);
             }
         },
         ::geteuid() != 0},
    };
    expectUntouched = false;
    for (const auto& c : cases) {
        const QString path = applications() + QLatin1Char('/') + c.name;
        c.make(path);
        if (::geteuid() == 0 && std::string(c.what) != "another user's folder") {
            ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), installingUser(), 65534), 0);
        }
    }
    UpdateInstaller(network, setup()).removeLeftWorkFolders();
    for (const auto& c : cases) {
        const QFileInfo entry(applications() + QLatin1Char('/') + c.name);
        EXPECT_EQ(entry.exists() || entry.isSymLink(), !c.removed) << c.what;
    }
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/keep")));
    EXPECT_EQ(treeOf(bundle()), bundleBefore);
    EXPECT_TRUE(logged.contains(QStringLiteral("removed %1, left by an update that did not end").arg(left)));
}

// Two copies of one bundle (each with its own data folder) share the folder beside it: a start
// removes only the work folders no running installation holds, whether another installer here
// or another process holds it; once its holder has ended, a folder is a leftover.
TEST_F(UpdateInstallerTest, AStartRemovesOnlyTheWorkFoldersNoRunningCopyHolds)
{
    serve(ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("2.0")), key);
    server.answer(archivePath, {.generatedBytes = 50'000'000, .stallAfter = 100'000});
    expectUntouched = false;
    const auto partialArchive = [this](const QString& work) {
        return applications() + QLatin1Char('/') + work + QStringLiteral("/Quorvant.zip");
    };
    {
        UpdateInstaller running(network, setup());
        running.install(release(), [](std::optional<Problem>) { ADD_FAILURE() << "the installation ended"; });
        ASSERT_TRUE(processEventsUntil([&] {
            const QStringList work = workFolders();
            return work.size() == 1 && QFileInfo(partialArchive(work[0])).size() > 0;
        }));
        const QStringList held = workFolders();
        if (::geteuid() == 0) { // as the installing user would have made it
            ASSERT_EQ(::chown(QFile::encodeName(applications() + QLatin1Char('/') + held[0]).constData(), installingUser(), 65534), 0);
        }

        UpdateInstaller(network, setup()).removeLeftWorkFolders(); // the other copy's start
        EXPECT_EQ(workFolders(), held);
        EXPECT_TRUE(QFileInfo::exists(partialArchive(held[0])));
        EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
    }
    ASSERT_TRUE(workFolders().isEmpty()) << "the installer took its folder with it";

    // A work folder locked by another process: kept while that process runs, removed after.
    const QString left = applications() + QStringLiteral("/Quorvant-update-0b7c4d1e-3f5a-4c2b-9d8e-1a2b3c4d5e6f");
    ASSERT_TRUE(writeFile(left + QStringLiteral("/Quorvant.zip"), "PK partial"));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(left).constData(), installingUser(), 65534), 0);
    }
    if (!QFileInfo(QStringLiteral("/usr/bin/flock")).isExecutable())
        GTEST_SKIP() << "no flock tool";
    QProcess holder;
    holder.start(QStringLiteral("/usr/bin/flock"), {QStringLiteral("-F"), left + QStringLiteral("/lock"), QStringLiteral("/bin/sh"),
                                                    QStringLiteral("-c"), QStringLiteral("echo held; exec /bin/sleep 600")});
    ASSERT_TRUE(processEventsUntil([&holder] {
        holder.waitForReadyRead(10);
        return holder.peek(5) == "held\n";
    }));
    UpdateInstaller(network, setup()).removeLeftWorkFolders();
    EXPECT_TRUE(QFileInfo::exists(left + QStringLiteral("/Quorvant.zip")));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(60000));
    UpdateInstaller(network, setup()).removeLeftWorkFolders();
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_EQ(logged, QStringList{QStringLiteral("removed %1, left by an update that did not end").arg(left)});
}

// Through the update service: the state the window shows, and the end of the program.
TEST_F(UpdateInstallerTest, TheServiceEndsTheProgramOnlyOnceTheSwapRuns)
{
    Preferences preferences(home.filePath(QStringLiteral("preferences.json")));
    FakeClock clock;
    UpdateInstaller installer(network, setup());
    int quits = 0;
    Updates updates(network, preferences, clock, installer, Updates::Sources{}, [&quits] { ++quits; });

    server.answer(signaturePath, {.status = 404});
    updates.install(release());
    EXPECT_TRUE(updates.installing());
    ASSERT_TRUE(processEventsUntil([&updates] { return !updates.installing(); }));
    EXPECT_EQ(updates.installError(), UpdateInstaller::message(Problem::notTrusted));
    EXPECT_EQ(quits, 0);

    serve(ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("2.0")), key);
    expectUntouched = false;
    updates.install(release());
    EXPECT_FALSE(updates.installError().has_value()) << "a new installation clears the last error";
    ASSERT_TRUE(processEventsUntil([&updates] { return !updates.installing(); }));
    EXPECT_FALSE(updates.installError().has_value());
    EXPECT_EQ(swaps.size(), 1);
    EXPECT_EQ(quits, 1);
    for (const QString& work : workFolders())
        QDir(applications() + QLatin1Char('/') + work).removeRecursively();
}

} // namespace
