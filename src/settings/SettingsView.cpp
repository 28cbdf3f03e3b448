/*
 * Lays out the sidebar, the rule and the page area once, then swaps the page as the model's tab
 * changes. A click takes the way through the model: the row calls setTab(), changed() leads to
 * refresh(), and refresh() alone sets the highlight and the page. Rows and items() are matched by
 * index, so the rows are made in the table's order and before the first refresh().
 */
#include "settings/SettingsView.h"

#include "core/Localized.h"
#include "settings/SettingsState.h"
#include "settings/SidebarItem.h"
#include "ui/Brand.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 26;
constexpr qreal ruleWidth = 1.5;

// The rule between the sidebar and the page: 1.5 wide in the text colour at 85 %.
class Rule : public QWidget {
public:
    // A widget's width is a whole number, so the rule of 1.5 gets 2 and leaves the last half
    // unpainted.
    Rule() { setFixedWidth(2); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(0, 0, ruleWidth, height()), Brand::primary(palette(), 0.85));
    }
};

QWidget* wordmark()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(6, 0, 6, 14);
    row->setSpacing(8);
    row->addWidget(Widgets::applicationIcon(iconSize), 0, Qt::AlignVCenter);
    QFont font = Brand::font(13, QFont::Black, Brand::Design::monospaced);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    // The product name, not translated.
    row->addWidget(Widgets::plainLabel(QStringLiteral("QUORVANT"), font), 1, Qt::AlignVCenter);
    return header;
}

} // namespace

SettingsView::SettingsView(SettingsState& state, SettingsPages pages, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_pages(std::move(pages))
{
    // These are the class's own constants, which hide QWidget's width() and height() here.
    setFixedSize(width, height);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar());
    layout->addWidget(new Rule);
    m_pageArea = new QWidget;
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    layout->addWidget(m_pageArea, 1);

    connect(&m_state, &SettingsState::changed, this, &SettingsView::refresh);
    // The first page is built here because changed() comes only with an assignment. The rows and
    // the page area must exist by now.
    refresh();
}

const QList<SettingsView::Item>& SettingsView::items()
{
    static const QList<Item> table{
        {SettingsTab::general, QStringLiteral("General"), QStringLiteral("gearshape.fill"), Brand::sky()},
        {SettingsTab::modes, QStringLiteral("Modes"), QStringLiteral("rectangle.3.group.fill"), Brand::lilac()},
        {SettingsTab::time, QStringLiteral("Time"), QStringLiteral("clock.fill"), Brand::mint()},
        {SettingsTab::about, QStringLiteral("About"), QStringLiteral("info.circle.fill"), Brand::pink()},
    };
    return table;
}

QWidget* SettingsView::sidebar()
{
    auto* column = new QWidget;
    column->setFixedWidth(sidebarWidth);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(4);
    stack->addWidget(wordmark());
    for (const Item& item : items()) {
        auto* row = new SidebarItem(localized(item.title), item.symbol, item.tint, column);
        const SettingsTab tab = item.tab;
        connect(row, &SidebarItem::clicked, this, [this, tab] { m_state.setTab(tab); });
        m_rows.append(row);
        stack->addWidget(row);
    }
    stack->addStretch(1);
    return column;
}

SidebarItem* SettingsView::sidebarItem(SettingsTab tab) const
{
    // A tab without an item gives null, and so does value() for a row that has not been made.
    for (qsizetype i = 0; i < items().size(); ++i) {
        if (items()[i].tab == tab)
            return m_rows.value(i);
    }
    return nullptr;
}

void SettingsView::refresh()
{
    const SettingsTab tab = m_state.tab();
    for (qsizetype i = 0; i < items().size(); ++i)
        m_rows[i]->setSelected(items()[i].tab == tab);
    // changed() comes for every setting, so without this test a switch flipped on the General page
    // would rebuild that page under the user's hand. The null check is needed for the first call:
    // m_shownTab already starts at the Modes tab, and no page would be built for it.
    if (m_page && tab == m_shownTab)
        return;

    // The old page may hold the control whose signal led here: it goes later, out of sight now.
    if (m_page) {
        // Taken out of the layout at once, so that the new page does not share the area with the
        // old one until that is deleted.
        m_pageArea->layout()->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    // Ownership passes to the page area, which becomes the page's parent when the layout takes it.
    m_page = m_pages.build(tab).release();
    m_pageArea->layout()->addWidget(m_page);
    // A layout shows a widget added to a visible parent only in a later turn.
    m_page->show();
    m_shownTab = tab;
}
