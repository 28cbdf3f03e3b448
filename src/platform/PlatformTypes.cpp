/*
 * Hashes an application over the same two fields its equality compares, and range-checks the main
 * screen's index before using it.
 */
#include "platform/PlatformTypes.h"

#include <QHashFunctions>

size_t qHash(const AppHandle& app, size_t seed) noexcept
{
    return qHashMulti(seed, app.pid, app.bundleID);
}

std::optional<ScreenInfo> ScreenList::main() const
{
    if (mainIndex >= 0 && mainIndex < screens.size())
        return screens.at(mainIndex);
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}
