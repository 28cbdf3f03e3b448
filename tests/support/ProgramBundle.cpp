/*
 * Installs the built program into a folder through CMake, edits the bundle's Info.json and hands a
 * file tree to another user. The functions share no state; changing the owner normally takes root.
 */
#include "ProgramBundle.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <unistd.h>

namespace ProgramBundle {

QString install(const QString& prefix)
{
    QProcess cmake;
    cmake.start(QStringLiteral(QUORVANT_CMAKE), {QStringLiteral("--install"), QStringLiteral(QUORVANT_BUILD_DIR),
                                                 QStringLiteral("--prefix"), prefix, QStringLiteral("--strip")});
    if (!cmake.waitForFinished(120000))
        return QStringLiteral("the install step did not finish");
    if (cmake.exitStatus() != QProcess::NormalExit || cmake.exitCode() != 0)
        return QString::fromLocal8Bit(cmake.readAllStandardError());
    return {};
}

bool setInfo(const QString& bundle, const QJsonObject& changes)
{
    QFile file(bundle + QStringLiteral("/Info.json"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonObject info = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    // Keys that `changes` does not name keep their values, and new ones are added.
    for (auto change = changes.begin(); change != changes.end(); ++change)
        info.insert(change.key(), change.value());
    const QByteArray bytes = QJsonDocument(info).toJson();
    // The size comparison makes a partial write count as failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool giveTree(const QString& root, uid_t user, gid_t group)
{
    // The walk does not return root itself, so the list starts with it. It does not enter linked
    // folders either, which keeps files outside the tree untouched.
    QStringList paths{root};
    QDirIterator walk(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        paths.append(walk.next());
    for (const QString& path : paths) {
        if (::lchown(QFile::encodeName(path).constData(), user, group) != 0)
            return false;
    }
    return true;
}

} // namespace ProgramBundle
