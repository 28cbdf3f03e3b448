#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

#include <functional>

class AppCatalog;

// Application icons by identity, for the cards of the ready-made modes. An icon, or the
// generic application icon given to an identity that is not installed, is remembered for
// the life of the object. Main thread only.
class AppIcons {
public:
    // Turns a desktop entry's Icon value (a theme icon name or an absolute file path) into
    // an icon; a null icon when there is none.
    using Loader = std::function<QIcon(const QString& nameOrPath)>;

    explicit AppIcons(AppCatalog& catalog, Loader loader = &AppIcons::themeOrFile);

    AppIcons(const AppIcons&) = delete;
    AppIcons& operator=(const AppIcons&) = delete;

    // The icon of the application `bundleID` names (directly or through an alias); the
    // generic application icon when it is not installed or has no icon of its own, and an
    // empty icon when even that is missing from the theme. Never fails.
    QIcon icon(const QString& bundleID);

    // The freedesktop name of the generic application icon.
    static QString genericIconName();

    // The real loader: an absolute path is read as a file (when it exists), anything else
    // is looked up in the icon theme.
    static QIcon themeOrFile(const QString& nameOrPath);

private:
    AppCatalog& m_catalog;
    Loader m_loader;
    QHash<QString, QIcon> m_icons; // by the identity asked for
};
