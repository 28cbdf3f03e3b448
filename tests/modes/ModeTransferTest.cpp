#include "modes/ModeTransfer.h"

#include "modes/ModeExtras.h"
#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/ShortcutsFolder.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"
#include "support/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace {

WindowSnapshot snapshot(const QString& bundleID, qint64 index, double x, const QString& title = QStringLiteral("Doc"))
{
    return WindowSnapshot{bundleID, bundleID + QStringLiteral(" app"), title, index, x, 40.5, 800, 600};
}

Mode simpleMode(const QString& name)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.windows = {snapshot(QStringLiteral("org.example.Editor"), 0, 10)};
    return mode;
}

Mode windowlessMode(const QString& name)
{
    Mode mode = simpleMode(name);
    mode.windows.clear();
    return mode;
}

// Every field set, with items already in their normal form and a picture that exists.
Mode fullMode(const QString& existingFile)
{
    Mode mode = simpleMode(QStringLiteral("Écrire ✍️ \"quoted\" / slash"));
    mode.windows.append(snapshot(QStringLiteral("firefox"), 2, -1440.25, QString()));
    mode.hideOtherApps = true;
    mode.launchMissingApps = true;
    mode.layoutTemplate = LayoutTemplate::mainStack;
    mode.trigger = ModeTrigger{ModeTrigger::Kind::schedule, QStringLiteral("firefox"), 9 * 60 + 30,
                               ModeTrigger::Days::weekdays};
    mode.openItems = QStringList{QStringLiteral("https://example.org/a?b=c"), existingFile};
    mode.shortcutName = QStringLiteral("Start work");
    mode.layouts = QMap<QString, QList<WindowSnapshot>>{
        {QStringLiteral("1920x1080"), {snapshot(QStringLiteral("firefox"), 1, 0)}},
        {QStringLiteral("1920x1080+2560x1440"), mode.windows},
    };
    mode.quitApps = QList<AppRef>{{QStringLiteral("slack"), QStringLiteral("Slack")}};
    mode.wallpaper = existingFile;
    mode.symbol = QStringLiteral("🧘");
    return mode;
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QJsonObject fileObject(const QList<Mode>& modes)
{
    return QJsonDocument::fromJson(ModeTransfer::encode(modes)).object();
}

// One place of data: a data folder with its mode store, preferences and simulated desktop.
struct Place {
    QString path(const QString& name) const { return dir.filePath(name); }
    QByteArray storeFile() const
    {
        store->finishSaving();
        QFile file(store->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    FakeClock clock;
    SimDesktop sim{clock};
    WindowService windows{sim};
    Preferences preferences{dir.filePath(QStringLiteral("preferences.json"))};
    std::unique_ptr<ModeStore> store =
        std::make_unique<ModeStore>(dir.filePath(QStringLiteral("Quorvant/modes.json")), preferences, clock, windows);
};

// A mode as written in the file (a change to a plain one) and as it must arrive.
struct ChangeCase {
    const char* what;
    std::function<void(Mode&)> inFile;
    std::function<void(Mode&)> expected;
};

class ModeTransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }

    // The files named in imported modes live in a home folder of the test's own.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid() && files.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    void TearDown() override { qputenv("HOME", realHome); }

    // A transfer on `place` whose banner, alerts and dialogs are recorded instead of shown.
    std::unique_ptr<ModeTransfer> transfer(Place& place)
    {
        return std::make_unique<ModeTransfer>(
            *place.store,
            [this](const QString& title, const QString& subtitle) { banners.append({title, subtitle}); },
            [this](const QString& title, const QString& subtitle) {
                banners.append({QStringLiteral("failure: ") + title, subtitle});
            },
            [this](const QString& title, const QString& text) { alerts.append({title, text}); },
            [this](const QString& proposed, const QString& message) {
                saveDialogs.append({proposed, message});
                return savePath;
            },
            [this] {
                ++openDialogs;
                return openPath;
            });
    }

    // Imports each case's mode alone into an empty store and compares it, but for its id.
    void expectImported(const QList<ChangeCase>& cases)
    {
        Place place;
        for (const ChangeCase& c : cases) {
            Mode mode = simpleMode(QStringLiteral("Checked"));
            c.inFile(mode);
            Mode expected = mode;
            c.expected(expected);

            place.store->setModes({});
            if (transfer(place)->importFile(writeFile(QStringLiteral("checked.quorvant"), ModeTransfer::encode({mode}))) != 1) {
                ADD_FAILURE() << c.what << ": not imported";
                continue;
            }
            Mode imported = place.store->modes().constFirst();
            imported.id = expected.id;
            EXPECT_EQ(imported, expected) << c.what;
        }
    }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString filePath = files.filePath(name);
        QFile file(filePath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return filePath;
    }

    const QByteArray realHome = qgetenv("HOME");
    QTemporaryDir home;
    QTemporaryDir files{home.filePath(QStringLiteral("files-XXXXXX"))};
    QList<QStringList> banners;
    QList<QStringList> alerts;
    QList<QStringList> saveDialogs;
    int openDialogs = 0;
    QString savePath;
    QString openPath;
};

TEST_F(ModeTransferTest, ExportThenImportElsewhereGivesTheSameModesWithNewIdsAndTheSameFileBack)
{
    Place from;
    Place to;
    const QString picture = files.filePath(QStringLiteral("calm.png"));
    ASSERT_TRUE(QFile(picture).open(QIODevice::WriteOnly));
    const QList<Mode> original = {fullMode(picture), simpleMode(QStringLiteral("Read"))};
    from.store->setModes(original);

    savePath = files.filePath(QStringLiteral("Mine.quorvant"));
    transfer(from)->exportModes();
    ASSERT_EQ(saveDialogs.size(), 1);
    EXPECT_EQ(saveDialogs.first(),
              QStringList({QStringLiteral("My Quorvant modes.quorvant"),
                           QStringLiteral("Open this file in Quorvant on your other computer: Settings → Modes → Import.")}));
    EXPECT_EQ(banners, QList<QStringList>({{QStringLiteral("2 modes exported"), QStringLiteral("Mine.quorvant")}}));
    EXPECT_TRUE(alerts.isEmpty());

    const std::optional<int> added = transfer(to)->importFile(savePath);
    ASSERT_EQ(added, 2);
    const QList<Mode> imported = to.store->modes();
    ASSERT_EQ(imported.size(), 2);
    // Everything arrives but the ids and the automatic switching.
    QList<Mode> arrived = original;
    arrived[0].trigger.reset();
    for (qsizetype i = 0; i < imported.size(); ++i) {
        EXPECT_NE(imported[i].id, original[i].id);
        Mode sameId = imported[i];
        sameId.id = original[i].id;
        EXPECT_EQ(sameId, arrived[i]) << "mode " << i;
    }
    // The store saved them: a fresh store on the same file reads them back.
    to.store->finishSaving();
    EXPECT_EQ(ModeStore(to.store->filePath(), to.preferences, to.clock, to.windows).modes(), imported);

    // Exporting the imported modes writes the same file, but for the ids and the trigger.
    QList<Mode> withNewIds = arrived;
    for (qsizetype i = 0; i < withNewIds.size(); ++i)
        withNewIds[i].id = imported[i].id;
    savePath = files.filePath(QStringLiteral("Again.quorvant"));
    transfer(to)->exportModes();
    QFile again(savePath);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), ModeTransfer::encode(withNewIds));
}

TEST_F(ModeTransferTest, TheFileIsPrettyPrintedWithSortedKeysAtEveryLevel)
{
    Place place;
    const QByteArray bytes = ModeTransfer::encode({fullMode(place.path(QStringLiteral("x"))), simpleMode(QStringLiteral("B"))});
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    ASSERT_GT(lines.size(), 50) << "not pretty-printed";

    // Keys of one object share an indentation with nothing shallower between them.
    static const QRegularExpression keyLine(QStringLiteral("^( *)\"([^\"]*)\":"));
    static const QRegularExpression indentation(QStringLiteral("^( *)"));
    std::map<qsizetype, QString> lastKey;
    int checked = 0;
    for (const QString& line : lines) {
        const qsizetype indent = indentation.match(line).capturedLength(1);
        lastKey.erase(lastKey.upper_bound(indent), lastKey.end());
        const QRegularExpressionMatch match = keyLine.match(line);
        if (!match.hasMatch())
            continue;
        const QString key = match.captured(2);
        if (const auto previous = lastKey.find(indent); previous != lastKey.end()) {
            EXPECT_LT(previous->second, key) << line.toStdString();
            ++checked;
        }
        lastKey[indent] = key;
    }
    EXPECT_GT(checked, 30);
    EXPECT_TRUE(bytes.startsWith("{\n    \"format\": \"quorvant-modes\",\n    \"modes\": ["));
    EXPECT_TRUE(bytes.trimmed().endsWith("\"version\": 1\n}"));
}

TEST_F(ModeTransferTest, ImportedNamesAreCutToSixtyCharactersAndMadeUnique)
{
    const QString family = QStringLiteral("👩‍👩‍👧"); // one character of five code points
    const QString accented = QStringLiteral("e\u0301");          // one character of two
    const QString sixtyFamilies = family.repeated(60);

    struct Case {
        const char* what;
        QStringList inStore;
        QStringList inFile;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"a name of the list gets \" 2\"", {QStringLiteral("Work")}, {QStringLiteral("Work")}, {QStringLiteral("Work 2")}},
        {"the next free number", {QStringLiteral("Work"), QStringLiteral("Work 2")}, {QStringLiteral("Work")}, {QStringLiteral("Work 3")}},
        {"twice the same name in one file", {}, {QStringLiteral("Play"), QStringLiteral("Play"), QStringLiteral("Play")}, {QStringLiteral("Play"), QStringLiteral("Play 2"), QStringLiteral("Play 3")}},
        {"letter case makes another name", {QStringLiteral("work")}, {QStringLiteral("Work")}, {QStringLiteral("Work")}},
        {"cut by characters, not code units", {}, {sixtyFamilies + family + QStringLiteral("tail")}, {sixtyFamilies}},
        {"combining marks stay with their letter", {}, {accented.repeated(61)}, {accented.repeated(60)}},
        {"exactly sixty is kept", {}, {QString(60, QLatin1Char('a'))}, {QString(60, QLatin1Char('a'))}},
        {"the suffix may pass sixty", {QString(60, QLatin1Char('a'))}, {QString(70, QLatin1Char('a'))}, {QString(60, QLatin1Char('a')) + QStringLiteral(" 2")}},
    };
    for (const Case& c : cases) {
        Place place;
        QList<Mode> existing;
        for (const QString& name : c.inStore)
            existing.append(simpleMode(name));
        place.store->setModes(existing);
        QList<Mode> inFile;
        for (const QString& name : c.inFile)
            inFile.append(simpleMode(name));

        ASSERT_EQ(transfer(place)->importFile(writeFile(QStringLiteral("names.quorvant"), ModeTransfer::encode(inFile))),
                  c.inFile.size())
            << c.what;
        QStringList names;
        for (const Mode& mode : place.store->modes().mid(existing.size()))
            names.append(mode.name);
        EXPECT_EQ(names, c.expected) << c.what;
        EXPECT_EQ(place.store->modes().mid(0, existing.size()), existing) << c.what;
    }
}

TEST_F(ModeTransferTest, BadFilesAreRefusedAndLeaveTheStoreAlone)
{
    const QJsonObject good = fileObject({simpleMode(QStringLiteral("Fine"))});
    auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject object = good;
        object.insert(QLatin1StringView(key), value);
        return json(object);
    };
    auto without = [&](const char* key) {
        QJsonObject object = good;
        object.remove(QLatin1StringView(key));
        return json(object);
    };
    auto withMode = [&](const std::function<void(QJsonObject&)>& change) {
        QJsonObject mode = simpleMode(QStringLiteral("Fine")).toJson();
        change(mode);
        return with("modes", QJsonArray{simpleMode(QStringLiteral("Other")).toJson(), mode});
    };
    QList<Mode> windowless;
    for (int i = 0; i < 100; ++i)
        windowless.append(windowlessMode(QStringLiteral("Empty %1").arg(i)));
    windowless.append(simpleMode(QStringLiteral("Too late")));
    // A file that is otherwise fine, padded with white space to exactly one byte too many.
    QByteArray tooLarge = json(good);
    tooLarge.append(QByteArray(ModeTransfer::maxFileSize + 1 - tooLarge.size(), ' '));

    using Error = ModeTransfer::Error;
    struct Case {
        const char* what;
        QByteArray bytes;
        Error error;
    };
    const QList<Case> cases = {
        {"not JSON", "{\"format\": \"quorvant-modes\", ", Error::notTransferFile},
        {"empty file", "", Error::notTransferFile},
        {"a JSON array (the mode list itself)", Mode::encodeList({simpleMode(QStringLiteral("A"))}), Error::notTransferFile},
        {"another format name", with("format", QStringLiteral("other-modes")), Error::notTransferFile},
        {"format name differs in letter case", with("format", QStringLiteral("Quorvant-Modes")), Error::notTransferFile},
        {"format missing", without("format"), Error::notTransferFile},
        {"version as text", with("version", QStringLiteral("1")), Error::notTransferFile},
        {"version not whole", with("version", 1.5), Error::notTransferFile},
        {"version missing", without("version"), Error::notTransferFile},
        {"modes missing", without("modes"), Error::notTransferFile},
        {"modes not a list", with("modes", QJsonObject{}), Error::notTransferFile},
        {"no modes", with("modes", QJsonArray{}), Error::notTransferFile},
        {"a mode that cannot be read fails the file",
         withMode([](QJsonObject& m) { m.insert(QStringLiteral("template"), QStringLiteral("spiral")); }),
         Error::notTransferFile},
        {"invalid UTF-8 in a name",
         json(good).replace("\"Fine\"", QByteArray("\"Fi\xC3\x28ne\"")), Error::notTransferFile},
        {"an overlong UTF-8 slash in an item",
         withMode([](QJsonObject& m) { m.insert(QStringLiteral("openItems"), QJsonArray{QStringLiteral("@SLASH@")}); })
             .replace("@SLASH@", QByteArray("\xC0\xAF")),
         Error::notTransferFile},
        {"only modes without windows", ModeTransfer::encode({windowlessMode(QStringLiteral("Empty"))}), Error::noModes},
        {"the first hundred modes without windows", ModeTransfer::encode(windowless), Error::noModes},
        {"exactly 5,000,000 bytes", tooLarge, Error::tooLarge},
    };

    Place place;
    const QList<Mode> before = {simpleMode(QStringLiteral("Fine")), simpleMode(QStringLiteral("Mine"))};
    place.store->setModes(before);
    const QByteArray storedBefore = place.storeFile();
    int changes = 0;
    QObject::connect(place.store.get(), &ModeStore::modesChanged, [&] { ++changes; });
    const std::unique_ptr<ModeTransfer> importer = transfer(place);

    for (const Case& c : cases) {
        EXPECT_EQ(importer->importFile(writeFile(QStringLiteral("bad.quorvant"), c.bytes)), std::nullopt) << c.what;
        EXPECT_EQ(importer->lastError(), c.error) << c.what;
    }
    EXPECT_EQ(place.store->modes(), before);
    EXPECT_EQ(place.storeFile(), storedBefore);
    EXPECT_EQ(changes, 0);
}

TEST_F(ModeTransferTest, OnlyRegularFilesAreOpened)
{
    using Error = ModeTransfer::Error;
    const QString fifo = files.filePath(QStringLiteral("pipe.quorvant"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = files.filePath(QStringLiteral("folder.quorvant"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString zeroLink = files.filePath(QStringLiteral("zero.quorvant"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zeroLink));
    const QString pipeLink = files.filePath(QStringLiteral("to-pipe.quorvant"));
    ASSERT_TRUE(QFile::link(fifo, pipeLink));
    const QString danglingLink = files.filePath(QStringLiteral("dangling.quorvant"));
    ASSERT_TRUE(QFile::link(files.filePath(QStringLiteral("gone")), danglingLink));

    struct Case {
        const char* what;
        QString path;
        Error error;
    };
    const QList<Case> cases = {
        {"a pipe nobody writes to", fifo, Error::notRegularFile},
        {"a link to a pipe", pipeLink, Error::notRegularFile},
        {"a folder", folder, Error::notRegularFile},
        {"a link to an endless device", zeroLink, Error::notRegularFile},
        {"a device", QStringLiteral("/dev/null"), Error::notRegularFile},
        {"a missing file", files.filePath(QStringLiteral("missing.quorvant")), Error::notRegularFile},
        {"a link to nothing", danglingLink, Error::notRegularFile},
        {"an empty path", QString(), Error::unreadable},
    };
    Place place;
    place.store->setModes({simpleMode(QStringLiteral("Mine"))});
    const QList<Mode> before = place.store->modes();
    const std::unique_ptr<ModeTransfer> importer = transfer(place);
    for (const Case& c : cases) {
        EXPECT_EQ(importer->importFile(c.path), std::nullopt) << c.what;
        EXPECT_EQ(importer->lastError(), c.error) << c.what;
    }
    EXPECT_EQ(place.store->modes(), before);

    // A link to a good file is followed.
    const QString good = writeFile(QStringLiteral("good.quorvant"), ModeTransfer::encode({simpleMode(QStringLiteral("A"))}));
    const QString goodLink = files.filePath(QStringLiteral("good-link.quorvant"));
    ASSERT_TRUE(QFile::link(good, goodLink));
    EXPECT_EQ(importer->importFile(goodLink), 1);
    EXPECT_EQ(importer->lastError(), Error::none);
}

TEST_F(ModeTransferTest, WhatIsReadAndHowMany)
{
    QList<Mode> many;
    for (int i = 0; i < 150; ++i)
        many.append(simpleMode(QStringLiteral("Many %1").arg(i)));
    QList<Mode> someEmpty = many;
    for (int i = 0; i < 10; ++i)
        someEmpty[i * 3].windows.clear();
    QJsonObject versionTwo = fileObject({simpleMode(QStringLiteral("Two"))});
    versionTwo.insert(QStringLiteral("version"), 2);
    QJsonObject versionHuge = versionTwo;
    versionHuge.insert(QStringLiteral("version"), -9007199254740991LL);
    QJsonObject extraKeys = versionTwo;
    extraKeys.insert(QStringLiteral("comment"), QStringLiteral("ignored"));
    // Just under the limit: a good file padded with white space.
    QByteArray largest = ModeTransfer::encode({simpleMode(QStringLiteral("Large"))});
    largest.append(QByteArray(ModeTransfer::maxFileSize - largest.size(), '\n'));
    ASSERT_EQ(largest.size(), 4'999'999);

    struct Case {
        const char* what;
        QByteArray bytes;
        int added;
        QStringList firstNames;
    };
    const QList<Case> cases = {
        {"150 modes: the first 100", ModeTransfer::encode(many), 100, {QStringLiteral("Many 0"), QStringLiteral("Many 1")}},
        {"modes without windows count towards the 100", ModeTransfer::encode(someEmpty), 90, {QStringLiteral("Many 1"), QStringLiteral("Many 2"), QStringLiteral("Many 4")}},
        {"version 2", json(versionTwo), 1, {QStringLiteral("Two")}},
        {"any whole version", json(versionHuge), 1, {QStringLiteral("Two")}},
        {"unknown keys are ignored", json(extraKeys), 1, {QStringLiteral("Two")}},
        {"4,999,999 bytes", largest, 1, {QStringLiteral("Large")}},
    };
    for (const Case& c : cases) {
        Place place;
        int changes = 0;
        QObject::connect(place.store.get(), &ModeStore::modesChanged, [&] { ++changes; });
        EXPECT_EQ(transfer(place)->importFile(writeFile(QStringLiteral("read.quorvant"), c.bytes)), c.added) << c.what;
        ASSERT_EQ(place.store->modes().size(), c.added) << c.what;
        for (qsizetype i = 0; i < c.firstNames.size(); ++i)
            EXPECT_EQ(place.store->modes().at(i).name, c.firstNames.at(i)) << c.what;
        EXPECT_EQ(changes, 1) << c.what << ": one assignment";
    }
}

TEST_F(ModeTransferTest, PicturesItemsAndShortcutsAreCheckedOnTheWayIn)
{
    const QString picture = files.filePath(QStringLiteral("here.png"));
    ASSERT_TRUE(QFile(picture).open(QIODevice::WriteOnly));
    const QString existingFolder = files.path();

    const QList<ChangeCase> cases = {
        {"a missing picture is dropped",
         [](Mode& m) { m.wallpaper = QStringLiteral("/no/such/picture.png"); }, [](Mode& m) { m.wallpaper.reset(); }},
        {"a relative picture path is dropped",
         [](Mode& m) { m.wallpaper = QStringLiteral("here.png"); }, [](Mode& m) { m.wallpaper.reset(); }},
        {"an existing picture is kept", [&](Mode& m) { m.wallpaper = picture; }, [](Mode&) {}},
        {"a picture path cut short by a NUL is dropped",
         [&](Mode& m) { m.wallpaper = picture + QChar(0) + QStringLiteral("ignored"); },
         [](Mode& m) { m.wallpaper.reset(); }},
        {"open items filtered and kept in their normal form",
         [&](Mode& m) {
             m.openItems = QStringList{QStringLiteral("  https://example.com/a?b=1 "), QStringLiteral("/no/such/file"),
                                       QStringLiteral("example.com/docs"), QStringLiteral("some thing.txt"),
                                       existingFolder, QStringLiteral("mailto:someone@example.com")};
         },
         [&](Mode& m) {
             m.openItems = QStringList{QStringLiteral("https://example.com/a?b=1"), existingFolder};
         }},
        {"no usable item leaves an empty list",
         [](Mode& m) { m.openItems = QStringList{QStringLiteral("/no/such/file")}; },
         [](Mode& m) { m.openItems = QStringList{}; }},
        {"absent items stay absent", [](Mode& m) { m.openItems.reset(); }, [](Mode&) {}},
        {"a shortcut name that is a path is dropped",
         [](Mode& m) { m.shortcutName = QStringLiteral("../x"); }, [](Mode& m) { m.shortcutName.reset(); }},
        {"an absolute shortcut path is dropped",
         [](Mode& m) { m.shortcutName = QStringLiteral("/bin/sh"); }, [](Mode& m) { m.shortcutName.reset(); }},
        {"\"..\" is dropped", [](Mode& m) { m.shortcutName = QStringLiteral(".."); }, [](Mode& m) { m.shortcutName.reset(); }},
        {"an empty shortcut name is dropped",
         [](Mode& m) { m.shortcutName = QString(); }, [](Mode& m) { m.shortcutName.reset(); }},
        {"a plain shortcut name is kept", [](Mode& m) { m.shortcutName = QStringLiteral("Start work .sh"); }, [](Mode&) {}},
    };
    expectImported(cases);
}

TEST_F(ModeTransferTest, ImportedOpenItemsAreOnlyDocumentsAndPublicLinks)
{
    auto makeFile = [&](const QString& name, QFile::Permissions permissions) {
        const QString path = files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        EXPECT_TRUE(QFile::setPermissions(path, permissions));
        return path;
    };
    constexpr QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QString document = makeFile(QStringLiteral("notes.txt"), readWrite);
    const QString program = makeFile(QStringLiteral("run.sh"), readWrite | QFile::ExeOwner | QFile::ExeUser);
    const QString othersMayRun = makeFile(QStringLiteral("tool"), readWrite | QFile::ExeOther);
    const QString entry = makeFile(QStringLiteral("app.desktop"), readWrite);
    const QString entryLink = files.filePath(QStringLiteral("harmless.txt"));
    ASSERT_TRUE(QFile::link(entry, entryLink));
    const QString procLink = files.filePath(QStringLiteral("system"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self"), procLink));
    const QString folder = files.path();
    // What the home folder holds out of sight, and the ways of reaching the rest of the system.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".ssh")));
    const QString hiddenFolder = home.filePath(QStringLiteral(".ssh"));
    const QString key = home.filePath(QStringLiteral(".ssh/id_ed25519"));
    ASSERT_TRUE(QFile(key).open(QIODevice::WriteOnly));
    const QString hiddenFile = makeFile(QStringLiteral(".netrc"), readWrite);
    const QString keyLink = files.filePath(QStringLiteral("key.txt"));
    ASSERT_TRUE(QFile::link(key, keyLink));
    const QString passwdLink = files.filePath(QStringLiteral("users.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/passwd"), passwdLink));
    const QString rootLink = files.filePath(QStringLiteral("everything"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/"), rootLink));
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("notes.txt"));
    ASSERT_TRUE(QFile(outside).open(QIODevice::WriteOnly));
    const QString besideHome = QFileInfo(home.path()).absolutePath();

    struct Case {
        QString item;
        bool kept;
        QString opened; // the URL handed to the opener at a switch; empty when kept is false
    };
    const QList<Case> cases = {
        {QStringLiteral("https://example.com/a?b=1"), true, QStringLiteral("https://example.com/a?b=1")},
        {QStringLiteral("  http://example.org/x "), true, QStringLiteral("http://example.org/x")},
        {QStringLiteral("https://example.com/@someone"), true, QStringLiteral("https://example.com/@someone")},
        {QStringLiteral("https://user:pass@example.com/"), false, {}},
        {QStringLiteral("https://user@example.com/"), false, {}},
        {QStringLiteral("https://@example.com/"), false, {}},
        {QStringLiteral("http://127.0.0.1:631/"), false, {}},
        {QStringLiteral("http://127.8.9.10/"), false, {}},
        {QStringLiteral("http://127.1/"), false, {}},
        {QStringLiteral("http://0x7f000001/"), false, {}},
        {QStringLiteral("http://2130706433/"), false, {}},
        {QStringLiteral("http://0.0.0.0:8080/"), false, {}},
        {QStringLiteral("http://localhost:8080/admin"), false, {}},
        {QStringLiteral("http://LOCALHOST./"), false, {}},
        {QStringLiteral("http://printer.localhost/"), false, {}},
        {QStringLiteral("http://[::1]:631/"), false, {}},
        {QStringLiteral("http://[::ffff:127.0.0.1]/"), false, {}},
        {QStringLiteral("http://[::]:631/"), false, {}},
        {QStringLiteral("http://[0:0:0:0:0:0:0:0]/"), false, {}},
        {QStringLiteral("http://[0:0:0:0:0:0:0:1]/"), false, {}},
        {QStringLiteral("http://[::ffff:7f00:1]/"), false, {}},
        {QStringLiteral("http://[::ffff:0.0.0.0]/"), false, {}},
        {QStringLiteral("http://[::ffff:0:127.0.0.1]/"), false, {}},
        {QStringLiteral("http://[::127.0.0.1]/"), false, {}},
        {QStringLiteral("http://[::0.0.0.0]/"), false, {}},
        {QStringLiteral("http://0.1.2.3/"), false, {}},
        {QStringLiteral("http://0/"), false, {}},
        {QStringLiteral("http://0x0.0/"), false, {}},
        {QStringLiteral("http://ip6-localhost:631/"), false, {}},
        {QStringLiteral("http://ip6-loopback/"), false, {}},
        {QStringLiteral("http://localhost.localdomain/"), false, {}},
        {QStringLiteral("http://[2001:db8::1]/"), true, QStringLiteral("http://[2001:db8::1]/")},
        {QStringLiteral("http://[::ffff:192.0.2.1]/"), true, QStringLiteral("http://[::ffff:192.0.2.1]/")},
        {QStringLiteral("http://1.0.0.0/"), true, QStringLiteral("http://1.0.0.0/")},
        {QStringLiteral("http://128.0.0.1/"), true, QStringLiteral("http://128.0.0.1/")},
        {QStringLiteral("example.com/docs"), false, {}},
        {QStringLiteral("relative/path.txt"), false, {}},
        {QStringLiteral("notes.txt"), false, {}},
        {QStringLiteral("~/notes.txt"), false, {}},
        {QStringLiteral("file://") + document, false, {}},
        {QStringLiteral("mailto:someone@example.com"), false, {}},
        {QStringLiteral("javascript:alert(1)"), false, {}},
        {document, true, QUrl::fromLocalFile(document).toString()},
        {folder, true, QUrl::fromLocalFile(folder).toString()},
        {program, false, {}},
        {othersMayRun, false, {}},
        {entry, false, {}},
        {entryLink, false, {}},
        {QStringLiteral("/no/such/file"), false, {}},
        {QStringLiteral("/proc/self/status"), false, {}},
        {QStringLiteral("/proc"), false, {}},
        {QStringLiteral("/sys/kernel"), false, {}},
        {QStringLiteral("/dev/null"), false, {}},
        {QStringLiteral("/dev/shm"), false, {}},
        {procLink, false, {}},
        {folder + QStringLiteral("/../../../../../../../../../proc/self/status"), false, {}},
        {QStringLiteral("/bin/sh"), false, {}},
        {QStringLiteral("/etc/passwd"), false, {}},
        {QStringLiteral("/"), false, {}},
        {QStringLiteral("/etc"), false, {}},
        {outside, false, {}},
        {besideHome, false, {}},
        {home.path(), true, QUrl::fromLocalFile(home.path()).toString()},
        {hiddenFolder, false, {}},
        {key, false, {}},
        {hiddenFile, false, {}},
        {keyLink, false, {}},
        {passwdLink, false, {}},
        {rootLink, false, {}},
        {folder + QStringLiteral("/../.ssh/id_ed25519"), false, {}},
        {QStringLiteral("\u202Eexample.com/txt.exe"), false, {}},
    };
    for (const Case& c : cases) {
        const std::string what = c.item.toStdString();
        Place place;
        Mode mode = simpleMode(QStringLiteral("Items"));
        mode.openItems = QStringList{c.item};
        QStringList logged;
        std::unique_ptr<ModeTransfer> importer = transfer(place);
        importer->setLog([&logged](const QString& line) { logged.append(line); });
        ASSERT_EQ(importer->importFile(writeFile(QStringLiteral("items.quorvant"), ModeTransfer::encode({mode}))), 1)
            << what;

        const Mode stored = place.store->modes().constFirst();
        EXPECT_EQ(stored.openItems, c.kept ? QStringList{c.item.trimmed()} : QStringList{}) << what;
        EXPECT_EQ(logged, c.kept ? QStringList{}
                                 : QStringList{QStringLiteral("import: mode 1 drops the open item \"%1\"")
                                                   .arg(QString(c.item).replace(QChar(0x202E), QStringLiteral("\\u{202e}")))})
            << what;

        QList<QUrl> opened;
        ShortcutsFolder shortcuts{files.path()};
        ModeExtras extras{shortcuts, [&opened](const QUrl& url) {
                              opened.append(url);
                              return true;
                          }};
        extras.run(stored);
        EXPECT_EQ(opened, c.kept ? QList<QUrl>{QUrl(c.opened)} : QList<QUrl>{}) << what;
    }

    // Typed in the editor, the same items are taken as they always were.
    for (const QString& typed : {QStringLiteral("/etc/passwd"), QStringLiteral("/"), key, QStringLiteral("http://[::]:631/")})
        EXPECT_EQ(ModeExtras::normalized(typed), typed) << typed.toStdString();
}

TEST_F(ModeTransferTest, ImportedModesSwitchOnlyWhenChosenAndTheBannerSaysSoOnce)
{
    using Kind = ModeTrigger::Kind;
    auto triggered = [](const QString& name, std::optional<Kind> kind) {
        Mode mode = simpleMode(name);
        if (kind)
            mode.trigger = ModeTrigger{*kind, QStringLiteral("org.example.Editor"), 9 * 60, ModeTrigger::Days::weekdays};
        return mode;
    };
    const QString where = QStringLiteral("Find them in Settings → Modes.");
    struct Case {
        const char* what;
        QList<Mode> inFile;
        QString subtitle;
    };
    Mode windowlessTriggered = triggered(QStringLiteral("Empty"), Kind::appOpened);
    windowlessTriggered.windows.clear();
    const QList<Case> cases = {
        {"no mode switched by itself", {triggered(QStringLiteral("A"), {}), triggered(QStringLiteral("B"), {})}, where},
        {"one of two did",
         {triggered(QStringLiteral("A"), Kind::appOpened), triggered(QStringLiteral("B"), {})},
         QStringLiteral("Automatic switching is off for 1 of them. Find them in Settings → Modes.")},
        {"every kind of trigger",
         {triggered(QStringLiteral("A"), Kind::displayConnected), triggered(QStringLiteral("B"), Kind::displayDisconnected),
          triggered(QStringLiteral("C"), Kind::appOpened), triggered(QStringLiteral("D"), Kind::schedule),
          triggered(QStringLiteral("E"), {})},
         QStringLiteral("Automatic switching is off for 4 of them. Find them in Settings → Modes.")},
        {"a mode that is not imported does not count",
         {windowlessTriggered, triggered(QStringLiteral("B"), {})},
         where},
    };
    for (const Case& c : cases) {
        Place place;
        banners.clear();
        openPath = writeFile(QStringLiteral("triggers.quorvant"), ModeTransfer::encode(c.inFile));
        transfer(place)->importModes();
        EXPECT_EQ(banners, QList<QStringList>({{QStringLiteral("%1 modes imported").arg(place.store->modes().size()), c.subtitle}}))
            << c.what;
        ASSERT_FALSE(place.store->modes().isEmpty()) << c.what;
        for (const Mode& mode : place.store->modes())
            EXPECT_EQ(mode.trigger, std::nullopt) << c.what << ": " << mode.name.toStdString();
    }
}

TEST_F(ModeTransferTest, ImportedNamesStayOnOneLineAndCarryFewMarks)
{
    const QString acute = QStringLiteral("\u0301");
    const QString fiveMarks = QStringLiteral("\u0301\u0323\u0302\u0306\u0309");
    const QString hebrewWithFour = QStringLiteral("\u05E9\u05BC\u05C1\u05B8\u0591"); // shin, dagesh, dot, qamats, accent
    const QString keycap = QStringLiteral("1\uFE0F\u20E3");
    const QList<ChangeCase> cases = {
        {"a line separator becomes a space",
         [](Mode& m) { m.name = QStringLiteral("Two\u2028lines"); }, [](Mode& m) { m.name = QStringLiteral("Two lines"); }},
        {"a paragraph separator becomes a space",
         [](Mode& m) { m.name = QStringLiteral("Para\u2029graph"); }, [](Mode& m) { m.name = QStringLiteral("Para graph"); }},
        {"a name of separators only takes the import's name",
         [](Mode& m) { m.name = QStringLiteral("\u2028\u2029"); }, [](Mode& m) { m.name = QStringLiteral("Imported mode"); }},
        {"3,000 marks on one letter keep four",
         [&](Mode& m) { m.name = QStringLiteral("Z") + acute.repeated(3000) + QStringLiteral(" one"); },
         [&](Mode& m) { m.name = QStringLiteral("Z") + acute.repeated(4) + QStringLiteral(" one"); }},
        {"the fifth different mark goes",
         [&](Mode& m) { m.name = QStringLiteral("e") + fiveMarks + QStringLiteral("e") + fiveMarks; },
         [&](Mode& m) { m.name = (QStringLiteral("e") + fiveMarks.left(4)).repeated(2); }},
        {"the cut to sixty counts letters with their kept marks",
         [&](Mode& m) { m.name = (QStringLiteral("a") + acute.repeated(10)).repeated(70); },
         [&](Mode& m) { m.name = (QStringLiteral("a") + acute.repeated(4)).repeated(60); }},
        {"writing that needs up to four marks is kept",
         [&](Mode& m) { m.name = hebrewWithFour + QStringLiteral(" Vie\u0323\u0302t ") + keycap; }, [](Mode&) {}},
        {"symbols, titles and app names the same",
         [&](Mode& m) {
             m.symbol = QStringLiteral("\u2028🧘") + acute.repeated(9);
             m.windows.first().title = QStringLiteral("Doc\none\ttwo\u2029");
             m.windows.first().appName = QStringLiteral("Edit\u0085or") + acute.repeated(6);
             m.quitApps = QList<AppRef>{{QStringLiteral("slack"), QStringLiteral("Sla\rck")}};
         },
         [&](Mode& m) {
             m.symbol = QStringLiteral(" 🧘") + acute.repeated(4);
             m.windows.first().title = QStringLiteral("Doc one two ");
             m.windows.first().appName = QStringLiteral("Edit or") + acute.repeated(4);
             m.quitApps = QList<AppRef>{{QStringLiteral("slack"), QStringLiteral("Sla ck")}};
         }},
    };
    expectImported(cases);
}

TEST_F(ModeTransferTest, ImportedTextsLoseInvisibleFormatCharactersAndFramesAreBounded)
{
    const QString family = QStringLiteral("👩\u200D👩\u200D👧");
    const QString writingHand = QStringLiteral("✍\uFE0F");
    const QString textStyle = QStringLiteral("☺\uFE0E");
    const QString england = QStringLiteral("🏴\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F");
    const QString formats[] = {
        QStringLiteral("\u202E"),
        QStringLiteral("\u202A"),
        QStringLiteral("\u200E"),
        QStringLiteral("\u200F"),
        QStringLiteral("\u200B"),
        QStringLiteral("\u2066"),
        QStringLiteral("\u2067"),
        QStringLiteral("\u2068"),
        QStringLiteral("\u2069"),
        QStringLiteral("\uFEFF"),
        QStringLiteral("\u00AD"),
        QStringLiteral("\u061C"),
        QStringLiteral("\u2060"),
        QStringLiteral("\U000E0001"),
    };
    QString allFormats;
    for (const QString& format : formats)
        allFormats += format;
    const QString imported = QStringLiteral("Imported mode");

    auto window = [](double x, double y, double width, double height) {
        return WindowSnapshot{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), QStringLiteral("Doc"), 0,
                              x, y, width, height};
    };
    const WindowSnapshot good = simpleMode(QString()).windows.constFirst();
    // JSON cannot carry them (a number too large for a double refuses the whole file), but the
    // rule holds for frames from anywhere.
    EXPECT_FALSE(ModeTransfer::isUsableFrame(window(0, 0, std::numeric_limits<double>::infinity(), 600)));
    EXPECT_FALSE(ModeTransfer::isUsableFrame(window(std::nan(""), 0, 800, 600)));

    struct Case {
        std::string what;
        std::function<void(Mode&)> inFile;
        std::function<void(Mode&)> expected; // nothing stored when empty
    };
    QList<Case> cases;
    for (const QString& format : formats) {
        const QString hex = QString::number(format.toUcs4().constFirst(), 16).toUpper();
        cases.append({"U+" + hex.toStdString() + " leaves the name, symbol, title and app name",
                      [format](Mode& m) {
                          m.name = format + QStringLiteral("Wo") + format + QStringLiteral("rk") + format;
                          m.symbol = format + QStringLiteral("🧘");
                          m.windows.first().title = QStringLiteral("Doc") + format + QStringLiteral("s");
                          m.windows.first().appName = format + QStringLiteral("Editor");
                          m.quitApps = QList<AppRef>{{QStringLiteral("slack"), QStringLiteral("Sla") + format + QStringLiteral("ck")}};
                      },
                      [](Mode& m) {
                          m.name = QStringLiteral("Work");
                          m.symbol = QStringLiteral("🧘");
                          m.windows.first().title = QStringLiteral("Docs");
                          m.windows.first().appName = QStringLiteral("Editor");
                          m.quitApps = QList<AppRef>{{QStringLiteral("slack"), QStringLiteral("Slack")}};
                      }});
    }
    cases += QList<Case>{
        {"emoji keep their joiners, variation selectors and flag tags",
         [&](Mode& m) {
             m.name = family + writingHand + textStyle + england;
             m.symbol = family;
             m.windows.first().title = england + writingHand;
         },
         [](Mode&) {}},
        {"a name of format characters only takes the import's name",
         [&](Mode& m) { m.name = allFormats; }, [&](Mode& m) { m.name = imported; }},
        {"an empty name takes the import's name", [](Mode& m) { m.name.clear(); }, [&](Mode& m) { m.name = imported; }},
        {"a symbol of format characters only is empty",
         [&](Mode& m) { m.symbol = allFormats; }, [](Mode& m) { m.symbol = QString(); }},
        {"the name is cut after format characters are gone",
         [&](Mode& m) { m.name = allFormats + QString(70, QLatin1Char('n')); },
         [](Mode& m) { m.name = QString(60, QLatin1Char('n')); }},
        {"a symbol is cut to 16 characters",
         [&](Mode& m) { m.symbol = family.repeated(17); }, [&](Mode& m) { m.symbol = family.repeated(16); }},
        {"titles and app names are cut to 200 characters",
         [](Mode& m) {
             m.windows.first().title = QString(201, QLatin1Char('t'));
             m.windows.first().appName = QStringLiteral("e\u0301").repeated(250);
         },
         [](Mode& m) {
             m.windows.first().title = QString(200, QLatin1Char('t'));
             m.windows.first().appName = QStringLiteral("e\u0301").repeated(200);
         }},
        {"texts at their bounds are kept",
         [&](Mode& m) {
             m.symbol = QString(16, QLatin1Char('s'));
             m.windows.first().title = QString(200, QLatin1Char('t'));
         },
         [](Mode&) {}},
        {"the smallest and largest frames are kept",
         [&](Mode& m) { m.windows = {window(-100'000, 100'000, 20, 20), window(0, 0, 100'000, 100'000)}; }, [](Mode&) {}},
        {"a window narrower than 20 points is dropped",
         [&](Mode& m) { m.windows.append(window(0, 0, 19.5, 600)); }, [&](Mode& m) { m.windows = {good}; }},
        {"a window of no height is dropped",
         [&](Mode& m) { m.windows.prepend(window(0, 0, 800, 0)); }, [&](Mode& m) { m.windows = {good}; }},
        {"a window of negative width is dropped",
         [&](Mode& m) { m.windows.append(window(0, 0, -800, 600)); }, [&](Mode& m) { m.windows = {good}; }},
        {"a window beyond the bound is dropped",
         [&](Mode& m) { m.windows.append(window(100'001, 0, 800, 600)); }, [&](Mode& m) { m.windows = {good}; }},
        {"a window larger than the bound is dropped",
         [&](Mode& m) { m.windows.append(window(0, 0, 800, 100'000.5)); }, [&](Mode& m) { m.windows = {good}; }},
        {"a layout's unusable window is dropped, and an emptied layout with it",
         [&](Mode& m) {
             m.layouts = QMap<QString, QList<WindowSnapshot>>{
                 {QStringLiteral("1920x1080"), {good, window(0, 0, 800, 5)}},
                 {QStringLiteral("2560x1440"), {window(0, 0, 5, 600)}},
                 {QStringLiteral("3840x2160"), {}},
             };
         },
         [&](Mode& m) {
             m.layouts = QMap<QString, QList<WindowSnapshot>>{{QStringLiteral("1920x1080"), {good}},
                                                              {QStringLiteral("3840x2160"), {}}};
         }},
        {"a mode left without windows is not imported",
         [&](Mode& m) { m.windows = {window(0, 0, 0, 0), window(0, 0, 10, 10)}; },
         {}},
    };

    for (const Case& c : cases) {
        Place place;
        Mode mode = simpleMode(QStringLiteral("Texts"));
        c.inFile(mode);
        const QByteArray bytes = ModeTransfer::encode({mode, simpleMode(QStringLiteral("Other"))});
        ASSERT_TRUE(transfer(place)->importFile(writeFile(QStringLiteral("texts.quorvant"), bytes)).has_value()) << c.what;
        const QList<Mode> stored = place.store->modes();
        if (!c.expected) {
            ASSERT_EQ(stored.size(), 1) << c.what;
            EXPECT_EQ(stored.first().name, QStringLiteral("Other")) << c.what;
            continue;
        }
        ASSERT_EQ(stored.size(), 2) << c.what;
        Mode expected = mode;
        c.expected(expected);
        Mode first = stored.first();
        first.id = expected.id;
        EXPECT_EQ(first, expected) << c.what;
    }

    // Two names that both end up empty follow the import's numbering.
    Place place;
    ASSERT_EQ(transfer(place)->importFile(writeFile(
                  QStringLiteral("empty.quorvant"),
                  ModeTransfer::encode({simpleMode(QString()), simpleMode(QStringLiteral("\u202E\u200B"))}))),
              2);
    EXPECT_EQ(place.store->modes().constLast().name, imported + QStringLiteral(" 2"));
    EXPECT_EQ(place.store->modes().constFirst().name, imported);
}

// What an import stores is bounded in code units, not only in characters drawn, and a control
// character in any text is cleaned or drops what holds it, never the whole file.
TEST_F(ModeTransferTest, ImportedTextsAreCappedByWhatIsStoredAndControlCharactersAreCleaned)
{
    const QString joiner = QStringLiteral("\u200D");
    const QString marksBetweenJoiners = QStringLiteral("Z") + QStringLiteral("\u0301\u200D").repeated(50);
    const QString joinersBetweenLetters = QStringLiteral("a") + joiner.repeated(10'000) + QStringLiteral("b");
    const QString joinedEmoji = (QStringLiteral("😀") + joiner).repeated(2'000) + QStringLiteral("😀"); // one character
    const QString tags = QString::fromUcs4(U"\U000E0067").repeated(1'000);
    const QString evilKey = QStringLiteral("1920x1080\u202E\u2028evil") + QString(10'000, QLatin1Char('9'));
    const QString picture = files.filePath(QStringLiteral("calm\tpicture.png"));
    ASSERT_TRUE(QFile(picture).open(QIODevice::WriteOnly));
    const WindowSnapshot good = simpleMode(QString()).windows.constFirst();

    const QList<ChangeCase> cases = {
        {"marks between joiners: no more than four on the letter",
         [&](Mode& m) {
             m.name = marksBetweenJoiners;
             m.windows.first().title = marksBetweenJoiners;
         },
         [](Mode& m) {
             m.name = QStringLiteral("Z\u0301\u200D\u0301\u200D");
             m.windows.first().title = m.name;
         }},
        {"10,000 joiners between two letters: one",
         [&](Mode& m) {
             m.name = joinersBetweenLetters;
             m.symbol = joinersBetweenLetters;
             m.windows.first().title = joinersBetweenLetters;
             m.windows.first().appName = joinersBetweenLetters;
         },
         [](Mode& m) {
             m.name = QStringLiteral("a\u200Db");
             m.symbol = m.name;
             m.windows.first().title = m.name;
             m.windows.first().appName = m.name;
         }},
        {"one character of 2,000 joined emoji is more than any text holds",
         [&](Mode& m) {
             m.name = joinedEmoji;
             m.symbol = joinedEmoji;
             m.windows.first().title = QStringLiteral("Doc ") + joinedEmoji;
         },
         [](Mode& m) {
             m.name = QStringLiteral("Imported mode");
             m.symbol = QString();
             m.windows.first().title = QStringLiteral("Doc ");
         }},
        {"a flag of 1,000 tags likewise",
         [&](Mode& m) { m.windows.first().appName = QStringLiteral("Editor 🏴") + tags; },
         [](Mode& m) { m.windows.first().appName = QStringLiteral("Editor "); }},
        {"a display-set key on one line, cut to 200 characters",
         [&](Mode& m) { m.layouts = QMap<QString, QList<WindowSnapshot>>{{evilKey, {good}}}; },
         [&](Mode& m) {
             m.layouts = QMap<QString, QList<WindowSnapshot>>{
                 {QStringLiteral("1920x1080 evil") + QString(186, QLatin1Char('9')), {good}}};
         }},
        {"of two keys that clean alike the first stays",
         [&](Mode& m) {
             m.layouts = QMap<QString, QList<WindowSnapshot>>{{QStringLiteral("1920x1080"), {good}},
                                                              {QStringLiteral("1920x1080\u200E"), {good, good}}};
         },
         [&](Mode& m) { m.layouts = QMap<QString, QList<WindowSnapshot>>{{QStringLiteral("1920x1080"), {good}}}; }},
        {"control characters in names and symbols are cleaned",
         [](Mode& m) {
             m.name = QStringLiteral("Fine\nRunning\x1b[31m") + QChar(0x9b);
             m.symbol = QStringLiteral("\x07");
         },
         [](Mode& m) {
             m.name = QStringLiteral("Fine Running[31m");
             m.symbol = QString();
         }},
        {"application identities are cleaned",
         [](Mode& m) {
             m.windows.first().bundleID = QStringLiteral("org.example.\u202EEditor\n");
             m.quitApps = QList<AppRef>{{QStringLiteral("sla\u2066ck"), QStringLiteral("Slack")}};
         },
         [](Mode& m) {
             m.windows.first().bundleID = QStringLiteral("org.example.Editor ");
             m.quitApps = QList<AppRef>{{QStringLiteral("slack"), QStringLiteral("Slack")}};
         }},
        {"items, a picture and a shortcut that cleaning would change are dropped",
         [&](Mode& m) {
             m.openItems = QStringList{QStringLiteral("https://a.example/\nx"), QString::fromUtf16(u"https://a.example/\0x", 20),
                                       QStringLiteral("https://a.example/\u202Efdp.exe"), QStringLiteral("https://a.example/")};
             m.wallpaper = picture;
             m.shortcutName = QStringLiteral("Start\twork");
         },
         [](Mode& m) {
             m.openItems = QStringList{QStringLiteral("https://a.example/")};
             m.wallpaper.reset();
             m.shortcutName.reset();
         }},
    };
    expectImported(cases);
}

TEST_F(ModeTransferTest, ExportAsksWritesAtomicallyAndReportsFailures)
{
    Place place;
    const std::unique_ptr<ModeTransfer> exporter = transfer(place);

    // No modes: no dialog, no file, no message.
    savePath = files.filePath(QStringLiteral("none.quorvant"));
    exporter->exportModes();
    EXPECT_TRUE(saveDialogs.isEmpty());
    EXPECT_FALSE(QFile::exists(savePath));

    place.store->setModes({simpleMode(QStringLiteral("One"))});

    // Cancelled: nothing written, nothing said.
    savePath.clear();
    exporter->exportModes();
    EXPECT_EQ(saveDialogs.size(), 1);
    EXPECT_TRUE(banners.isEmpty());
    EXPECT_TRUE(alerts.isEmpty());

    // A file of that name is replaced whole; the count text is used as it is for one mode.
    savePath = writeFile(QStringLiteral("old.quorvant"), QByteArray(10000, 'x'));
    exporter->exportModes();
    QFile written(savePath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), ModeTransfer::encode(place.store->modes()));
    EXPECT_EQ(banners, QList<QStringList>({{QStringLiteral("1 modes exported"), QStringLiteral("old.quorvant")}}));
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList({QStringLiteral("old.quorvant")}))
        << "no temporary file is left behind";

    // A folder that does not exist: the alert with the system's description, no banner.
    banners.clear();
    savePath = files.filePath(QStringLiteral("missing/out.quorvant"));
    exporter->exportModes();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().at(0), QStringLiteral("Couldn't save the file."));
    EXPECT_FALSE(alerts.first().at(1).isEmpty());
    EXPECT_TRUE(banners.isEmpty());
}

TEST_F(ModeTransferTest, ImportThroughTheDialogShowsTheBannerOrTheAlert)
{
    Place place;
    const std::unique_ptr<ModeTransfer> importer = transfer(place);

    openPath.clear();
    importer->importModes();
    EXPECT_EQ(openDialogs, 1);
    EXPECT_TRUE(banners.isEmpty());
    EXPECT_TRUE(alerts.isEmpty());

    openPath = writeFile(QStringLiteral("three.quorvant"),
                         ModeTransfer::encode({simpleMode(QStringLiteral("A")), simpleMode(QStringLiteral("B")),
                                               simpleMode(QStringLiteral("C"))}));
    importer->importModes();
    EXPECT_EQ(banners, QList<QStringList>({{QStringLiteral("3 modes imported"), QStringLiteral("Find them in Settings → Modes.")}}));
    EXPECT_EQ(place.store->modes().size(), 3);

    banners.clear();
    openPath = writeFile(QStringLiteral("broken.quorvant"), "{");
    importer->importModes();
    EXPECT_TRUE(banners.isEmpty());
    EXPECT_EQ(alerts, QList<QStringList>({{QStringLiteral("This file can't be imported."),
                                           QStringLiteral("Choose a .quorvant file exported from Quorvant.")}}));
    EXPECT_EQ(place.store->modes().size(), 3);
}

TEST(ModeTransferCoding, DecodeReadsWhatEncodeWrites)
{
    Mode mode = fullMode(QStringLiteral("/whatever/is/written"));
    mode.openItems = QStringList{QStringLiteral("not normalised here"), QString()};
    const QList<Mode> modes = {mode, windowlessMode(QStringLiteral("Empty"))};
    EXPECT_EQ(ModeTransfer::decode(ModeTransfer::encode(modes)), modes);

    QString error;
    EXPECT_EQ(ModeTransfer::decode("[]", &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
