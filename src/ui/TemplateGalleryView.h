#pragma once

#include "modes/Mode.h"
#include "modes/ModeRecipe.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

class AppIcons;
class InstalledAppCache;
class ModeStore;
class QPushButton;
class QScrollArea;
class RecipeCard;
class TemplateGalleryModel;

// The content of the ready-made-modes window: a header with "Done" on the title's line, then
// the recipe cards in a grid (available recipes first) that scrolls to the window's bottom
// edge, where the third row's tops show. "Add" on a card hands its recipe to `add` and, when
// that stored a new mode, turns the card's button into "Use it now", which calls `close` and
// then `use` with that mode (nothing when the mode was deleted meanwhile). The view makes its
// own model when it is built, so each opening starts afresh: applications are looked up
// again and every card offers "Add". It redraws its cards whenever the mode list changes.
//
// A dialog for its keys, meant to be shown as the content of a host window: Return presses
// "Done"; Escape does nothing.
//
// `apps` names where installed applications and their icons come from.
class TemplateGalleryView : public QDialog {
    Q_OBJECT

public:
    using AddAction = std::function<void(const ModeRecipe&)>;
    using UseAction = std::function<void(const Mode&)>;
    using CloseAction = std::function<void()>;

    // The grid's columns: how many, the smallest width of each (no largest: they share the
    // width evenly) and the room between columns and between rows.
    struct Columns {
        int count = 3;
        int minimumWidth = 10;
        int spacing = 14;
    };
    // Three flexible columns, at least 10 wide, 14 apart.
    static Columns standardColumns() { return Columns{}; }

    // Where applications are looked up. Both must be set and outlive the view.
    struct AppSources {
        InstalledAppCache* installed = nullptr;
        AppIcons* icons = nullptr;
    };

    static constexpr int width = 720;
    static constexpr int height = 560;
    static constexpr int padding = 22;
    // Between the faces of two rows of cards.
    static constexpr int rowSpacing = 14;

    // `store` must outlive the view.
    TemplateGalleryView(ModeStore& store, AddAction onAdd, UseAction onUse, CloseAction onClose, Columns columns,
                        AppSources apps, QWidget* parent = nullptr);
    ~TemplateGalleryView() override;

    TemplateGalleryModel& model() const { return *m_model; }

    // Parts, for tests and the screen snapshots.
    QList<RecipeCard*> cards() const; // in grid order
    RecipeCard* card(const QString& recipeID) const;
    QPushButton* doneButton() const { return m_done; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // Return: "Done".
    void accept() override;
    // Escape: nothing.
    void reject() override;

private:
    void addRecipe(const ModeRecipe& recipe);
    void useRecipe(const QString& recipeID);
    void closeGallery();
    void refreshCards();

    ModeStore& m_store;
    AddAction m_add;
    UseAction m_use;
    CloseAction m_close;
    std::unique_ptr<TemplateGalleryModel> m_model;
    QList<RecipeCard*> m_cards;
    QHash<QString, RecipeCard*> m_byID;
    QScrollArea* m_scroll = nullptr;
    QPushButton* m_done = nullptr;
};
