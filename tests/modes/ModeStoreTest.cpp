#include "modes/ModeStore.h"

#include "modes/Displays.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"
#include "support/ChildTest.h"
#include "support/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

WindowSnapshot snapshot(const QString& bundleID, qint64 index, double x, const QString& title = QStringLiteral("Doc"))
{
    return WindowSnapshot{bundleID, bundleID + QStringLiteral(" app"), title, index, x, 40, 800, 600};
}

Mode simpleMode(const QString& name, const QString& bundleID = QStringLiteral("org.example.Editor"))
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.windows = {snapshot(bundleID, 0, 10)};
    return mode;
}

// Every field set, texts that JSON must escape among them.
Mode fullMode()
{
    Mode mode = simpleMode(QStringLiteral("Écrire ✍️ \"quoted\" / slash"));
    mode.windows.append(snapshot(QStringLiteral("firefox"), 2, -1440, QString()));
    mode.hideOtherApps = true;
    mode.launchMissingApps = true;
    mode.layoutTemplate = LayoutTemplate::mainStack;
    mode.trigger = ModeTrigger{ModeTrigger::Kind::schedule, QStringLiteral("firefox"), 9 * 60 + 30,
                               ModeTrigger::Days::weekdays};
    mode.openItems = QStringList{QStringLiteral("https://example.org/a?b=c"), QStringLiteral("/home/me/notes.txt")};
    mode.shortcutName = QStringLiteral("Start work");
    mode.layouts = QMap<QString, QList<WindowSnapshot>>{
        {QStringLiteral("1920x1080"), {snapshot(QStringLiteral("firefox"), 1, 0)}},
        {QStringLiteral("1920x1080+2560x1440"), mode.windows},
    };
    mode.quitApps = QList<AppRef>{{QStringLiteral("slack"), QStringLiteral("Slack")}};
    mode.wallpaper = QStringLiteral("/home/me/Pictures/calm.png");
    mode.symbol = QStringLiteral("🧘");
    return mode;
}

QByteArray prettyList(const QList<Mode>& modes)
{
    return QJsonDocument(Mode::toJsonArray(modes)).toJson(QJsonDocument::Indented);
}

// A list that decodes up to one mode whose template names no template.
QByteArray undecodableList()
{
    QJsonObject broken = simpleMode(QStringLiteral("Broken")).toJson();
    broken.insert(QStringLiteral("template"), QStringLiteral("spiral"));
    return QJsonDocument(QJsonArray{simpleMode(QStringLiteral("Fine")).toJson(), broken})
        .toJson(QJsonDocument::Indented);
}

class ModeStoreTest : public ::testing::Test {
protected:
    QString folder() const { return m_dir.filePath(QStringLiteral("Quorvant")); }
    QString path() const { return QDir(folder()).filePath(QStringLiteral("modes.json")); }
    QString preferencesPath() const { return m_dir.filePath(QStringLiteral("preferences.json")); }
    QString copyPath() const
    {
        return QDir(folder()).filePath(
            QStringLiteral("modes-unreadable-%1.json").arg(clock.now().toSecsSinceEpoch()));
    }

    std::unique_ptr<ModeStore> makeStore()
    {
        auto store = std::make_unique<ModeStore>(path(), preferences, clock, windows);
        QObject::connect(store.get(), &ModeStore::modesChanged, [this] { ++modesChanges; });
        m_store = store.get();
        return store;
    }

    // Written by hand after whatever the latest store still had to write.
    void writeFile(const QByteArray& bytes) const
    {
        if (m_store)
            m_store->finishSaving();
        QDir().mkpath(folder());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The mode list as the latest store has written it by now: its write is waited for.
    QByteArray readFile() const
    {
        if (m_store)
            m_store->finishSaving();
        return readFile(path());
    }
    static QByteArray readFile(const QString& filePath)
    {
        QFile file(filePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every file in the store's folder except the mode list itself.
    QStringList otherFiles() const
    {
        QStringList names = QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("modes.json"));
        return names;
    }

    QTemporaryDir m_dir;
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(8, 0, 7), Qt::UTC)};
    SimDesktop sim{clock};
    WindowService windows{sim};
    Preferences preferences{preferencesPath()};
    int modesChanges = 0;
    QPointer<ModeStore> m_store; // the latest made by makeStore()
};

} // namespace

TEST_F(ModeStoreTest, MissingFileGivesAnEmptyStoreAndIsCreatedByTheFirstChange)
{
    auto store = makeStore();

    EXPECT_TRUE(store->modes().isEmpty());
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(store->lastApplied());
    EXPECT_FALSE(store->layoutBeforeSwitch());
    EXPECT_TRUE(store->persist());

    store->addMode(QStringLiteral("Write"), {snapshot(QStringLiteral("org.example.Editor"), 0, 10)}, std::nullopt);
    EXPECT_EQ(Mode::decodeList(readFile()), store->modes());
    EXPECT_EQ(otherFiles(), QStringList());
}

TEST_F(ModeStoreTest, ZeroByteFileIsNeitherCopiedNorRewrittenUntilTheFirstChange)
{
    writeFile(QByteArray());
    auto store = makeStore();

    EXPECT_TRUE(store->modes().isEmpty());
    EXPECT_TRUE(QFile::exists(path()));
    EXPECT_EQ(QFileInfo(path()).size(), 0);
    EXPECT_EQ(otherFiles(), QStringList());

    store->setModes({simpleMode(QStringLiteral("First"))});
    EXPECT_EQ(Mode::decodeList(readFile()), store->modes());
}

TEST_F(ModeStoreTest, ReadableFilesAreRewrittenInTheCompactFormAtCreation)
{
    const QList<Mode> two{fullMode(), simpleMode(QStringLiteral("Mail"), QStringLiteral("org.example.Mail"))};
    const struct {
        const char* what;
        QByteArray onDisk;
        QList<Mode> expected;
    } cases[] = {
        {"empty array with blanks", QByteArrayLiteral("  [ \n ]\n"), {}},
        {"pretty-printed list", prettyList(two), two},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.onDisk);
        modesChanges = 0;
        auto store = makeStore();

        EXPECT_EQ(store->modes(), c.expected);
        EXPECT_EQ(readFile(), Mode::encodeList(c.expected));
        EXPECT_EQ(otherFiles(), QStringList());
    }
}

TEST_F(ModeStoreTest, FileWrittenByTheStoreReadsBackIdentically)
{
    const QList<Mode> modes{fullMode(), simpleMode(QStringLiteral("Two")), simpleMode(QStringLiteral(""))};
    makeStore()->setModes(modes);
    const QByteArray written = readFile();

    auto reopened = makeStore();
    EXPECT_EQ(reopened->modes(), modes);
    EXPECT_EQ(readFile(), written);
}

TEST_F(ModeStoreTest, UndecodableFileIsCopiedAsideAndReplacedByTheFirstChange)
{
    const QByteArray broken = undecodableList();
    writeFile(broken);
    auto store = makeStore();

    EXPECT_TRUE(store->modes().isEmpty());
    EXPECT_EQ(otherFiles(), QStringList{QFileInfo(copyPath()).fileName()});
    EXPECT_EQ(readFile(copyPath()), broken);
    EXPECT_EQ(readFile(), broken);

    store->setLastApplied(QUuid::createUuid());
    store->setUsedShortcut(true);
    EXPECT_EQ(readFile(), broken) << "only a change of the list writes the file";

    store->addMode(QStringLiteral("New"), {}, std::nullopt);
    EXPECT_EQ(Mode::decodeList(readFile()), store->modes());
    EXPECT_EQ(readFile(copyPath()), broken);
}

// The broken file is the user's only copy when it cannot be copied aside; writing over it
// would lose their modes for good.
TEST_F(ModeStoreTest, UndecodableFileThatCannotBeCopiedAsideIsNeverOverwritten)
{
    const QByteArray broken = undecodableList();
    writeFile(broken);
    // Something that is not a file already holds the copy's name, so the copy cannot be made.
    ASSERT_TRUE(QDir().mkpath(copyPath()));
    auto store = makeStore();

    EXPECT_TRUE(store->modes().isEmpty());
    EXPECT_EQ(readFile(), broken);

    store->addMode(QStringLiteral("New"), {}, std::nullopt);
    const QUuid id = store->modes().constFirst().id;
    store->setModes({simpleMode(QStringLiteral("A")), simpleMode(QStringLiteral("B"))});
    store->deleteMode(id);
    store->setMode(0, simpleMode(QStringLiteral("C")));

    EXPECT_EQ(store->modes().size(), 2) << "changes stay in memory";
    EXPECT_EQ(store->modes().constFirst().name, QStringLiteral("C"));
    EXPECT_EQ(readFile(), broken);
    EXPECT_EQ(otherFiles(), QStringList{QFileInfo(copyPath()).fileName()});
}

TEST_F(ModeStoreTest, DeleteRemovesEveryModeWithTheIdAndSavesEvenWhenNothingMatchedAndEndsItsActiveState)
{
    const Mode a = simpleMode(QStringLiteral("A"));
    Mode b = simpleMode(QStringLiteral("B"));
    Mode bAgain = simpleMode(QStringLiteral("B again"));
    bAgain.id = b.id;
    const Mode c = simpleMode(QStringLiteral("C"));
    writeFile(Mode::encodeList({a, b, c, bAgain}));
    auto store = makeStore();
    store->setLastApplied(b.id);
    store->setLayoutBeforeSwitch(QList<WindowSnapshot>{});

    // A hand edit while the program runs is never read; the next save shows the rewrite.
    writeFile(prettyList({a, b, c, bAgain}));
    modesChanges = 0;
    store->deleteMode(QUuid::createUuid());
    EXPECT_EQ(modesChanges, 1);
    EXPECT_EQ(readFile(), Mode::encodeList({a, b, c, bAgain}));

    int lastAppliedChanges = 0;
    QObject::connect(store.get(), &ModeStore::lastAppliedChanged, [&] { ++lastAppliedChanges; });
    store->deleteMode(a.id);
    EXPECT_EQ(store->lastApplied(), b.id) << "another mode's deletion leaves the active mode";
    EXPECT_EQ(lastAppliedChanges, 0);

    // The active mode's deletion leaves no active mode behind, for the time log to credit
    // and the tray to name.
    store->deleteMode(b.id);
    EXPECT_EQ(store->modes(), QList<Mode>{c});
    EXPECT_EQ(readFile(), Mode::encodeList({c}));
    EXPECT_EQ(store->lastApplied(), std::nullopt);
    EXPECT_EQ(lastAppliedChanges, 1);
    EXPECT_TRUE(store->layoutBeforeSwitch());
}

TEST_F(ModeStoreTest, AddModeAppendsASwitchingModeKeyedByTheCurrentDisplays)
{
    sim.setScreens(ScreenList{{ScreenInfo{QRectF(0, 0, 2560, 1440), QRectF(0, 25, 2560, 1415)},
                               ScreenInfo{QRectF(2560, 0, 1512.5, 982), QRectF(2560, 0, 1512.5, 982)}},
                              0});
    const Mode existing = simpleMode(QStringLiteral("Existing"));
    writeFile(Mode::encodeList({existing}));
    auto store = makeStore();
    modesChanges = 0;

    const QList<WindowSnapshot> captured{snapshot(QStringLiteral("org.example.Editor"), 0, 10),
                                         snapshot(QStringLiteral("firefox"), 0, 900)};
    store->addMode(QStringLiteral("Write"), captured, LayoutTemplate::split60);
    store->addMode(QStringLiteral("Write"), captured, std::nullopt);

    ASSERT_EQ(store->modes().size(), 3);
    EXPECT_EQ(modesChanges, 2);
    EXPECT_EQ(store->modes().constFirst(), existing);
    const Mode& added = store->modes().at(1);
    EXPECT_FALSE(added.id.isNull());
    EXPECT_NE(added.id, store->modes().at(2).id);
    EXPECT_EQ(added.name, QStringLiteral("Write"));
    EXPECT_EQ(added.windows, captured);
    EXPECT_TRUE(added.hideOtherApps);
    EXPECT_TRUE(added.launchMissingApps);
    EXPECT_EQ(added.layoutTemplate, LayoutTemplate::split60);
    const QMap<QString, QList<WindowSnapshot>> layouts{{QStringLiteral("1512x982+2560x1440"), captured}};
    EXPECT_EQ(added.layouts, layouts);
    EXPECT_FALSE(added.trigger || added.openItems || added.shortcutName || added.quitApps || added.wallpaper || added.symbol);
    EXPECT_EQ(Mode::decodeList(readFile()), store->modes());
}

TEST_F(ModeStoreTest, ChangingOneElementIsOneAssignmentAndOneSave)
{
    const Mode a = simpleMode(QStringLiteral("A"));
    const Mode b = simpleMode(QStringLiteral("B"));
    writeFile(Mode::encodeList({a, b}));
    auto store = makeStore();
    modesChanges = 0;

    Mode renamed = b;
    renamed.name = QStringLiteral("Renamed");
    EXPECT_TRUE(store->updateMode(renamed));
    EXPECT_EQ(modesChanges, 1);
    EXPECT_EQ(readFile(), Mode::encodeList({a, renamed}));

    Mode edited = a;
    edited.hideOtherApps = true;
    EXPECT_TRUE(store->setMode(0, edited));
    EXPECT_EQ(modesChanges, 2);
    EXPECT_EQ(readFile(), Mode::encodeList({edited, renamed}));

    // Nothing to change: no assignment, no save.
    writeFile(QByteArrayLiteral("untouched"));
    EXPECT_FALSE(store->updateMode(simpleMode(QStringLiteral("Stranger"))));
    EXPECT_FALSE(store->setMode(2, a));
    EXPECT_FALSE(store->setMode(-1, a));
    EXPECT_EQ(modesChanges, 2);
    EXPECT_EQ(readFile(), QByteArrayLiteral("untouched"));
}

TEST_F(ModeStoreTest, EveryKindOfChangeWritesTheWholeListAsItsEncoding)
{
    // The store keeps each mode's encoded text and encodes again only what changed: whatever
    // the change, the file must be the list's own encoding, byte for byte.
    const Mode a = simpleMode(QStringLiteral("A"));
    const Mode b = simpleMode(QStringLiteral("B"), QStringLiteral("org.example.Viewer"));
    const Mode c = fullMode();
    auto store = makeStore();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const auto edit = [&](qsizetype index, const std::function<void(Mode&)>& change) {
        return [&store, index, change] {
            Mode mode = store->modes().at(index);
            change(mode);
            store->setMode(index, mode);
        };
    };
    const QList<Case> cases{
        {"a list", [&] { store->setModes({a, b, c}); }},
        {"a renamed mode", edit(1, [](Mode& mode) { mode.name += QStringLiteral("x"); })},
        {"a switched option", edit(0, [](Mode& mode) { mode.hideOtherApps = !mode.hideOtherApps; })},
        {"a moved window", edit(2, [](Mode& mode) { mode.windows.first().x += 10; })},
        {"an emptied field", edit(2, [](Mode& mode) { mode.openItems.reset(); })},
        {"a reorder", [&] { store->setModes({store->modes().at(2), store->modes().at(0), store->modes().at(1)}); }},
        {"an added mode", [&] { store->addMode(QStringLiteral("New"), {snapshot(QStringLiteral("x.y"), 0, 5)}, {}); }},
        {"the same id twice, different", [&] {
             Mode twin = store->modes().at(0);
             twin.name = QStringLiteral("Twin");
             QList<Mode> modes = store->modes();
             modes.insert(0, twin);
             store->setModes(modes);
         }},
        {"a removed pair", [&] { store->deleteMode(store->modes().at(0).id); }},
        {"a mode replaced by another with its id", [&] {
             Mode other = b;
             other.id = store->modes().at(1).id;
             store->setMode(1, other);
         }},
        {"nothing", [&] { store->setModes({}); }},
        {"a list again", [&] { store->setModes({c, a}); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.change();
        EXPECT_EQ(readFile(), Mode::encodeList(store->modes()));
        EXPECT_EQ(Mode::decodeList(readFile()), store->modes());
    }
}

TEST_F(ModeStoreTest, WithPersistOffChangesStayInMemory)
{
    const Mode a = simpleMode(QStringLiteral("A"));
    writeFile(Mode::encodeList({a}));
    auto store = makeStore();
    const QByteArray before = readFile();

    store->setPersist(false);
    store->addMode(QStringLiteral("Sample"), {snapshot(QStringLiteral("firefox"), 0, 0)}, std::nullopt);
    store->deleteMode(a.id);
    store->setModes({simpleMode(QStringLiteral("X")), simpleMode(QStringLiteral("Y"))});

    EXPECT_EQ(store->modes().size(), 2);
    EXPECT_EQ(readFile(), before);
}

// A store made with saving off reads the file and never touches it: a hand-indented list is
// not rewritten, an undecodable one is not copied aside, a missing folder is not made.
TEST_F(ModeStoreTest, MadeWithSavingOffTheStoreOnlyReads)
{
    const Mode a = simpleMode(QStringLiteral("A"));
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        QList<Mode> modes;
    };
    for (const Case& c : {Case{"indented list", prettyList({a}), {a}}, Case{"undecodable list", undecodableList(), {}},
                          Case{"no folder", std::nullopt, {}}}) {
        SCOPED_TRACE(c.name);
        QDir(folder()).removeRecursively();
        if (c.file)
            writeFile(*c.file);
        ModeStore store(path(), preferences, clock, windows, {}, ModeStore::Saving::off);
        EXPECT_FALSE(store.persist());
        EXPECT_EQ(store.modes(), c.modes);
        store.setModes({simpleMode(QStringLiteral("Sample"))});
        if (c.file) {
            EXPECT_EQ(readFile(), *c.file);
            EXPECT_TRUE(otherFiles().isEmpty()) << otherFiles().join(u' ').toStdString();
        } else {
            EXPECT_FALSE(QFileInfo::exists(folder()));
        }
    }
}
TEST_F(ModeStoreTest, UsedShortcutComesFromThePreferenceAndEveryAssignmentWritesIt)
{
    EXPECT_FALSE(makeStore()->usedShortcut());
    preferences.setText(QStringLiteral("usedShortcut"), QStringLiteral("true"));
    EXPECT_FALSE(makeStore()->usedShortcut()) << "a value of another type counts as missing";
    preferences.setBool(QStringLiteral("usedShortcut"), true);
    auto store = makeStore();
    EXPECT_TRUE(store->usedShortcut());

    int changes = 0;
    QObject::connect(store.get(), &ModeStore::usedShortcutChanged, [&changes] { ++changes; });
    ASSERT_TRUE(QFile::remove(preferencesPath()));
    store->setUsedShortcut(true);

    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Preferences(preferencesPath()).boolValue(QStringLiteral("usedShortcut")), true);
    store->setUsedShortcut(false);
    EXPECT_EQ(Preferences(preferencesPath()).boolValue(QStringLiteral("usedShortcut")), false);
}

TEST_F(ModeStoreTest, SwitchStateIsAnnouncedButNeverSaved)
{
    auto store = makeStore();
    int applied = 0;
    int before = 0;
    QObject::connect(store.get(), &ModeStore::lastAppliedChanged, [&applied] { ++applied; });
    QObject::connect(store.get(), &ModeStore::layoutBeforeSwitchChanged, [&before] { ++before; });

    const QUuid id = QUuid::createUuid();
    store->setLastApplied(id);
    store->setLayoutBeforeSwitch(QList<WindowSnapshot>{snapshot(QStringLiteral("firefox"), 0, 0)});
    EXPECT_EQ(store->lastApplied(), id);
    ASSERT_TRUE(store->layoutBeforeSwitch());
    EXPECT_EQ(store->layoutBeforeSwitch()->size(), 1);
    store->setLastApplied(std::nullopt);
    store->setLayoutBeforeSwitch(std::nullopt);

    EXPECT_EQ(applied, 2);
    EXPECT_EQ(before, 2);
    EXPECT_FALSE(store->lastApplied());
    EXPECT_FALSE(QFile::exists(path()));
}

namespace {

class ModeStoreLayoutTest : public ModeStoreTest {
protected:
    WindowId addWindow(const AppHandle& app, const QString& title, const QRectF& frame)
    {
        SimWindowSpec spec;
        spec.title = title;
        spec.frame = frame;
        return sim.addWindow(app, spec);
    }

    void SetUp() override
    {
        editor = sim.addApp({101, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), true, false});
        mail = sim.addApp({102, QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), true, false});
        addWindow(editor, QStringLiteral("one"), QRectF(0, 25, 700, 875));
        addWindow(editor, QStringLiteral("two"), QRectF(700, 25, 740, 875));
        addWindow(mail, QStringLiteral("inbox"), QRectF(100, 100, 600, 500));

        // The mode lists the editor only, as it stood when the mode was saved.
        mode = simpleMode(QStringLiteral("Write"));
        mode.windows = {snapshot(QStringLiteral("org.example.Editor"), 0, 0, QStringLiteral("one")),
                        snapshot(QStringLiteral("org.example.Editor"), 1, 700, QStringLiteral("two"))};
        mode.layoutTemplate = LayoutTemplate::split50;
        mode.hideOtherApps = true;
        mode.layouts = QMap<QString, QList<WindowSnapshot>>{{QStringLiteral("2560x1440"), mode.windows}};
        other = simpleMode(QStringLiteral("Other"), QStringLiteral("org.example.Mail"));
        writeFile(Mode::encodeList({other, mode}));
    }

    AppHandle editor;
    AppHandle mail;
    Mode mode;
    Mode other;
};

} // namespace

TEST_F(ModeStoreLayoutTest, TakesEveryCurrentWindowOfTheModesOwnApplications)
{
    auto store = makeStore();
    addWindow(editor, QStringLiteral("three"), QRectF(200, 200, 500, 400));
    sim.setWindowFrame(sim.appWindows(editor).constFirst(), QRectF(0, 25, 720, 875));
    const QList<WindowSnapshot> editorNow = windows.capture({{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), {editor}}});
    ASSERT_EQ(editorNow.size(), 3);
    modesChanges = 0;

    store->updateLayout(mode.id);

    Mode expected = mode;
    expected.windows = editorNow;
    expected.layouts->insert(Displays::signature(sim.screens()), editorNow);
    EXPECT_EQ(store->modes(), (QList<Mode>{other, expected}));
    EXPECT_EQ(expected.layouts->size(), 2) << "the other display set's layout stays";
    EXPECT_EQ(modesChanges, 1);
    EXPECT_EQ(readFile(), Mode::encodeList({other, expected}));
}

TEST_F(ModeStoreLayoutTest, ChangesNothingWithoutAWindowToTakeOrAModeToUpdate)
{
    const struct {
        const char* what;
        bool quitAll;
        bool unknownId;
        bool modeWithoutWindows;
    } cases[] = {
        {"all of the mode's applications quit", true, false, false},
        {"unknown id", false, true, false},
        {"mode without windows", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mode target = mode;
        if (c.modeWithoutWindows)
            target.windows.clear();
        writeFile(Mode::encodeList({other, target}));
        auto store = makeStore();
        if (c.quitAll)
            sim.removeApp(editor);
        writeFile(QByteArrayLiteral("untouched"));
        modesChanges = 0;

        store->updateLayout(c.unknownId ? QUuid::createUuid() : target.id);

        EXPECT_EQ(store->modes(), (QList<Mode>{other, target}));
        EXPECT_EQ(modesChanges, 0);
        EXPECT_EQ(readFile(), QByteArrayLiteral("untouched"));
    }
}

// --- Atomic saves --------------------------------------------------------------------------

namespace {

const char writerFileVariable[] = "QUORVANT_TEST_MODESTORE_WRITER_FILE";

// Two lists of some hundred kilobytes, so that a write takes long enough to be cut short.
QList<Mode> bulkList(int count, const QString& prefix)
{
    QList<Mode> modes;
    for (int k = 0; k < count; ++k) {
        Mode mode = fullMode();
        mode.id = QUuid(static_cast<uint>(k + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, prefix.size() > 1 ? 1 : 2);
        mode.name = prefix + QString::number(k);
        for (int w = 0; w < 8; ++w)
            mode.windows.append(snapshot(QStringLiteral("org.example.App%1").arg(w), w, w * 100));
        modes.append(mode);
    }
    return modes;
}

const QList<Mode>& listA()
{
    static const QList<Mode> list = bulkList(150, QStringLiteral("A"));
    return list;
}

const QList<Mode>& listB()
{
    static const QList<Mode> list = bulkList(220, QStringLiteral("BB"));
    return list;
}

} // namespace

// Not a test of its own: the child process that the kill test starts and kills. It saves the
// two lists in turn until it is killed.
TEST(ModeStoreWriterChild, DISABLED_SavesUntilKilled)
{
    const QString path = qEnvironmentVariable(writerFileVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of the kill test";
    FakeClock clock;
    SimDesktop sim(clock);
    WindowService windows(sim);
    Preferences preferences(QFileInfo(path).absoluteDir().filePath(QStringLiteral("preferences.json")));
    ModeStore store(path, preferences, clock, windows);
    std::cout << "saving" << std::endl;
    for (;;) {
        store.setModes(listA());
        store.setModes(listB());
    }
}

TEST_F(ModeStoreTest, AWriterKilledMidSaveLeavesTheOldOrTheNewFileWhole)
{
    writeFile(Mode::encodeList(listA()));
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> delayMs(1, 60);

    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(writerFileVariable), path());
        child.setProcessEnvironment(environment);
        child.start(program, {QStringLiteral("--gtest_also_run_disabled_tests"),
                              QStringLiteral("--gtest_filter=ModeStoreWriterChild.DISABLED_SavesUntilKilled")});
        ASSERT_TRUE(child.waitForStarted(10000));
        QByteArray output;
        while (!output.contains("saving")) {
            ASSERT_TRUE(child.waitForReadyRead(30000)) << "the writer never started saving";
            output += child.readAllStandardOutput();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        child.kill(); // SIGKILL: no chance to finish the write
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

        const std::optional<QList<Mode>> onDisk = Mode::decodeList(readFile());
        ASSERT_TRUE(onDisk) << "a partial file after the kill";
        EXPECT_TRUE(*onDisk == listA() || *onDisk == listB());
    }
}

// --- Writing on the file's own thread ------------------------------------------------------

// Lists given faster than they can be written: each replaces the one still waiting, and
// however the writing ends, the file holds the latest list in the store's own bytes.
TEST_F(ModeStoreTest, TheFileEndsWithTheLatestOfListsGivenFasterThanTheyAreWritten)
{
    const struct {
        const char* how;
        std::function<void(std::unique_ptr<ModeStore>&)> end;
    } ends[] = {
        {"finishSaving()", [](std::unique_ptr<ModeStore>& store) { store->finishSaving(); }},
        {"the event loop",
         [](std::unique_ptr<ModeStore>& store) {
             ASSERT_TRUE(processEventsUntil([&store] { return !store->saving(); }));
         }},
        {"the store's destruction", [](std::unique_ptr<ModeStore>& store) { store.reset(); }},
    };
    ensureApplication();
    for (const auto& end : ends) {
        SCOPED_TRACE(end.how);
        writeFile(Mode::encodeList(listA()));
        auto store = makeStore();
        QList<Mode> latest;
        for (int k = 0; k < 40; ++k) {
            latest = k % 2 ? listA() : listB();
            latest[k % latest.size()].name = QStringLiteral("Edit %1").arg(k);
            store->setModes(latest);
        }
        end.end(store);
        if (store) {
            EXPECT_FALSE(store->saving());
            EXPECT_FALSE(store->lastSaveFailed());
        }
        EXPECT_TRUE(readFile(path()) == Mode::encodeList(latest)) << "not the latest list";
        EXPECT_EQ(otherFiles(), QStringList()) << "a temporary file left behind";
    }
}

namespace {

const char unwritableFileVariable[] = "QUORVANT_TEST_MODESTORE_UNWRITABLE_FILE";

} // namespace

// Not a test of its own: the child of the test below, run as an ordinary user over a mode list
// it may not write. It says what its reporter hears, and when.
TEST(ModeStoreUnwritableChild, DISABLED_SavesAndReports)
{
    const QString path = qEnvironmentVariable(unwritableFileVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of the failed-write test";
    ensureApplication();
    FakeClock clock;
    SimDesktop sim(clock);
    WindowService windows(sim);
    Preferences preferences(QFileInfo(path).absoluteDir().filePath(QStringLiteral("preferences.json")));
    QList<StoredFile::Event::Kind> heard;
    ModeStore store(path, preferences, clock, windows,
                    [&heard](const StoredFile::Event& event) { heard.append(event.kind); });
    store.finishSaving();
    heard.clear(); // the rewrite of the list at the start

    const auto assign = [&](const QString& name) {
        store.setModes({simpleMode(name)});
        std::cout << name.toStdString() << ": heard during the assignment " << heard.size();
        const bool ended = processEventsUntil([&heard] { return !heard.isEmpty(); });
        std::cout << ", then " << (ended ? int(heard.constFirst()) : -1) << std::endl;
        heard.clear();
    };
    assign(QStringLiteral("Refused"));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    assign(QStringLiteral("Allowed"));
}

// A write that fails on the store's thread still reaches the reporter, on the main thread in a
// later turn of the event loop, and so does the first one that works again. As an ordinary
// user: root writes a read-only file all the same.
TEST_F(ModeStoreTest, AFailedWriteOnTheThreadReachesTheReporter)
{
    if (const std::optional<QString> why = childCannotRun(true))
        GTEST_SKIP() << why->toStdString();
    writeFile(Mode::encodeList({}));
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0444), 0);
    for (const QString& owned : {m_dir.path(), folder(), path()})
        ASSERT_EQ(::chown(QFile::encodeName(owned).constData(), childUser(true), childGroup(true)), 0);

    const ChildRun child = runChildTest(QStringLiteral("ModeStoreUnwritableChild.DISABLED_SavesAndReports"),
                                        {{QString::fromLatin1(unwritableFileVariable), path()}}, true);
    ASSERT_TRUE(child.finished) << child.output.toStdString() << child.errors.toStdString();
    const auto said = [](const char* name, StoredFile::Event::Kind kind) {
        return QStringLiteral("%1: heard during the assignment 0, then %2\n").arg(QLatin1String(name)).arg(int(kind));
    };
    EXPECT_TRUE(child.output.contains(said("Refused", StoredFile::Event::Kind::saveFailed).toUtf8()))
        << child.output.toStdString();
    EXPECT_TRUE(child.output.contains(said("Allowed", StoredFile::Event::Kind::savedAgain).toUtf8()))
        << child.output.toStdString();
    EXPECT_EQ(Mode::decodeList(readFile()).value_or(QList<Mode>()).value(0).name, QStringLiteral("Allowed"));
}
