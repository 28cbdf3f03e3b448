#pragma once

#include "modes/AppRef.h"
#include "modes/ModeRecipe.h"
#include "ui/AppIconStack.h"

#include <QString>
#include <QWidget>

#include <functional>

class InstalledAppCache;
class QLabel;
class QVBoxLayout;
class NBButton;
class QPainter;
class RecipeThumbnail;

// One ready-made mode in the gallery, drawn in the card look: its emoji and a miniature of
// its template, name, description and, at the bottom, the applications it would use here
// (overlapping icons and their names) or a note that one is missing, then "Add" (disabled
// while the recipe is unavailable) or, once added, "Use it now". Which applications and
// whether the recipe is available are worked out again at every refresh(); an unavailable
// card is drawn at 55 % opacity, all but the note that says why, which stays readable.
class RecipeCard : public QWidget {
public:
    static constexpr int height = 210; // the face; the shadow's room comes on top
    static constexpr int padding = 12;
    static constexpr qreal radius = 12;
    static constexpr qreal shadow = 3;
    // Below and to the right of the face, inside the widget: room for the shadow.
    static constexpr int shadowRoom = 3; // ceil(shadow)
    static constexpr qreal lineWidth = 1.5;
    static constexpr qreal unavailableOpacity = 0.55;

    RecipeCard(ModeRecipe recipe, InstalledAppCache& installed, AppIconStack::IconSource icons,
               std::function<void()> add, std::function<void()> use, QWidget* parent = nullptr);

    const ModeRecipe& recipe() const { return m_recipe; }
    bool isAdded() const { return m_added; }
    void setAdded(bool added);
    bool isAvailable() const { return m_available; }
    // Works out the applications and availability again and redraws.
    void refresh();

    // Parts, for tests.
    NBButton* addButton() const { return m_add; }
    NBButton* useButton() const { return m_use; }
    RecipeThumbnail* thumbnail() const { return m_thumbnail; }
    AppIconStack* icons() const { return m_iconStack; } // nullptr while unavailable
    QLabel* namesLabel() const { return m_names; }      // nullptr while unavailable
    QLabel* missingLabel() const { return m_missing; }  // nullptr while available
    QString namesText() const { return m_namesText; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elideNames();
    void paintCard(QPainter& painter) const;

    ModeRecipe m_recipe;
    InstalledAppCache& m_installed;
    AppIconStack::IconSource m_iconSource;
    bool m_added = false;
    bool m_available = false;

    QVBoxLayout* m_column = nullptr;
    QWidget* m_thumbnailBox = nullptr;
    RecipeThumbnail* m_thumbnail = nullptr;
    QWidget* m_appsBox = nullptr;
    AppIconStack* m_iconStack = nullptr;
    QLabel* m_names = nullptr;
    QLabel* m_missing = nullptr;
    QString m_namesText;
    NBButton* m_add = nullptr;
    NBButton* m_use = nullptr;
};
