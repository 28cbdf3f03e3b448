// Feeds arbitrary bytes to the transfer file's decoder and, through a file, to the import
// into a scratch mode store. Any crash, sanitizer report or broken promise below is a finding:
//  - whatever the decoder accepts, the encoder writes back into bytes that decode to the same;
//  - a refused import leaves the store exactly as it was;
//  - an accepted one appends between 1 and 100 modes with fresh ids and names unique in the list;
//  - every added mode switches only when chosen (no trigger);
//  - every added mode keeps only open items the import's rule keeps, as that rule writes them:
//    public links, and paths in the home folder;
//    names, symbols, window titles, app names, application identities and display-set keys
//    hold no invisible format character besides the ones emoji are built with, no control
//    character, no line or paragraph separator, at most four combining marks and joiners in a
//    row and no two joiners in a row, and take at most eight code units per character of their
//    bound; every window frame is finite and within the import's bounds.
#include "modes/ModeExtras.h"
#include "modes/ModeStore.h"
#include "modes/ModeTransfer.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBoundaryFinder>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void require(bool condition, const char* promise)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", promise);
        std::abort();
    }
}

Mode startingMode(const QString& name)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    mode.windows = {WindowSnapshot{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), QString(), 0, 0, 0,
                                   800, 600}};
    return mode;
}

// A data folder of its own with a store that starts every run with the same two modes.
struct Scratch {
    Scratch()
    {
        require(dir.isValid(), "a temporary folder");
        store = std::make_unique<ModeStore>(dir.filePath(QStringLiteral("Quorvant/modes.json")), preferences, clock, windows);
        transfer = std::make_unique<ModeTransfer>(
            *store, [](const QString&, const QString&) {}, [](const QString&, const QString&) {},
            [](const QString&, const QString&) {}, [](const QString&, const QString&) { return QString(); },
            [] { return QString(); });
        starting = {startingMode(QStringLiteral("Work")), startingMode(QStringLiteral("Work 2"))};
        store->setModes(starting);
    }

    int argc = 1;
    char name[8] = "fuzzer";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    QTemporaryDir dir;
    FakeClock clock;
    SimDesktop sim{clock};
    WindowService windows{sim};
    Preferences preferences{dir.filePath(QStringLiteral("preferences.json"))};
    std::unique_ptr<ModeStore> store;
    std::unique_ptr<ModeTransfer> transfer;
    QList<Mode> starting;
};

// Written out here rather than asked of the import, so a mistake there is not repeated here.
bool onlyKeptCharacters(const QString& text)
{
    int marks = 0;
    char32_t previous = 0;
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        const bool emojiPart = c == 0x200D || (c >= 0xE0020 && c <= 0xE007F);
        if ((category == QChar::Other_Format && !emojiPart) || category == QChar::Other_Control
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            return false;
        if (c == 0x200D && previous == 0x200D)
            return false;
        marks = QChar::isMark(c) || c == 0x200D ? marks + 1 : 0;
        if (marks > 4)
            return false;
        previous = c;
    }
    return true;
}

// `path` names the home folder or something in it, as written or by the home's real place.
bool inHome(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString& home : {QDir::cleanPath(QDir::homePath()), QDir(QDir::homePath()).canonicalPath()}) {
        if (home.size() > 1 && (clean == home || clean.startsWith(home + QLatin1Char('/'))))
            return true;
    }
    return false;
}

int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1 && finder.position() > 0)
        ++count;
    return count;
}

// A text within its bound of `characters`, counted also in the code units it is stored in.
bool withinBound(const QString& text, int characters)
{
    return characterCount(text) <= characters && text.size() <= qsizetype(characters) * 8;
}

void requireImportRules(const Mode& mode)
{
    require(!mode.trigger, "an imported mode switches only when chosen");
    require(!mode.name.trimmed().isEmpty() && onlyKeptCharacters(mode.name),
            "a name is set and shows no format or control character, separator or pile of marks");
    require(!mode.symbol || onlyKeptCharacters(*mode.symbol), "a symbol shows no format character");
    static const QRegularExpression numbered(QStringLiteral("^(.*) [0-9]+$"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch unique = numbered.match(mode.name);
    require(withinBound(mode.name, ModeTransfer::maxNameLength)
                || (unique.hasMatch() && withinBound(unique.captured(1), ModeTransfer::maxNameLength)),
            "a name is cut, but for the number that makes it unique");
    require(!mode.symbol || withinBound(*mode.symbol, ModeTransfer::maxSymbolLength), "a symbol is cut");
    for (const QString& item : mode.openItems.value_or(QStringList{})) {
        require(ModeExtras::importedItem(item) == item, "an open item is one the import keeps, as it keeps it");
        const std::optional<QUrl> url = ModeExtras::webURL(item);
        require(url ? url->userInfo().isEmpty() && !ModeExtras::isThisMachine(*url) : inHome(item),
                "an open item is a public link without user info or a path in the home folder");
    }
    auto requireWindows = [](const QList<WindowSnapshot>& windows) {
        for (const WindowSnapshot& window : windows)
            require(onlyKeptCharacters(window.bundleID) && withinBound(window.bundleID, ModeTransfer::maxWindowTextLength),
                    "an application identity is cleaned and cut");
        for (const WindowSnapshot& window : windows) {
            require(ModeTransfer::isUsableFrame(window), "a frame is finite and within bounds");
            require(std::isfinite(window.x) && std::isfinite(window.y) && std::isfinite(window.width)
                        && std::isfinite(window.height) && window.width >= ModeTransfer::minWindowSide
                        && window.height >= ModeTransfer::minWindowSide,
                    "a frame has finite numbers and usable sides");
            require(onlyKeptCharacters(window.title) && onlyKeptCharacters(window.appName),
                    "a title and an app name show no format character");
            require(withinBound(window.title, ModeTransfer::maxWindowTextLength)
                        && withinBound(window.appName, ModeTransfer::maxWindowTextLength),
                    "a title and an app name are cut");
        }
    };
    requireWindows(mode.windows);
    const QMap<QString, QList<WindowSnapshot>> layouts = mode.layouts.value_or(QMap<QString, QList<WindowSnapshot>>{});
    for (auto layout = layouts.cbegin(); layout != layouts.cend(); ++layout) {
        require(onlyKeptCharacters(layout.key()) && withinBound(layout.key(), ModeTransfer::maxLayoutKeyLength),
                "a display-set key is cleaned and cut");
        requireWindows(layout.value());
    }
    for (const AppRef& app : mode.quitApps.value_or(QList<AppRef>{}))
        require(onlyKeptCharacters(app.name) && onlyKeptCharacters(app.bundleID)
                    && withinBound(app.name, ModeTransfer::maxWindowTextLength)
                    && withinBound(app.bundleID, ModeTransfer::maxWindowTextLength),
                "an app to quit is cleaned and cut");
}

Scratch& scratch()
{
    static Scratch instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scratch& s = scratch();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    if (const std::optional<QList<Mode>> modes = ModeTransfer::decode(bytes)) {
        require(!modes->isEmpty(), "a decoded file has modes");
        require(ModeTransfer::decode(ModeTransfer::encode(*modes)) == modes, "encoded modes decode to the same");
    }

    const QString path = s.dir.filePath(QStringLiteral("input.quorvant"));
    {
        // A new file each time: truncating one that has data waits for the disk on ext4.
        QFile::remove(path);
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                "the input file is written");
    }
    const std::optional<int> added = s.transfer->importFile(path);
    const QList<Mode>& now = s.store->modes();
    if (!added) {
        require(s.transfer->lastError() != ModeTransfer::Error::none, "a refusal has a reason");
        require(now == s.starting, "a refused import changes nothing");
        return 0;
    }
    require(*added >= 1 && *added <= ModeTransfer::maxModes, "between 1 and 100 modes added");
    require(now.size() == s.starting.size() + *added, "the added modes are appended");
    require(now.mid(0, s.starting.size()) == s.starting, "the modes before stay as they were");
    QSet<QString> names;
    QSet<QUuid> ids;
    for (const Mode& mode : now) {
        names.insert(mode.name);
        ids.insert(mode.id);
        require(!mode.windows.isEmpty(), "every added mode has windows");
    }
    for (const Mode& mode : now.mid(s.starting.size()))
        requireImportRules(mode);
    require(names.size() == now.size(), "names are unique");
    require(ids.size() == now.size(), "ids are fresh");
    s.store->setModes(s.starting);
    return 0;
}
