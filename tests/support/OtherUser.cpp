/*
 * Works out whether another user could read or run a file, and puts a copy in a temporary folder
 * open to everyone when not. The answer rests on the permission bits for others, of the file and
 * of each folder above it. reachableProgram and readableSanitizerOptions keep a path that is
 * reachable already and otherwise go through copyInto; unavailable tries both and words the reason
 * when one fails.
 */
#include "support/OtherUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace OtherUser {

namespace {

bool othersMay(const QString& path, mode_t bits)
{
    struct stat status {};
    // Every requested bit must be set, and a path that cannot be examined counts as closed.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && (status.st_mode & bits) == bits;
}

// Whether every folder from `path` up to the root lets others in.
bool foldersOpen(const QString& path)
{
    // One folder without search permission for others blocks everything below it. The root is
    // tested too, before the loop ends: for /tmp/a the order is /tmp/a, /tmp, /.
    for (QDir folder(QDir(path).canonicalPath());; folder.cdUp()) {
        if (!othersMay(folder.path(), S_IXOTH))
            return false;
        if (folder.isRoot())
            return true;
    }
}

// Copies `file` into the reachable folder under `name` (once), readable by any user.
std::optional<QString> copyInto(const QString& file, const QString& name, bool executable)
{
    const std::optional<QString> folder = reachableFolder();
    if (!folder)
        return std::nullopt;
    const QString copy = QDir(*folder).filePath(name);
    // An existing copy is reused, so within one run a name must stand for the same file.
    if (!QFileInfo::exists(copy) && !QFile::copy(file, copy))
        return std::nullopt;
    QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::ReadOther;
    if (executable)
        permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Checked on the finished copy, so a returned path is one that passed the same test as an
    // original.
    if (!QFile::setPermissions(copy, permissions) || !canReach(copy, executable))
        return std::nullopt;
    return copy;
}

} // namespace

bool canReach(const QString& path, bool executable)
{
    // Links are resolved first, so the folders checked are those of the real file; a missing file
    // gives an empty path and fails.
    const QString file = QFileInfo(path).canonicalFilePath();
    return !file.isEmpty() && othersMay(file, executable ? S_IROTH | S_IXOTH : S_IROTH)
        && foldersOpen(QFileInfo(file).path());
}

std::optional<QString> reachableFolder()
{
    // Removed when the test program ends.
    static QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("quorvant-other-user-XXXXXX")));
    // Worked out once per process. QTemporaryDir makes its folder for the owner alone, so it is
    // opened here; a temporary folder inside a private one still fails foldersOpen.
    static const bool usable =
        folder.isValid()
        && QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                    | QFileDevice::ReadOther | QFileDevice::ExeOther)
        && foldersOpen(folder.path());
    if (!usable)
        return std::nullopt;
    return folder.path();
}

std::optional<QString> reachableProgram(const QString& program)
{
    if (canReach(program, true))
        return program;
    return copyInto(program, QFileInfo(program).fileName(), true);
}

std::optional<QProcessEnvironment> readableSanitizerOptions(QProcessEnvironment environment)
{
    const QString key = QStringLiteral("suppressions=");
    for (const QString& variable : {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS"),
                                    QStringLiteral("UBSAN_OPTIONS")}) {
        if (!environment.contains(variable))
            continue;
        QStringList options = environment.value(variable).split(QLatin1Char(':'));
        for (QString& option : options) {
            if (!option.startsWith(key))
                continue;
            const QString file = option.mid(key.size());
            if (canReach(file, false))
                continue;
            // The variable's name in the copy's keeps files of the same name apart: x.supp from
            // LSAN_OPTIONS becomes lsan_options-x.supp.
            const std::optional<QString> copy =
                copyInto(file, variable.toLower() + QLatin1Char('-') + QFileInfo(file).fileName(), false);
            if (!copy)
                return std::nullopt;
            // `option` refers into the list, so the join below picks up the new path and leaves
            // the other options as they were.
            option = key + *copy;
        }
        environment.insert(variable, options.join(QLatin1Char(':')));
    }
    return environment;
}

std::optional<QString> unavailable(const QString& program)
{
    if (!reachableProgram(program))
        return QStringLiteral("another user cannot run %1, and no copy of it can be put where that user can: the "
                              "temporary folder %2 is not open to every user")
            .arg(program, QDir::tempPath());
    if (!readableSanitizerOptions(QProcessEnvironment::systemEnvironment()))
        return QStringLiteral("another user cannot read the sanitizer suppressions file this test program was given, "
                              "and no copy of it can be put where that user can: the temporary folder %1 is not open "
                              "to every user")
            .arg(QDir::tempPath());
    return std::nullopt;
}

} // namespace OtherUser
