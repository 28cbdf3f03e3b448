/*
 * Common ground of the mode editor's sections: one card with an optional caption below it, and
 * helpers that build the widgets placed there. Edits only pass through write() on their way to the
 * change function given at construction. Rows that repeat per list entry live in a list the caller
 * owns, which showListRows() extends and shownRows() reads.
 */
#include "settings/ModeSection.h"

#include "settings/FormGroup.h"
#include "settings/SectionListRow.h"
#include "ui/Brand.h"
#include "ui/Widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ModeSection::ModeSection(SectionChange change, QWidget* parent)
    : QWidget(parent)
    , m_change(std::move(change))
    , m_group(new FormGroup)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_group);
}

void ModeSection::write(const std::function<void(Mode&)>& edit) const
{
    if (m_change)
        m_change(edit);
}

QLabel* ModeSection::addCaption(const QString& text)
{
    QLabel* caption = Widgets::plainLabel(text, Brand::caption(), {.secondary = true, .wraps = true});
    caption->setContentsMargins(FormGroup::rowPadding, 0, FormGroup::rowPadding, 0);
    layout()->addWidget(caption);
    return caption;
}

QPushButton* ModeSection::pushButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setAutoDefault(false);
    return button;
}

QWidget* ModeSection::labelledRow(const QString& title, QWidget* control)
{
    // The title wraps rather than push its control past the row's end: a picker never gets
    // narrower than the choice it shows.
    return FormGroup::labelledRow(Widgets::plainLabel(title, Brand::body(), {.wraps = true}), control);
}

// Rows are pooled: the list grows when `count` exceeds it and never shrinks. With two rows and a
// count of 3 one row is made at index 2; a later count of 1 hides the last two. `remove` reaches
// only the rows made in this call, older ones keep theirs.
void ModeSection::showListRows(QList<SectionListRow*>& rows, qsizetype count,
                               const std::function<void(const QString&)>& remove)
{
    while (rows.size() < count) {
        auto* row = new SectionListRow(remove);
        m_group->insertRow(int(rows.size()), row);
        rows.append(row);
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i]->setVisible(i < count);
    m_group->update(); // the hairlines follow the shown rows
}

QList<SectionListRow*> ModeSection::shownRows(const QList<SectionListRow*>& rows)
{
    QList<SectionListRow*> shown;
    for (SectionListRow* row : rows) {
        // isHidden() rather than isVisible(), which is also false while a parent is not on screen.
        if (!row->isHidden())
            shown.append(row);
    }
    return shown;
}
