/*
 * Points the XDG data variables of this process at temporary folders and fills the home one with
 * desktop entries; the destructor puts back what makeCurrent() found. The variables belong to the
 * whole process, so overlapping instances must end in reverse order.
 */
#include "support/TemporaryDataFolders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const char* const homeVariable = "XDG_DATA_HOME";
const char* const dirsVariable = "XDG_DATA_DIRS";

} // namespace

void TemporaryDataFolders::makeCurrent()
{
    // Only the first call saves the old values; a second would otherwise save the temporary paths
    // as the ones to restore.
    if (!m_current) {
        m_home = Saved{qgetenv(homeVariable), qEnvironmentVariableIsSet(homeVariable)};
        m_dirs = Saved{qgetenv(dirsVariable), qEnvironmentVariableIsSet(dirsVariable)};
        m_current = true;
    }
    qputenv(homeVariable, QFile::encodeName(home.path()));
    qputenv(dirsVariable, QFile::encodeName(system.path()));
}

TemporaryDataFolders::~TemporaryDataFolders()
{
    if (!m_current)
        return;
    // A variable that was unset is unset again, as opposed to being set to empty.
    m_home.set ? (void)qputenv(homeVariable, m_home.value) : (void)qunsetenv(homeVariable);
    m_dirs.set ? (void)qputenv(dirsVariable, m_dirs.value) : (void)qunsetenv(dirsVariable);
}

QString TemporaryDataFolders::homeApplications() const
{
    const QString folder = QDir(home.path()).filePath(QStringLiteral("applications"));
    QDir().mkpath(folder);
    return folder;
}

bool TemporaryDataFolders::install(const QString& id, const QByteArray& body) const
{
    QSaveFile file(QDir(homeApplications()).filePath(id + QStringLiteral(".desktop")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("[Desktop Entry]\nType=Application\n" + body);
    return file.commit();
}

bool TemporaryDataFolders::uninstall(const QString& id) const
{
    return QFile::remove(QDir(homeApplications()).filePath(id + QStringLiteral(".desktop")));
}
