#pragma once

#include "modes/Mode.h"
#include "settings/ModeEdit.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class FormGroup;
class ModeWindowRow;
class OneLine;
class QAbstractButton;
class QToolButton;

// The mode editor's Windows: one numbered row per window of the mode, in the mode's order. With
// a layout template the order decides which slot each window fills: the first window's number
// is yellow and every other row can move its window up one place, which is written at once.
// Rows belong to positions: after a move the two rows stay and show each other's windows.
// Updated in place by refresh(); without windows the section has no rows.
class ModeWindowsSection final : public QWidget {
public:
    explicit ModeWindowsSection(SectionChange change, QWidget* parent = nullptr);

    void refresh(const Mode& mode);

    const QList<ModeWindowRow*>& rows() const { return m_rows; }

    // `windows` with the window at `position` exchanged with the one above it; unchanged for
    // the first position or one outside the list.
    static QList<WindowSnapshot> movedUp(QList<WindowSnapshot> windows, qsizetype position);

protected:
    void changeEvent(QEvent* event) override;

private:
    SectionChange m_change;
    FormGroup* m_group;
    QList<ModeWindowRow*> m_rows;
};

// One row of the Windows section: the window's number on a badge, its application's name in
// bold over its title (or "(untitled)"), and the button that moves it up.
class ModeWindowRow final : public QWidget {
public:
    ModeWindowRow(int position, std::function<void()> moveUp, QWidget* parent = nullptr);

    // `leads`: the number goes on yellow (the first window of a mode with a template);
    // `movable`: the move-up button shows.
    void setWindow(const WindowSnapshot& window, bool leads, bool movable);
    void updateIcons();

    QString number() const;
    bool leads() const { return m_leads; }
    QString appName() const;
    QString titleText() const;
    QAbstractButton* moveUpButton() const;

private:
    class Badge;

    Badge* m_badge;
    OneLine* m_app;
    OneLine* m_title;
    QToolButton* m_up;
    bool m_leads = false;
};
