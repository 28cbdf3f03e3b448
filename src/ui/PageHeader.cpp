/*
 * Lays out an icon tile beside a column holding the title line and the subtitle, and paints the
 * tile's shadow itself. The full subtitle stays in m_subtitleText, while the label holds the text
 * cut for its current width after each resize.
 */
#include "ui/PageHeader.h"

#include "ui/Brand.h"
#include "ui/IconTile.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

PageHeader::PageHeader(const QString& title, const QString& subtitle, const QString& symbol, const QColor& tint,
                       QWidget* parent)
    : QWidget(parent)
    , m_subtitleText(subtitle)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 20, 24, 4);
    row->setSpacing(12);
    m_tile = new IconTile(symbol, tint, 36, this);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_titleLine = new QHBoxLayout;
    m_titleLine->setSpacing(12);
    m_titleLine->addWidget(Widgets::plainLabel(title, Brand::font(20, QFont::Bold), {.wraps = true}, this), 1);
    column->addLayout(m_titleLine);
    m_subtitle = Widgets::plainLabel(subtitle, Brand::callout(), {.secondary = true}, this);
    // With Ignored the label's text has no say in the width, so cutting the text cannot change the
    // width it is cut for.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_subtitle);
    row->addLayout(column, 1);
    row->setAlignment(column, Qt::AlignVCenter);
}

void PageHeader::addToTitleLine(QWidget* widget)
{
    m_titleLine->addWidget(widget, 0, Qt::AlignVCenter);
}

void PageHeader::paintEvent(QPaintEvent*)
{
    // The tile's hard shadow: black in both appearances, behind the tile.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Brand::fillRounded(painter, QRectF(m_tile->geometry()).translated(2, 2), 10, QColor::fromRgbF(0, 0, 0, 0.85f));
}

void PageHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideSubtitle();
}

void PageHeader::elideSubtitle()
{
    // Starts from the full text, not the label's: words already cut could not come back when the
    // header widens.
    m_subtitle->setText(Widgets::elidedLines(m_subtitleText, m_subtitle->font(), m_subtitle->width(), 2));
}
