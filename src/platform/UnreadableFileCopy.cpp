#include "platform/UnreadableFileCopy.h"

#include "platform/StoredFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Read the way every stored file is: a pipe or a device under the copy's name cannot hold the
// program, and more bytes than the copy should hold cannot match it anyway.
bool holds(const QString& path, const QByteArray& bytes)
{
    const std::variant<QByteArray, StoredFile::Error> read = StoredFile::read(path, bytes.size());
    const QByteArray* found = std::get_if<QByteArray>(&read);
    return found && *found == bytes;
}

} // namespace

UnreadableFileCopy::UnreadableFileCopy(const QString& originalPath, const QDateTime& moment)
{
    const QFileInfo original(originalPath);
    QString name = QStringLiteral("%1-unreadable-%2").arg(original.completeBaseName()).arg(moment.toSecsSinceEpoch());
    if (!original.suffix().isEmpty())
        name += QLatin1Char('.') + original.suffix();
    m_path = original.absoluteDir().filePath(name);
}

bool UnreadableFileCopy::write(const QByteArray& bytes) const
{
    // An earlier copy of the same second may be another file's only copy.
    if (QFileInfo::exists(m_path) || QFileInfo(m_path).isSymLink())
        return holds(m_path, bytes);

    // Written in one piece so that a copy of that name is never half a file.
    if (StoredFile::replace(m_path, bytes))
        return false;

    // Only a copy that reads back byte for byte may let the original be replaced.
    return holds(m_path, bytes);
}
