/*
 * Puts an icon tile beside a column of one or two text lines; the column takes the spare width and
 * both are centred vertically.
 */
#include "ui/RowLabel.h"

#include "ui/Brand.h"
#include "ui/IconTile.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

RowLabel::RowLabel(const QString& title, const QString& symbol, const QColor& tint,
                   const std::optional<QString>& detail, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new IconTile(symbol, tint, 22, this), 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    column->addWidget(m_title);
    // Presence decides, not content: an empty string that is given still gets its label, and
    // without a value the pointer stays null.
    if (detail) {
        m_detail = Widgets::plainLabel(*detail, Brand::caption(), {.secondary = true, .wraps = true}, this);
        column->addWidget(m_detail);
    }
    row->addLayout(column, 1);
    row->setAlignment(column, Qt::AlignVCenter);
}
