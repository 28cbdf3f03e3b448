/*
 * Reads the .desktop files below each data folder into an index of applications and answers
 * look-ups by ID, name or window class. The constructor does all the reading: it walks the folders
 * in order, lets the first readable file of an ID decide, and fills two lower-case indexes beside
 * the entries. The look-ups then use only those indexes, so files changed later go unnoticed until
 * a new object is built.
 */
#include "platform/DesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <glib.h>

#include <algorithm>

namespace {

const char* const entryGroup = "Desktop Entry";

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFile = std::unique_ptr<GKeyFile, KeyFileDeleter>;

// A missing key comes back as null and turns into empty text, so callers cannot tell it from an
// empty value.
QString stringValue(GKeyFile* file, const char* key)
{
    gchar* value = g_key_file_get_string(file, entryGroup, key, nullptr);
    const QString text = value ? QString::fromUtf8(value) : QString();
    g_free(value);
    return text;
}

QString localizedValue(GKeyFile* file, const char* key)
{
    // The null locale makes GLib use the current one, falling back to the untranslated value.
    gchar* value = g_key_file_get_locale_string(file, entryGroup, key, nullptr, nullptr);
    const QString text = value ? QString::fromUtf8(value) : QString();
    g_free(value);
    return text;
}

bool boolValue(GKeyFile* file, const char* key)
{
    // GLib returns FALSE for a missing or malformed value, so both read as false.
    return g_key_file_get_boolean(file, entryGroup, key, nullptr) == TRUE;
}

bool programExists(const QString& program)
{
    if (program.isEmpty())
        return false;
    // A bare name is searched for in PATH, while an absolute path is checked directly; either must
    // be executable.
    gchar* found = g_find_program_in_path(program.toUtf8().constData());
    const bool exists = found != nullptr;
    g_free(found);
    return exists;
}

// The desktop-file ID of a file below an "applications" folder: its relative path with
// "/" turned into "-", without ".desktop".
QString entryId(const QDir& applications, const QString& filePath)
{
    QString relative = applications.relativeFilePath(filePath);
    // The name filter has ensured the suffix, so kde/viewer.desktop becomes kde-viewer.
    relative.chop(static_cast<int>(qstrlen(".desktop")));
    relative.replace(QLatin1Char('/'), QLatin1Char('-'));
    return relative;
}

} // namespace

DesktopEntries::DesktopEntries(const QStringList& dataDirs)
{
    // Shared by all the folders, so an ID claimed in an earlier folder shuts out the same ID in
    // later ones.
    QSet<QString> seen;
    for (const QString& dataDir : dataDirs) {
        const QDir applications(QDir(dataDir).filePath(QStringLiteral("applications")));
        if (!applications.exists())
            continue;
        QStringList files;
        QDirIterator it(applications.path(), {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            files.append(it.next());
        // Directory order is unspecified, and two files of one folder can share an ID: a-b.desktop
        // and a/b.desktop both give a-b. Sorting makes the winner fixed, here a-b.desktop, as "-"
        // sorts before "/".
        files.sort();
        for (const QString& filePath : files) {
            const QString id = entryId(applications, filePath);
            if (id.isEmpty() || seen.contains(id))
                continue;
            KeyFile file(g_key_file_new());
            // A file that fails here has not claimed its ID yet, so a later file may still supply
            // it.
            if (!g_key_file_load_from_file(file.get(), QFile::encodeName(filePath).constData(), G_KEY_FILE_NONE,
                                           nullptr)
                || !g_key_file_has_group(file.get(), entryGroup))
                continue;
            // The first readable file of an ID decides, also when it hides the ID.
            seen.insert(id);
            if (stringValue(file.get(), "Type") != QLatin1String("Application") || boolValue(file.get(), "Hidden"))
                continue;

            DesktopEntry entry;
            entry.id = id;
            entry.name = localizedValue(file.get(), "Name");
            if (entry.name.isEmpty())
                entry.name = id;
            entry.startupWMClass = stringValue(file.get(), "StartupWMClass");
            entry.icon = stringValue(file.get(), "Icon");
            entry.path = QFileInfo(filePath).absoluteFilePath();
            const QString tryExec = stringValue(file.get(), "TryExec");
            const bool runs = !stringValue(file.get(), "Exec").isEmpty() || boolValue(file.get(), "DBusActivatable");
            // An entry whose TryExec program is absent is still kept and can be looked up; it is
            // just not launchable.
            entry.launchable = runs && (tryExec.isEmpty() || programExists(tryExec));

            m_entries.insert(id, entry);
            // IDs that differ only in case share one key here, and the one read last takes it.
            m_byLowerId.insert(id.toLower(), id);
            if (!entry.startupWMClass.isEmpty())
                m_byStartupClass[entry.startupWMClass.toLower()].append(id);
        }
    }
    // Several entries may claim one class: the launchable ones first, then by ID, so the
    // answer does not depend on the order of the folders' listings.
    for (QStringList& ids : m_byStartupClass) {
        // Done after all folders are read, since it looks the entries up: if "a" cannot be
        // launched and "b" can, the order is b, a, and identityForName() answers b.
        std::sort(ids.begin(), ids.end(), [this](const QString& a, const QString& b) {
            const bool launchableA = m_entries.value(a).launchable;
            const bool launchableB = m_entries.value(b).launchable;
            if (launchableA != launchableB)
                return launchableA;
            return a < b;
        });
    }
}

QStringList DesktopEntries::dataDirsFromEnvironment()
{
    QStringList dirs;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // The user's folder goes first because the constructor lets the first file of an ID win.
    dirs.append(!home.isEmpty() ? home : QDir::homePath() + QStringLiteral("/.local/share"));
    const QString system = qEnvironmentVariable("XDG_DATA_DIRS");
    // Empty parts are dropped, so an unset variable and one holding just ":" both lead to the
    // defaults.
    const QStringList systemDirs = system.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (systemDirs.isEmpty())
        dirs << QStringLiteral("/usr/local/share") << QStringLiteral("/usr/share");
    else
        dirs.append(systemDirs);
    return dirs;
}

QList<DesktopEntry> DesktopEntries::entries() const
{
    QList<DesktopEntry> list = m_entries.values();
    std::sort(list.begin(), list.end(), [](const DesktopEntry& a, const DesktopEntry& b) { return a.id < b.id; });
    return list;
}

std::optional<DesktopEntry> DesktopEntries::entry(const QString& id) const
{
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> DesktopEntries::identityForName(const QString& name) const
{
    if (name.isEmpty())
        return std::nullopt;
    const QString key = name.toLower();
    // A declared window class is tried before an ID, so an entry claiming class "foo" wins over
    // another entry whose ID is "foo".
    const auto byClass = m_byStartupClass.constFind(key);
    if (byClass != m_byStartupClass.constEnd() && !byClass->isEmpty())
        return byClass->first();
    const auto byId = m_byLowerId.constFind(key);
    if (byId != m_byLowerId.constEnd())
        return *byId;
    return std::nullopt;
}

std::optional<QString> DesktopEntries::identityForWindowClass(const QString& wmClass, const QString& instance) const
{
    // The class goes through both indexes before the instance is tried, so a class that matches
    // only an ID still beats an instance that matches a declared class.
    if (const auto identity = identityForName(wmClass))
        return identity;
    return identityForName(instance);
}
