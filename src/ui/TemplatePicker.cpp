/*
 * Builds a grid of selectable layout tiles and keeps it in step with the selection, the window
 * count and the expanded state. Tiles are created once in the constructor. After that,
 * setSelection(), choose() and expand() change a member and call arrange(), which works out the
 * list to show, moves or hides tiles and marks the selected one. m_templateTiles runs parallel to
 * LayoutTemplates::all(), so an index into one is valid in the other.
 */
#include "ui/TemplatePicker.h"

#include "core/Localized.h"
#include "ui/Brand.h"
#include "ui/SymbolIcons.h"
#include "ui/TemplateTile.h"

#include <QEvent>
#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int linkIconSize = 10;

} // namespace

TemplatePicker::TemplatePicker(std::optional<LayoutTemplate> selection, int windowCount, Columns columns,
                               QWidget* parent)
    : QWidget(parent)
    , m_selection(selection)
    , m_windowCount(windowCount)
    , m_columns(columns)
    , m_grid(new QGridLayout)
    , m_more(new QToolButton(this))
    , m_asArranged(new TemplateTile(std::nullopt, localized(QStringLiteral("As arranged")), {}, this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(m_columns.spacing);
    m_grid->setVerticalSpacing(8);
    for (int c = 0; c < m_columns.count; ++c) {
        m_grid->setColumnStretch(c, 1);
        m_grid->setColumnMinimumWidth(c, m_columns.minimumWidth);
    }
    // The grid was made without a parent; adding it here hands it to this widget's layout, which
    // then owns it.
    column->addLayout(m_grid);

    connect(m_asArranged, &QAbstractButton::clicked, this, [this] { choose(std::nullopt); });
    // A tile is made for every template, shown or not, in the order of all(), because arrange()
    // and setWindowCount() find tiles by that index.
    for (const LayoutTemplate layout : LayoutTemplates::all()) {
        auto* tile = new TemplateTile(layout, LayoutTemplates::title(layout),
                                      LayoutTemplates::unitRects(layout, m_windowCount), this);
        connect(tile, &QAbstractButton::clicked, this, [this, layout] { choose(layout); });
        m_templateTiles.append(tile);
    }

    // The number is fixed: the templates the short list leaves out.
    m_more->setText(localized(QStringLiteral("More layouts (%d)"),
                              qint64(LayoutTemplates::all().size() - shortList().size())));
    m_more->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_more->setAutoRaise(true);
    m_more->setCursor(Qt::PointingHandCursor);
    m_more->setFont(Brand::caption());
    m_more->setIconSize(QSize(linkIconSize, linkIconSize));
    connect(m_more, &QToolButton::clicked, this, &TemplatePicker::expand);
    column->addWidget(m_more, 0, Qt::AlignLeft);

    updateLink();
    // Comes last, since it looks up tiles that must all exist. m_shown is still empty, so this
    // first call always fills the grid.
    arrange();
}

QList<LayoutTemplate> TemplatePicker::shortList()
{
    return {LayoutTemplate::split50, LayoutTemplate::split60, LayoutTemplate::mainStack, LayoutTemplate::columns3,
            LayoutTemplate::grid};
}

QList<LayoutTemplate> TemplatePicker::shownTemplates(bool expanded, std::optional<LayoutTemplate> selection)
{
    // No selection counts as inside the short list: "As arranged" has its own tile and needs no
    // longer list.
    if (expanded || (selection && !shortList().contains(*selection)))
        return LayoutTemplates::all();
    return shortList();
}

// Does not emit selectionChosen(), so a caller may pass a choice straight back without starting a
// loop. Unless expanded, moving from a template outside the short list to one inside it folds the
// grid again.
void TemplatePicker::setSelection(std::optional<LayoutTemplate> selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    arrange();
}

void TemplatePicker::setWindowCount(int windowCount)
{
    if (windowCount == m_windowCount)
        return;
    m_windowCount = windowCount;
    const QList<LayoutTemplate> layouts = LayoutTemplates::all();
    // Hidden tiles are updated too, so their miniatures are right when they appear later.
    for (qsizetype i = 0; i < layouts.size(); ++i)
        m_templateTiles[i]->setUnitRects(LayoutTemplates::unitRects(layouts[i], m_windowCount));
}

void TemplatePicker::expand()
{
    if (m_expanded)
        return;
    m_expanded = true;
    arrange();
}

QList<TemplateTile*> TemplatePicker::shownTiles() const
{
    return m_shown;
}

QToolButton* TemplatePicker::moreButton() const
{
    // isHidden() reflects the link's own state, so the answer holds even before the picker itself
    // is on screen.
    return m_more->isHidden() ? nullptr : m_more;
}

void TemplatePicker::choose(std::optional<LayoutTemplate> selection)
{
    // A click on the selected tile sets the same value again; nothing is unselected.
    m_selection = selection;
    // The tiles are up to date before the signal goes out, so a receiver that reads the picker
    // sees the new selection.
    arrange();
    Q_EMIT selectionChosen(selection);
}

void TemplatePicker::arrange()
{
    QList<TemplateTile*> shown{m_asArranged};
    const QList<LayoutTemplate> layouts = LayoutTemplates::all();
    for (const LayoutTemplate layout : shownTemplates(m_expanded, m_selection))
        shown.append(m_templateTiles[layouts.indexOf(layout)]);

    // Tiles are kept and only moved or hidden: the tile being clicked may be what changed
    // the list.
    if (shown != m_shown) {
        // Old places are cleared before tiles get new cells. With six columns, "As arranged" and
        // five templates fill row 0; in a longer list, index 13 lands in row 2, column 1. The
        // column count must be at least 1, as it divides the index.
        for (TemplateTile* tile : std::as_const(m_shown))
            m_grid->removeWidget(tile);
        for (TemplateTile* tile : std::as_const(m_templateTiles))
            tile->setVisible(shown.contains(tile));
        for (qsizetype i = 0; i < shown.size(); ++i)
            m_grid->addWidget(shown[i], int(i / m_columns.count), int(i % m_columns.count));
        m_shown = shown;
    }
    // Done even when the list is unchanged, as the selection may have moved within it. An empty
    // selection equals no template, so exactly one tile ends up selected.
    m_asArranged->setSelected(!m_selection);
    for (qsizetype i = 0; i < layouts.size(); ++i)
        m_templateTiles[i]->setSelected(m_selection == layouts[i]);
    m_more->setVisible(shownTemplates(m_expanded, m_selection).size() == shortList().size());
}

void TemplatePicker::updateLink()
{
    // Drawn like a link: text and chevron in the link colour, no bezel until hovered.
    const QColor link = palette().color(QPalette::Link);
    QPalette linkPalette = m_more->palette();
    linkPalette.setColor(QPalette::ButtonText, link);
    m_more->setPalette(linkPalette);
    // The chevron is a picture with its colour painted in, so it must be drawn again whenever the
    // link colour changes.
    m_more->setIcon(QIcon(SymbolIcons::picture(QStringLiteral("chevron.down"), linkIconSize,
                                               link, devicePixelRatioF())));
}

void TemplatePicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // updateLink() sets the palette of the button, not of the picker, so it does not bring this
    // event back here.
    if (event->type() == QEvent::PaletteChange)
        updateLink();
}
