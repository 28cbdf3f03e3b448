/*
 * Turns a path into a failed save's two lines: the file's name, then its absolute folder.
 */
#include "core/Banner.h"

#include "core/Localized.h"

#include <QFileInfo>

Banner::Text Banner::saveFailed(const QString& path)
{
    const QFileInfo file(path);
    return Text{localized(QStringLiteral("Couldn't save %@"), file.fileName()),
                localized(QStringLiteral("Check that you can write to %@"), file.absolutePath())};
}
