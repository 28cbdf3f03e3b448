/*
 * Puts the list of modes beside a pane that holds either the editor of the chosen mode or the
 * placeholder. The choice itself lives in SettingsState: userSelected() writes it there from the
 * list, syncSelection() brings the list in line with it, and showDetail() picks the pane's content
 * by it. Changes of the store and of the settings both end in refresh(), which runs the last two.
 * m_syncing tells the page's own changes of the list's selection from the user's.
 */
#include "settings/ModesTab.h"

#include "core/Localized.h"
#include "modes/ModeStore.h"
#include "settings/ModeListModel.h"
#include "settings/ModeListView.h"
#include "settings/ModesPlaceholder.h"
#include "settings/SettingsState.h"
#include "ui/Brand.h"
#include "ui/Capsule.h"
#include "ui/SymbolIcons.h"
#include "ui/Widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int menuIconSize = 16;

// Commands may be empty; choosing such an entry does nothing.
void call(const std::function<void()>& command)
{
    if (command)
        command();
}

QToolButton* menuButton()
{
    auto* button = new QToolButton;
    // The button has no action of its own, so a press opens its menu at once.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setIconSize(QSize(menuIconSize, menuIconSize));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

ModesTab::ModesTab(Sources sources, QWidget* parent)
    : QWidget(parent)
    , m_store(sources.store)
    , m_state(sources.state)
    , m_sources(std::move(sources))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    // modeColumn() also creates the model, the list, the count and the bar's buttons, so it has to
    // run before the connections and the first refresh() below.
    m_splitter->addWidget(modeColumn());

    m_pane = new QWidget;
    auto* pane = new QVBoxLayout(m_pane);
    pane->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new ModesPlaceholder({m_sources.commands.showTemplates, m_sources.commands.saveNewMode});
    pane->addWidget(m_placeholder);
    m_splitter->addWidget(m_pane);
    // Extra width goes to the pane; the list keeps its own when the window grows.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter);

    // The list's model follows the store by itself, before the page does; the modifier set
    // of its keys comes with the settings model.
    connect(&m_store, &ModeStore::modesChanged, this, &ModesTab::refresh);
    connect(&m_state, &SettingsState::changed, this, [this] {
        // The model comes first, because refresh() looks the chosen mode up in its rows.
        m_model->refresh();
        refresh();
    });
    // The selection model is the one the view got with its model. Giving the view another model
    // would replace it and leave this connection on the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ModesTab::userSelected);
    // A rebuilt list drops its selection: that is not the user's choice either.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_syncing = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_syncing = false; });
    updateIcons();
    refresh();
}

QWidget* ModesTab::modeColumn()
{
    auto* column = new QWidget;
    column->setMinimumWidth(listMinimumWidth);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 4);
    header->setSpacing(8); // a nested layout would take the column's 0 and join caption and count
    header->addWidget(Brand::label(QStringLiteral("Modes")), 0, Qt::AlignVCenter);
    m_count = new Capsule(Brand::font(10, QFont::Bold, Brand::Design::monospaced), QMargins(5, 1, 5, 1),
                          Capsule::Ink::text);
    header->addWidget(m_count, 0, Qt::AlignVCenter);
    header->addStretch(1);
    stack->addLayout(header);

    // The modifier is passed as a function, so the model reads the current value on each call
    // instead of keeping the one from construction.
    m_model = new ModeListModel(
        m_store,
        ModeListModel::Readings{m_sources.screens, m_sources.gap, [this] { return m_state.modifier(); }}, this);
    m_list = new ModeListView(*m_model);
    stack->addWidget(m_list, 1);
    stack->addWidget(Widgets::divider());
    stack->addWidget(bottomBar());
    return column;
}

QWidget* ModesTab::bottomBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 10, 10, 10);

    m_newMode = menuButton();
    m_newMode->setText(localized(QStringLiteral("New mode")));
    m_newMode->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* create = new QMenu(m_newMode);
    create->addAction(localized(QStringLiteral("Save current layout")), this,
                      [this] { call(m_sources.commands.saveNewMode); });
    create->addAction(localized(QStringLiteral("Ready-made modes…")), this,
                      [this] { call(m_sources.commands.showTemplates); });
    m_newMode->setMenu(create);
    row->addWidget(m_newMode);
    row->addStretch(1);

    m_transfer = menuButton();
    m_transfer->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_transfer->setToolTip(localized(QStringLiteral("Export or import modes")));
    m_transfer->setAccessibleName(m_transfer->toolTip());
    auto* transfer = new QMenu(m_transfer);
    m_export = transfer->addAction(localized(QStringLiteral("Export modes…")), this,
                                   [this] { call(m_sources.commands.exportModes); });
    m_import = transfer->addAction(localized(QStringLiteral("Import modes…")), this,
                                   [this] { call(m_sources.commands.importModes); });
    m_transfer->setMenu(transfer);
    row->addWidget(m_transfer);
    return bar;
}

void ModesTab::refresh()
{
    const QList<Mode>& modes = m_store.modes();
    m_count->setText(QString::number(modes.size()));
    m_export->setEnabled(!modes.isEmpty());
    syncSelection();
    showDetail();
}

void ModesTab::syncSelection()
{
    // On leaving, the flag returns to its earlier value rather than to false: if this runs while
    // the model is being reset, it stays set until modelReset clears it.
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    QItemSelectionModel* selection = m_list->selectionModel();
    const std::optional<QUuid>& chosen = m_state.selection();
    const QModelIndex index = chosen ? m_model->indexOf(*chosen) : QModelIndex();
    if (index.isValid()) {
        // A row that is already selected is left alone, so a refresh does not set the current
        // index again.
        if (!selection->isSelected(index))
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else if (selection->hasSelection()) {
        // The chosen mode is not in the list, or none is chosen. Only the list's selection goes;
        // the id in m_state is left as it is.
        selection->clearSelection();
    }
}

// Runs for every change of the list's selection and passes on just those made outside a sync or a
// reset. The list allows a single selection, so the first selected row is the only one.
void ModesTab::userSelected()
{
    if (m_syncing)
        return;
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.isEmpty())
        m_state.setSelection(std::nullopt);
    else
        m_state.setSelection(m_model->row(rows.constFirst().row()).mode.id);
}

// One editor serves as long as a listed mode is chosen. Going from nothing to A creates it, from A
// to B hands it the new id, and a refresh with A still chosen updates it in place.
void ModesTab::showDetail()
{
    const std::optional<QUuid>& chosen = m_state.selection();
    // An id alone is not enough: a mode that has been deleted may still be the chosen one, and
    // then the placeholder has to show.
    if (chosen && m_model->indexOf(*chosen).isValid()) {
        if (!m_editor) {
            m_editor = new ModeDetail(m_store, m_state, ModeHeaderCard::Readings{m_sources.screens, m_sources.gap},
                                      m_sources.editor, *chosen);
            m_pane->layout()->addWidget(m_editor);
            m_placeholder->hide();
            // The pane may be on screen already, and a widget added then does not appear at once
            // without an explicit show().
            m_editor->show();
        } else if (m_editor->modeId() != *chosen) {
            m_editor->setModeId(*chosen);
        } else {
            m_editor->refresh();
        }
        return;
    }

    if (m_editor) {
        // The editor may hold the button whose click led here (Delete): out of sight now,
        // destroyed in a later turn.
        m_pane->layout()->removeWidget(m_editor);
        m_editor->hide();
        m_editor->deleteLater();
        // Cleared right away, since the object is gone after a later turn; the next choice then
        // builds a new editor.
        m_editor = nullptr;
    }
    m_placeholder->refresh(m_store.modes().isEmpty(), m_state.modifier().glyphs() + QStringLiteral("S"));
    m_placeholder->show();
}

// The pictures are made for one colour and one pixel ratio, so they are drawn again when the
// palette changes. Needs both buttons of bottomBar().
void ModesTab::updateIcons()
{
    const qreal ratio = devicePixelRatioF();
    const QColor ink = palette().color(QPalette::ButtonText);
    m_newMode->setIcon(QIcon(SymbolIcons::picture(QStringLiteral("plus.circle.fill"), menuIconSize, ink, ratio)));
    m_transfer->setIcon(
        QIcon(SymbolIcons::picture(QStringLiteral("arrow.up.arrow.down.circle"), menuIconSize, ink, ratio)));
}

void ModesTab::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
}

void ModesTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The editor gives way to the list: its minimum is what the list leaves at its ideal width.
    const int pane = qMax(0, width() - listIdealWidth - m_splitter->handleWidth());
    // With the handle 1 wide, a page 900 wide gives the pane a minimum of 899 less listIdealWidth.
    // The divider can therefore be dragged to make the list narrower than its ideal width, down to
    // listMinimumWidth, but not wider. On a page too narrow for the list the minimum is 0 instead
    // of a negative number.
    m_pane->setMinimumWidth(pane);
    // The starting split needs the page's real width, which is known only from the first resize.
    // Later ones skip this, or they would undo the position the user dragged the divider to.
    if (!m_sized) {
        m_sized = true;
        m_splitter->setSizes({listIdealWidth, pane});
    }
}
