#pragma once

#include "modes/Mode.h"
#include "modes/ModeRecipe.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class InstalledAppCache;
class ModeStore;

// What one opening of the ready-made-modes gallery knows: the recipes in the order their
// cards appear (available ones first, each group in table order) and which mode each "Add"
// made in this gallery. Creating a model empties the installed-application cache, so every
// opening sees the applications installed now; `added` lives only as long as the model.
// Main thread only.
class TemplateGalleryModel : public QObject {
    Q_OBJECT

public:
    using AddAction = std::function<void(const ModeRecipe&)>;

    // Reads the recipe table once (in the current language and modifier glyphs) and orders it
    // by availability on `installed`, which must outlive the model.
    explicit TemplateGalleryModel(InstalledAppCache& installed, QObject* parent = nullptr);

    const QList<ModeRecipe>& recipes() const { return m_recipes; }
    InstalledAppCache& installed() const { return m_installed; }

    // The mode made from each recipe through this gallery, by recipe id.
    const QHash<QString, QUuid>& added() const { return m_added; }
    bool isAdded(const QString& recipeID) const { return m_added.contains(recipeID); }

    // "Add": calls `add` and records the first mode of the list that was not there before as
    // the recipe's. When nothing new was stored, nothing is recorded.
    void add(const ModeRecipe& recipe, ModeStore& store, const AddAction& add);
    // The mode "Use it now" switches to: the one recorded for the recipe, as the list holds it
    // now; nothing when none was recorded or it has been deleted meanwhile.
    std::optional<Mode> modeToUse(const QString& recipeID, const ModeStore& store) const;

Q_SIGNALS:
    void addedChanged(const QString& recipeID);

private:
    InstalledAppCache& m_installed;
    QList<ModeRecipe> m_recipes;
    QHash<QString, QUuid> m_added;
};
