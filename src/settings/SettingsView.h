#pragma once

#include "core/SettingsTab.h"
#include "settings/SettingsPages.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class SettingsState;
class SidebarItem;

// The settings window's content, 800 × 560 and never another size: the sidebar with the
// program's wordmark and one row per page on the left, a rule, and the page of the model's
// tab on the right. Clicking a row sets the model's tab; the view follows the model, so the
// highlighted row and the page always agree with it, whoever set it. A page is built when it
// is shown and discarded when another one is; the view holds no state of its own, so every
// opening of the window can build a new one. Main thread only.
class SettingsView final : public QWidget {
public:
    // One row of the sidebar; `title` is the text key.
    struct Item {
        SettingsTab tab;
        QString title;
        QString symbol;
        QColor tint;
    };

    static constexpr int width = 800;
    static constexpr int height = 560;
    // The sidebar's column, its padding included.
    static constexpr int sidebarWidth = 206;

    // `state` must outlive the view.
    SettingsView(SettingsState& state, SettingsPages pages, QWidget* parent = nullptr);

    // The sidebar's rows, in the order of the pages.
    static const QList<Item>& items();

    SidebarItem* sidebarItem(SettingsTab tab) const;
    // The page shown, and its tab.
    QWidget* page() const { return m_page; }
    SettingsTab shownTab() const { return m_shownTab; }
    // Where the pages go: the whole area right of the rule.
    QWidget* pageArea() const { return m_pageArea; }

private:
    QWidget* sidebar();
    void refresh();

    SettingsState& m_state;
    SettingsPages m_pages;
    QList<SidebarItem*> m_rows;
    QWidget* m_pageArea = nullptr;
    QWidget* m_page = nullptr;
    SettingsTab m_shownTab = SettingsTab::modes;
};
