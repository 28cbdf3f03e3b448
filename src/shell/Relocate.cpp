#include "shell/Relocate.h"

#include "core/Dialogs.h"
#include "core/Localized.h"
#include "platform/Bundle.h"
#include "platform/Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// 0755.
constexpr QFileDevice::Permissions ownerAllOthersRead = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                      | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                      | QFileDevice::ExeOther;

constexpr QDir::Filters everyEntry = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// What a symbolic link holds, exactly as written (not resolved).
std::optional<QByteArray> linkText(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    QByteArray buffer(4096, '\0');
    const ssize_t length = ::readlink(name.constData(), buffer.data(), static_cast<size_t>(buffer.size()));
    if (length < 0 || length >= buffer.size())
        return std::nullopt;
    buffer.truncate(length);
    return buffer;
}

QFileInfoList entries(const QString& folder)
{
    return QDir(folder).entryInfoList(everyEntry, QDir::Name);
}

// Copies the contents of `from` into the existing folder `to`: folders, regular files and
// symbolic links (kept as links), each with its permissions. Anything else fails the copy.
bool copyContents(const QString& from, const QString& to)
{
    for (const QFileInfo& entry : entries(from)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isSymLink()) {
            const std::optional<QByteArray> text = linkText(entry.filePath());
            if (!text || ::symlink(text->constData(), QFile::encodeName(target).constData()) != 0)
                return false;
        } else if (entry.isDir()) {
            if (!QDir().mkdir(target) || !copyContents(entry.filePath(), target))
                return false;
            // After the contents, so that a read-only folder could still be filled.
            if (!QFile::setPermissions(target, entry.permissions()))
                return false;
        } else if (entry.isFile()) {
            if (!QFile::copy(entry.filePath(), target) || !QFile::setPermissions(target, entry.permissions()))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

bool sameBytes(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    constexpr qint64 chunk = 256 * 1024;
    while (!a.atEnd()) {
        const QByteArray left = a.read(chunk);
        const QByteArray right = b.read(chunk);
        if (left.isEmpty() || left != right)
            return false;
    }
    return b.atEnd();
}

// True when `copy` holds exactly what `original` holds: the same names, kinds, link texts,
// permissions, sizes and bytes.
bool sameContents(const QString& original, const QString& copy)
{
    const QFileInfoList left = entries(original);
    const QFileInfoList right = entries(copy);
    if (left.size() != right.size())
        return false;
    for (qsizetype i = 0; i < left.size(); ++i) {
        const QFileInfo& a = left[i];
        const QFileInfo& b = right[i];
        if (a.fileName() != b.fileName() || a.isSymLink() != b.isSymLink())
            return false;
        if (a.isSymLink()) {
            const std::optional<QByteArray> textA = linkText(a.filePath());
            if (!textA || textA != linkText(b.filePath()))
                return false;
            continue;
        }
        if (a.isDir() != b.isDir() || a.isFile() != b.isFile() || a.permissions() != b.permissions())
            return false;
        if (a.isDir() ? !sameContents(a.filePath(), b.filePath()) : !sameBytes(a.filePath(), b.filePath()))
            return false;
    }
    return true;
}

// Removes a folder tree, read-only folders in it included.
void removeTree(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    const auto ownerAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    QFile::setPermissions(path, QFile::permissions(path) | ownerAll);
    QDirIterator folders(path, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext()) {
        const QString folder = folders.next();
        if (!folders.fileInfo().isSymLink())
            QFile::setPermissions(folder, QFile::permissions(folder) | ownerAll);
    }
    QDir(path).removeRecursively();
}

bool startDetached(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

} // namespace

Relocate::Relocate(std::optional<QString> bundlePath, QString homeFolder, QString applicationsFolder,
                   Preferences& preferences, Hooks hooks)
    : m_bundlePath(std::move(bundlePath))
    , m_homeFolder(QDir::cleanPath(std::move(homeFolder)))
    , m_applicationsFolder(QDir::cleanPath(std::move(applicationsFolder)))
    , m_preferences(preferences)
    , m_hooks(std::move(hooks))
{
}

Relocate Relocate::forThisProgram(Preferences& preferences, Dialogs& dialogs)
{
    std::optional<QString> bundlePath;
    if (const std::optional<Bundle> bundle = Bundle::running())
        bundlePath = bundle->path();
    const QString home = QDir::homePath();
    Hooks hooks{
        [&dialogs] { return offer(dialogs); },
        [&dialogs] { failureAlert(dialogs); },
        [](const QString& path) {
            // The Trash is made inside the data folder only when that folder exists; without
            // it Qt 6.4 would move the file into "files" under the working folder instead.
            QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
            return QFile::moveToTrash(path);
        },
        startDetached,
        [] { QCoreApplication::quit(); },
    };
    return Relocate(bundlePath, home, home + QStringLiteral("/Applications"), preferences, std::move(hooks));
}

QString Relocate::destination() const
{
    return m_applicationsFolder + QLatin1Char('/') + bundleName();
}

Relocate::Offer Relocate::offerTexts()
{
    // What moving gives here: an update replaces only a bundle in a folder of the user's own
    // that no one else may write to, which the move makes sure of.
    return {localized(QStringLiteral("Move Quorvant to ~/Applications?")),
            localized(QStringLiteral(
                "Quorvant works best from ~/Applications: it can update itself there and stays put when you tidy "
                "Downloads.")),
            localized(QStringLiteral("Move to ~/Applications")), localized(QStringLiteral("Not now"))};
}

bool Relocate::offer(Dialogs& dialogs)
{
    const Offer texts = offerTexts();
    return dialogs.ask(texts.message, texts.informativeText, texts.action, texts.decline);
}

void Relocate::failureAlert(Dialogs& dialogs)
{
    dialogs.alert(localized(QStringLiteral("Couldn't move Quorvant")),
                  localized(QStringLiteral(
                      "Move the Quorvant.app folder into ~/Applications yourself, then start Quorvant from there.")));
}

bool Relocate::offerIfNeeded()
{
    if (!needsOffer())
        return false;
    if (!m_hooks.ask || !m_hooks.ask()) {
        m_preferences.setBool(askedKey(), true);
        return false;
    }
    if (!move()) {
        fail();
        return false;
    }
    // Downloads carry no quarantine mark on Linux, so the copy needs no clearing.
    Relaunch(Bundle(destination()).executable(), QProcessEnvironment::systemEnvironment(), m_hooks.relaunch,
             m_hooks.quit)
        .run();
    return true;
}

bool Relocate::needsOffer() const
{
    if (!m_bundlePath)
        return false;
    const QString path = QDir::cleanPath(*m_bundlePath);
    if (!path.endsWith(QLatin1String(".app")))
        return false;
    if (path.startsWith(QLatin1String("/Applications/")) || isInApplicationsFolder(path))
        return false;
    if (path.contains(QLatin1String("/dist/")))
        return false;
    return !m_preferences.boolValue(askedKey()).value_or(false);
}

bool Relocate::isInApplicationsFolder(const QString& path) const
{
    QStringList folders{m_applicationsFolder};
    if (!m_homeFolder.isEmpty())
        folders << m_homeFolder + QStringLiteral("/Applications");
    // The same folders reached through symbolic links count too: a bundle there must never
    // be copied onto itself.
    for (const QString& folder : QStringList(folders)) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty())
            folders << canonical;
    }
    QStringList paths{path};
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    if (!canonicalPath.isEmpty())
        paths << canonicalPath;
    for (const QString& candidate : std::as_const(paths)) {
        for (const QString& folder : std::as_const(folders)) {
            if (!folder.isEmpty() && candidate.startsWith(folder + QLatin1Char('/')))
                return true;
        }
    }
    return false;
}

bool Relocate::move()
{
    const QString source = QDir::cleanPath(*m_bundlePath);
    const bool hadFolder = QFileInfo(m_applicationsFolder).isDir();
    if (!QDir().mkpath(m_applicationsFolder))
        return false;
    // An update replaces the bundle only where no one else may write: a folder made here is
    // 0755 whatever the umask (002 would make it group-writable).
    if (!hadFolder && !QFile::setPermissions(m_applicationsFolder, ownerAllOthersRead)) {
        QDir().rmdir(m_applicationsFolder);
        return false;
    }

    QString copy;
    const auto undo = [&] {
        removeTree(copy);
        if (!hadFolder)
            QDir().rmdir(m_applicationsFolder); // only when still empty
    };

    // The copy is made and checked beside the destination, under a name nothing else uses,
    // so that nothing is replaced until it is known to be complete; the final rename stays
    // on one file system.
    {
        QTemporaryDir folder(m_applicationsFolder + QStringLiteral("/.") + bundleName() + QStringLiteral("-XXXXXX"));
        if (!folder.isValid()) {
            undo();
            return false;
        }
        folder.setAutoRemove(false);
        copy = folder.path();
    }
    if (!copyContents(source, copy) || !QFile::setPermissions(copy, ownerAllOthersRead) || !sameContents(source, copy)) {
        undo();
        return false;
    }

    const QString target = destination();
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink()) {
        if (!m_hooks.trash || !m_hooks.trash(target)) {
            undo();
            return false;
        }
    }
    if (!QDir().rename(copy, target)) {
        // An old destination already in the Trash stays there.
        undo();
        return false;
    }

    if (m_hooks.trash)
        m_hooks.trash(source); // the program runs on from the new copy either way
    return true;
}

void Relocate::fail()
{
    m_preferences.setBool(askedKey(), true);
    if (m_hooks.alert)
        m_hooks.alert();
}
