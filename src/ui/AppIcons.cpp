/*
 * Resolves an application's icon through the catalog and the given loader, and keeps the outcome,
 * the generic icon included, so that an identifier is looked up once per object.
 */
#include "ui/AppIcons.h"

#include "platform/AppCatalog.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

AppIcons::AppIcons(AppCatalog& catalog, Loader loader)
    : m_catalog(catalog)
    , m_loader(std::move(loader)) {}

QIcon AppIcons::icon(const QString& bundleID)
{
    const auto known = m_icons.constFind(bundleID);
    if (known != m_icons.constEnd())
        return *known;

    QIcon image;
    if (const std::optional<InstalledApp> app = m_catalog.installedApp(bundleID)) {
        if (!app->iconName.isEmpty())
            image = m_loader(app->iconName);
    }
    // Reached for an application the catalog does not know, an empty icon name or a name the
    // loader could not resolve.
    if (image.isNull())
        image = m_loader(genericIconName());
    m_icons.insert(bundleID, image);
    return image;
}

QString AppIcons::genericIconName()
{
    return QStringLiteral("application-x-executable");
}

QIcon AppIcons::themeOrFile(const QString& nameOrPath)
{
    if (nameOrPath.isEmpty())
        return {};
    if (QDir::isAbsolutePath(nameOrPath))
        return QFileInfo(nameOrPath).isFile() ? QIcon(nameOrPath) : QIcon();
    return QIcon::fromTheme(nameOrPath);
}
