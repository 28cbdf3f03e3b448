#include "platform/ShortcutsFolder.h"

#include "platform/DataPaths.h"
#include "platform/TextOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

ShortcutsFolder::ShortcutsFolder(QString folder, Lister lister, std::chrono::milliseconds timeout, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
    , m_lister(lister ? std::move(lister) : Lister(&ShortcutsFolder::scan))
    , m_timeout(timeout)
{
}

QString ShortcutsFolder::defaultFolder()
{
    return DataPaths::dataFolder() + QStringLiteral("/Shortcuts");
}

bool ShortcutsFolder::isValidName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QStringList ShortcutsFolder::scan(const QString& folder)
{
    QStringList names;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Executable | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // QDir::Files follows links; a link to a folder or to nothing is not a file.
        if (entry.isFile() && entry.isExecutable())
            names.append(entry.fileName());
    }
    return names;
}

void ShortcutsFolder::list(std::function<void(const QStringList&)> done)
{
    // Whichever comes first, the listing or the time-out, answers; the other is dropped.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto callback = std::make_shared<std::function<void(const QStringList&)>>(std::move(done));
    QPointer<ShortcutsFolder> self(this);
    auto deliver = [answered, callback, self](const QStringList& names) {
        if (!self || answered->exchange(true))
            return;
        (*callback)(names);
    };

    QTimer::singleShot(m_timeout, this, [deliver] { deliver({}); });

    // A detached thread, so a folder on a hung mount never blocks a shared pool; the result
    // comes back through the application object, which outlives every listing.
    std::thread([lister = m_lister, folder = m_folder, deliver]() {
        QStringList names = lister(folder);
        std::sort(names.begin(), names.end(), codePointLess);
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [deliver, names] { deliver(names); }, Qt::QueuedConnection);
    }).detach();
}

bool ShortcutsFolder::run(const QString& name) const
{
    if (!isValidName(name))
        return false;
    const QString program = QDir(m_folder).filePath(name);
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.setWorkingDirectory(m_folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}
