/*
 * Groups captured windows into application rows and keeps the user's choices about them. The
 * captured list is never touched: row order lives in m_apps and the ticks in m_included, and
 * selectedWindows() combines the three whenever it is asked. Setters return without a signal when
 * nothing would change, which ends the round trip between the model and a view that writes its
 * values back.
 */
#include "ui/SaveModel.h"

#include "modes/Layout.h"
#include "modes/Mode.h"
#include "platform/AppCatalog.h"
#include "platform/Desktop.h"
#include "ui/AppIcons.h"
#include "ui/SymbolIcons.h"

#include <QUuid>

#include <algorithm>

SaveModel::SaveModel(QList<WindowSnapshot> windows, IconLookup icons, QObject* parent)
    : QObject(parent)
    , m_windows(std::move(windows))
{
    if (!icons)
        icons = [](const QString&) { return SymbolIcons::icon(QStringLiteral("app")); };

    // One row per identity, in order of first appearance; exact, case-sensitive comparison.
    for (const WindowSnapshot& window : m_windows) {
        auto row = std::find_if(m_apps.begin(), m_apps.end(),
                                [&](const AppEntry& entry) { return entry.id == window.bundleID; });
        if (row == m_apps.end()) {
            // Windows of A, B, A give row A with 2 windows and row B with 1, both included, and
            // two rows start with split50.
            m_apps.append(AppEntry{window.bundleID, window.appName, 1, {}});
            m_included.insert(window.bundleID);
        } else {
            ++row->windowCount;
        }
    }
    // Icons are looked up after grouping, so once per application and not once per window.
    for (AppEntry& entry : m_apps)
        entry.icon = icons(entry.id);
    m_template = defaultTemplate(m_apps.size());
}

void SaveModel::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

QString SaveModel::trimmedName() const
{
    return m_name.trimmed();
}

void SaveModel::setIncluded(const QString& bundleID, bool included)
{
    const bool known = std::any_of(m_apps.cbegin(), m_apps.cend(),
                                   [&](const AppEntry& entry) { return entry.id == bundleID; });
    if (!known || m_included.contains(bundleID) == included)
        return;
    if (included)
        m_included.insert(bundleID);
    else
        m_included.remove(bundleID);
    Q_EMIT includedChanged();
}

void SaveModel::setLayoutTemplate(std::optional<LayoutTemplate> layoutTemplate)
{
    if (layoutTemplate == m_template)
        return;
    m_template = layoutTemplate;
    Q_EMIT templateChanged();
}

void SaveModel::moveUp(const QString& bundleID)
{
    const auto row = std::find_if(m_apps.cbegin(), m_apps.cend(),
                                  [&](const AppEntry& entry) { return entry.id == bundleID; });
    if (row == m_apps.cend() || row == m_apps.cbegin())
        return;
    // The first row has returned already, so i is at least 1 and i - 1 is a valid index.
    const qsizetype i = row - m_apps.cbegin();
    m_apps.swapItemsAt(i, i - 1);
    Q_EMIT appsChanged();
}

QList<WindowSnapshot> SaveModel::selectedWindows() const
{
    // The outer loop gives the row order, the inner one the capture order: windows A1, B1, A2 with
    // B moved above A give B1, A1, A2.
    QList<WindowSnapshot> result;
    for (const AppEntry& entry : m_apps) {
        if (!m_included.contains(entry.id))
            continue;
        for (const WindowSnapshot& window : m_windows) {
            if (window.bundleID == entry.id)
                result.append(window);
        }
    }
    return result;
}

namespace {

// The mode the preview stands for: what a switch to the saved mode would place. It has no
// per-display layouts, so without a template the captured frames stay.
Mode previewMode(const QList<WindowSnapshot>& windows, std::optional<LayoutTemplate> layoutTemplate)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.windows = windows;
    mode.hideOtherApps = true;
    mode.launchMissingApps = true;
    mode.layoutTemplate = layoutTemplate;
    return mode;
}

} // namespace

QList<WindowSnapshot> SaveModel::previewWindows(const ScreenList& screens, double gap) const
{
    return Layout::previewWindows(previewMode(selectedWindows(), m_template), screens, gap);
}

int SaveModel::pickerWindowCount() const
{
    // Windows are counted here, not applications: one application with three windows gives 3, and
    // an empty selection gives 2.
    return int(qMax<qsizetype>(2, selectedWindows().size()));
}

std::optional<LayoutTemplate> SaveModel::defaultTemplate(qsizetype appCount)
{
    switch (appCount) {
    case 2:
        return LayoutTemplate::split50;
    case 3:
        return LayoutTemplate::mainStack;
    case 4:
        return LayoutTemplate::grid;
    // With 0, 1 or more than 4 applications there is no template, so the captured frames stay
    // until one is chosen.
    default:
        return std::nullopt;
    }
}

QIcon SaveModel::appIcon(AppCatalog& catalog, AppIcons& icons, const QString& bundleID)
{
    if (catalog.installedApp(bundleID))
        return icons.icon(bundleID);
    return SymbolIcons::icon(QStringLiteral("app"));
}
