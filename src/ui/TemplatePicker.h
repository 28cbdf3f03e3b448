#pragma once

#include "modes/LayoutTemplate.h"

#include <QList>
#include <QWidget>

#include <optional>

class QGridLayout;
class QToolButton;
class TemplateTile;

// The choice of how a new mode arranges its windows: a grid of tiles, "As arranged" (no
// template) first, then the templates, each with a miniature of its slots for the number of
// windows to be placed. It opens with a short list of five templates and a link that reveals
// all thirteen for as long as the picker lives; a chosen template outside the short list
// always shows the full list, so the chosen tile is never hidden.
//
// The selection is kept by the caller: a click on a tile reports its template through
// selectionChosen() (also when it is the selected one already) and selects it here; the
// caller passes later changes back with setSelection().
class TemplatePicker : public QWidget {
    Q_OBJECT

public:
    // The grid's columns: how many, the smallest width of each and the room between them.
    struct Columns {
        int count = 6;
        int minimumWidth = 10;
        int spacing = 8;
    };

    TemplatePicker(std::optional<LayoutTemplate> selection, int windowCount, Columns columns,
                   QWidget* parent = nullptr);

    std::optional<LayoutTemplate> selection() const { return m_selection; }
    void setSelection(std::optional<LayoutTemplate> selection);
    int windowCount() const { return m_windowCount; }
    void setWindowCount(int windowCount);

    // Whether all templates are shown because the link was used; never goes back.
    bool isExpanded() const { return m_expanded; }
    // What the link does.
    void expand();

    // The tiles shown now, in grid order ("As arranged" first).
    QList<TemplateTile*> shownTiles() const;
    // The link revealing the other templates; nullptr while it is not shown.
    QToolButton* moreButton() const;

    // The five templates offered first.
    static QList<LayoutTemplate> shortList();
    // The templates shown after "As arranged": the full list when expanded or when the
    // selection lies outside the short list, else the short list.
    static QList<LayoutTemplate> shownTemplates(bool expanded, std::optional<LayoutTemplate> selection);

Q_SIGNALS:
    void selectionChosen(std::optional<LayoutTemplate> selection);

protected:
    void changeEvent(QEvent* event) override;

private:
    void choose(std::optional<LayoutTemplate> selection);
    void arrange();
    void updateLink();

    std::optional<LayoutTemplate> m_selection;
    int m_windowCount;
    Columns m_columns;
    bool m_expanded = false;
    QGridLayout* m_grid;
    QToolButton* m_more;
    TemplateTile* m_asArranged;
    QList<TemplateTile*> m_templateTiles; // one per template, in template order
    QList<TemplateTile*> m_shown;
};
