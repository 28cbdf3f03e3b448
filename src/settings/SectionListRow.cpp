/*
 * Builds the row's widgets once and refills them for each entry. showEntry() stores the key along
 * with what is displayed, and a click hands the key stored at that moment to the callback given at
 * construction. The row removes nothing itself: its owner does that and then shows another entry
 * or drops the row.
 */
#include "settings/SectionListRow.h"

#include "core/Localized.h"
#include "settings/FormGroup.h"
#include "ui/Brand.h"
#include "ui/OneLine.h"
#include "ui/SymbolButton.h"
#include "ui/SymbolImage.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int symbolColumn = 18;
constexpr qreal symbolSize = 13;

} // namespace

SectionListRow::SectionListRow(std::function<void(const QString& key)> remove, QWidget* parent)
    : QWidget(parent)
    , m_symbol(new SymbolImage(QString(), symbolSize, std::nullopt))
    , m_label(new OneLine(std::nullopt, QString(), Brand::body(), QPalette::WindowText))
    , m_note(Widgets::plainLabel(QString(), Brand::caption(), {.secondary = true}))
    , m_remove(new SymbolButton(QStringLiteral("minus.circle"), localized(QStringLiteral("Remove"))))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(FormGroup::rowPadding, 6, FormGroup::rowPadding - 4, 6);
    layout->setSpacing(8);

    // The symbol is centred in a column of fixed width, so the labels of rows above one another
    // start at the same place whatever their symbols' widths.
    auto* column = new QWidget;
    column->setFixedWidth(symbolColumn);
    auto* columnLayout = new QHBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(m_symbol, 0, Qt::AlignCenter);
    layout->addWidget(column, 0, Qt::AlignVCenter);

    m_label->setElideMode(Qt::ElideMiddle);
    // The label alone stretches, which pushes the note and the button to the right edge.
    layout->addWidget(m_label, 1, Qt::AlignVCenter);
    m_note->hide();
    layout->addWidget(m_note, 0, Qt::AlignVCenter);
    layout->addWidget(m_remove, 0, Qt::AlignVCenter);

    connect(m_remove, &SymbolButton::clicked, this, [this, remove = std::move(remove)] {
        // A copy: the removal redraws the section, which may give this row another entry.
        const QString key = m_key;
        remove(key);
    });
}

void SectionListRow::showEntry(const QString& key, const QString& symbol, const QString& label, const QString& toolTip,
                               const QString& note)
{
    m_key = key;
    m_symbol->setSymbol(symbol);
    m_label->setText(std::nullopt, label);
    m_label->setToolTip(toolTip.isEmpty() ? QString() : Widgets::plainToolTip(toolTip));
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

QString SectionListRow::symbol() const
{
    return m_symbol->symbol();
}

QString SectionListRow::label() const
{
    return m_label->text();
}

QString SectionListRow::note() const
{
    // Asks for isHidden() because isVisible() is also false while the window itself is not shown,
    // and the note would then seem to be missing.
    return m_note->isHidden() ? QString() : m_note->text();
}
