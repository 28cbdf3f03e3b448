/*
 * Paints a pale rounded face with a border behind a symbol and a wrapping text laid out in one
 * row. The text and the symbol's name are read back from the two child widgets, while the tint is
 * kept here for the face and handed to the symbol widget as well.
 */
#include "ui/Callout.h"

#include "ui/Brand.h"
#include "ui/SymbolImage.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

Callout::Callout(const QString& text, const QString& symbol, const QColor& tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    m_symbol = new SymbolImage(symbol, 13, tint, this);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    m_text = Widgets::plainLabel(text, Brand::callout(), {.wraps = true}, this);
    row->addWidget(m_text, 1, Qt::AlignTop);
}

void Callout::setMessage(const QString& text, const QString& symbol, const QColor& tint)
{
    // The face takes its colour from m_tint and the symbol from the call below, so both must get
    // the same tint.
    m_tint = tint;
    m_symbol->setSymbol(symbol, tint);
    m_text->setText(text);
    update();
}

QString Callout::text() const
{
    return m_text->text();
}

QString Callout::symbol() const
{
    return m_symbol->symbol();
}

void Callout::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face(rect());
    Brand::fillRounded(painter, face, 8, Brand::withOpacity(m_tint, 0.12));
    Brand::strokeInside(painter, face, 8, Brand::withOpacity(m_tint, 0.45), 1);
}
