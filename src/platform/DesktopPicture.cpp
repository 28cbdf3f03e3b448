/*
 * Compares pictures by their absolute paths as text, without resolving links, so a link and its
 * target count as different pictures.
 */
#include "platform/DesktopPicture.h"

#include <QFileInfo>

QString DesktopPicture::absolute(const QString& path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

bool DesktopPicture::samePicture(const QString& a, const QString& b)
{
    return absolute(a) == absolute(b);
}
