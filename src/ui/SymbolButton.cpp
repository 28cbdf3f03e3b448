/*
 * Shows a theme symbol on a flat tool button. The icon is a picture with its colour already filled
 * in, so the constructor makes it once and changeEvent() makes it again when the palette changes.
 */
#include "ui/SymbolButton.h"

#include "ui/Brand.h"
#include "ui/SymbolIcons.h"

#include <QEvent>

SymbolButton::SymbolButton(const QString& symbol, const QString& toolTip, QWidget* parent)
    : QToolButton(parent)
    , m_symbol(symbol)
{
    setAutoRaise(true);
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setIconSize(QSize(symbolSize, symbolSize));
    // Focus comes by Tab only, so a click does not take it from another widget.
    setFocusPolicy(Qt::TabFocus);
    updateIcon();
}

void SymbolButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcon();
}

void SymbolButton::updateIcon()
{
    setIcon(QIcon(SymbolIcons::picture(m_symbol, symbolSize, Brand::secondary(palette()), devicePixelRatioF())));
}
