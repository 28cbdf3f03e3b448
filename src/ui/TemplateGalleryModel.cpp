/*
 * Orders the recipes with the available ones first and remembers which mode each recipe added.
 * add() records the new mode's id under the recipe's, and modeToUse() later finds that mode in the
 * store.
 */
#include "ui/TemplateGalleryModel.h"

#include "modes/InstalledAppCache.h"
#include "modes/ModeStore.h"

#include <QSet>

TemplateGalleryModel::TemplateGalleryModel(InstalledAppCache& installed, QObject* parent)
    : QObject(parent)
    , m_installed(installed)
{
    // Emptied before the checks below, so they do not rest on earlier entries.
    m_installed.clear();
    QList<ModeRecipe> unavailable;
    for (const ModeRecipe& recipe : ModeRecipe::all()) {
        if (recipe.isAvailable(m_installed))
            m_recipes.append(recipe);
        else
            unavailable.append(recipe);
    }
    // Both groups keep the order of ModeRecipe::all().
    m_recipes.append(unavailable);
}

void TemplateGalleryModel::add(const ModeRecipe& recipe, ModeStore& store, const AddAction& add)
{
    // The action returns nothing, so the new mode is found as the first id that was not there
    // before. If none appears, nothing is recorded or signalled.
    QSet<QUuid> before;
    for (const Mode& mode : store.modes())
        before.insert(mode.id);
    if (add)
        add(recipe);
    for (const Mode& mode : store.modes()) {
        if (!before.contains(mode.id)) {
            m_added.insert(recipe.id, mode.id);
            Q_EMIT addedChanged(recipe.id);
            return;
        }
    }
}

std::optional<Mode> TemplateGalleryModel::modeToUse(const QString& recipeID, const ModeStore& store) const
{
    const auto found = m_added.constFind(recipeID);
    if (found == m_added.constEnd())
        return std::nullopt;
    for (const Mode& mode : store.modes()) {
        if (mode.id == *found)
            return mode;
    }
    // The mode was added but is no longer in the store.
    return std::nullopt;
}
