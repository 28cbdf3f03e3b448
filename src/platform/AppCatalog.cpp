/*
 * Builds the one shared catalog on first use, over DesktopEntries::shared().
 */
#include "platform/AppCatalog.h"

#include "platform/DesktopAppCatalog.h"

AppCatalog& AppCatalog::shared()
{
    static DesktopAppCatalog catalog{DesktopEntries::shared()};
    return catalog;
}
