/*
 * Looks in a hash first and asks the catalog only about identities it holds no answer for, storing
 * what comes back, found or not.
 */
#include "modes/InstalledAppCache.h"

#include "platform/AppCatalog.h"

InstalledAppCache::InstalledAppCache(AppCatalog& catalog)
    : m_catalog(catalog) {}

std::optional<AppRef> InstalledAppCache::lookup(const QString& bundleID)
{
    const auto known = m_answers.constFind(bundleID);
    // Being in the hash is what counts: a stored miss is an entry with an empty value.
    if (known != m_answers.constEnd())
        return *known;

    std::optional<AppRef> answer;
    if (const std::optional<InstalledApp> app = m_catalog.installedApp(bundleID)) {
        // Names shaped like application bundles ("Foo.app") read better without the suffix.
        QString name = app->name;
        name.remove(QStringLiteral(".app"));
        answer = AppRef{app->bundleID, name};
    }
    m_answers.insert(bundleID, answer);
    return answer;
}

void InstalledAppCache::clear()
{
    m_answers.clear();
}
