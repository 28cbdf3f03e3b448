#include "ui/MenuLine.h"

#include "ui/Brand.h"
#include "ui/KeyHint.h"
#include "ui/OneLine.h"
#include "ui/SymbolImage.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>

MenuLine::MenuLine(const QString& icon, const QString& title, const std::optional<QString>& shortcut,
                   bool shortcutWorks, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_title(new OneLine(std::nullopt, title, Brand::body(), QPalette::WindowText, this))
{
    // Fills the row, so that the hint sits at its trailing end.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);

    auto* symbol = new SymbolImage(icon, 13, std::nullopt, this);
    symbol->setFixedWidth(symbolWidth);
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    // The title takes the room the symbol and the hint leave.
    row->addWidget(m_title, 1, Qt::AlignVCenter);

    if (shortcut) {
        m_shortcut = KeyHint::label(*shortcut, Brand::font(11, QFont::Normal, Brand::Design::monospaced), this);
        if (!shortcutWorks)
            KeyHint::markNotWorking(*m_shortcut);
        row->addWidget(m_shortcut, 0, Qt::AlignVCenter);
    }
}
