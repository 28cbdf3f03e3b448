/*
 * Lays out an optional symbol and a title in one row, the title taking the remaining width.
 */
#include "ui/SectionTitle.h"

#include "ui/SymbolImage.h"

#include <QHBoxLayout>
#include <QLabel>

SectionTitle::SectionTitle(const QString& title, const std::optional<QString>& symbol, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (symbol)
        row->addWidget(new SymbolImage(*symbol, 11, std::nullopt, this), 0, Qt::AlignVCenter);
    auto* text = new QLabel(this);
    // Plain text keeps markup characters in a title from being read as rich text.
    text->setTextFormat(Qt::PlainText);
    text->setText(title);
    row->addWidget(text, 1, Qt::AlignVCenter);
}
