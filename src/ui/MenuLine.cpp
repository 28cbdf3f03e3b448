#include "ui/MenuLine.h"

#include "ui/Brand.h"
#include "ui/SymbolImage.h"

#include <QHBoxLayout>
#include <QLabel>

MenuLine::MenuLine(const QString& icon, const QString& title, const std::optional<QString>& shortcut,
                   QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_title(new QLabel(this))
{
    // Fills the row, so that the hint sits at its trailing end.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);

    auto* symbol = new SymbolImage(icon, 13, std::nullopt, this);
    symbol->setFixedWidth(symbolWidth);
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setFont(Brand::body());
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addStretch(1);

    if (shortcut) {
        m_shortcut = new QLabel(this);
        m_shortcut->setTextFormat(Qt::PlainText);
        m_shortcut->setText(*shortcut);
        m_shortcut->setFont(Brand::font(11, QFont::Normal, Brand::Design::monospaced));
        m_shortcut->setForegroundRole(QPalette::PlaceholderText); // the secondary text colour
        row->addWidget(m_shortcut, 0, Qt::AlignVCenter);
    }
}
