/*
 * Finds the .app folder an executable runs from and answers questions from its Info.json. The file
 * is read once, at construction, and text() looks up that copy, so later changes on disk go
 * unnoticed. An unreadable, oversized or malformed file gives an empty object, not an error.
 */
#include "platform/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// Info.json holds a handful of short texts; anything far larger is not ours.
constexpr qint64 maxInfoSize = 1024 * 1024;

QString infoFile(const QString& bundlePath)
{
    return bundlePath + QStringLiteral("/Info.json");
}

QJsonObject readInfo(const QString& bundlePath)
{
    QFile file(infoFile(bundlePath));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asks for one byte past the limit, so a file of exactly 1048576 bytes passes and a longer one
    // shows itself without the rest being read.
    const QByteArray bytes = file.read(maxInfoSize + 1);
    if (bytes.size() > maxInfoSize)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object();
}

} // namespace

// m_info is read through m_path, so m_path must be declared before it.
Bundle::Bundle(QString path)
    : m_path(QDir::cleanPath(std::move(path)))
    , m_info(readInfo(m_path))
{
}

std::optional<Bundle> Bundle::running()
{
    return containing(QCoreApplication::applicationFilePath());
}

std::optional<Bundle> Bundle::containing(const QString& executablePath)
{
    if (executablePath.isEmpty())
        return std::nullopt;
    const QFileInfo executable(executablePath);
    const QDir binFolder = executable.absoluteDir();
    if (binFolder.dirName() != QLatin1String("bin"))
        return std::nullopt;
    // From /opt/X.app/bin this gives /opt/X.app; left uncleaned, the path would end in ".." and
    // fail the ".app" test.
    const QString bundlePath = QDir::cleanPath(binFolder.absoluteFilePath(QStringLiteral("..")));
    if (!bundlePath.endsWith(QLatin1String(".app")) || !QFileInfo(infoFile(bundlePath)).isFile())
        return std::nullopt;
    Bundle bundle(bundlePath);
    if (!bundle.isThisProgram())
        return std::nullopt;
    return bundle;
}

QString Bundle::executable() const
{
    return m_path + QStringLiteral("/bin/quorvant");
}

QString Bundle::text(const QString& key) const
{
    const QJsonValue value = m_info.value(key);
    return value.isString() ? value.toString() : QString();
}
