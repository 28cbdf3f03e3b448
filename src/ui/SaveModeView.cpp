/*
 * Builds the save dialog once and afterwards only mirrors its SaveModel. User input goes straight
 * to the model's setters, and the model's signals bring each change back to the update methods
 * here, so an input handler has no need to touch other widgets. Application rows are created once,
 * held in m_rows by identity and later only reordered, while the preview is thrown away and
 * rebuilt on each redraw. Construction runs in a fixed order: widgets, connections, rows, then the
 * update methods to fill in the initial state.
 */
#include "ui/SaveModeView.h"

#include "core/Localized.h"
#include "modes/Layout.h"
#include "platform/Desktop.h"
#include "ui/Brand.h"
#include "ui/LayoutThumbnail.h"
#include "ui/NBButton.h"
#include "ui/SaveModel.h"
#include "ui/ScreenSpace.h"
#include "ui/SymbolIcons.h"
#include "ui/TemplatePicker.h"
#include "ui/Widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int padding = 20;
constexpr int upIconSize = 13;
constexpr int appIconSize = 18;

// A caption over one of the window's groups.
QLabel* groupCaption(const QString& key)
{
    return Widgets::plainLabel(localized(key), Brand::subheadline(), {.secondary = true});
}

QVBoxLayout* group(QVBoxLayout* column)
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    column->addLayout(layout);
    return layout;
}

// A symbolic picture (the generic "app" symbol) takes a text colour, as symbols do; an
// application's own icon keeps its colours.
QIcon tinted(const QIcon& symbolic, const QColor& color, qreal devicePixelRatio)
{
    // The picture is asked for in device pixels: 18 at a ratio of 1.5 gives 27. Its ratio is set
    // to 1 for painting so that rect() and the painter's coordinates both count pixels, and the
    // real ratio is put back at the end so that the icon shows at its logical size.
    const int side = qRound(appIconSize * devicePixelRatio);
    QPixmap picture = symbolic.pixmap(QSize(side, side));
    picture.setDevicePixelRatio(1);
    QPainter painter(&picture);
    // SourceIn keeps the picture's alpha and replaces its colour, so the fill shows only where the
    // symbol was drawn.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), color);
    painter.end();
    picture.setDevicePixelRatio(devicePixelRatio);
    return QIcon(picture);
}

} // namespace

// The model must not be null, since it is read while the widgets are built. Empty screen and gap
// sources are replaced here, so updatePreview can call both without a check; empty save and cancel
// handlers stay empty and are tested at the call.
SaveModeView::SaveModeView(std::shared_ptr<SaveModel> model, SaveHandler onSave, CancelHandler onCancel,
                           ScreenSource screens, GapSource gap, QWidget* parent)
    : QDialog(parent)
    , m_model(std::move(model))
    , m_onSave(std::move(onSave))
    , m_onCancel(std::move(onCancel))
    , m_screens(screens ? std::move(screens) : ScreenSource([] { return ScreenList(); }))
    , m_gap(gap ? std::move(gap) : GapSource([] { return Layout::defaultGap; }))
{
    setSizeGripEnabled(false);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(14);

    // Heading: translated first, then upper-cased.
    QFont headingFont = Brand::font(15, QFont::Black, Brand::Design::monospaced);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    column->addWidget(Widgets::plainLabel(localized(QStringLiteral("Save new mode")).toUpper(), headingFont));

    // A fixed-height holder that stays in place while updatePreview replaces the thumbnail inside
    // it, so a redraw does not move the groups below.
    m_previewBox = new QWidget;
    m_previewBox->setFixedHeight(previewHeight);
    auto* previewLayout = new QVBoxLayout(m_previewBox);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_previewBox);

    QVBoxLayout* nameGroup = group(column);
    nameGroup->addWidget(groupCaption(QStringLiteral("Name")));
    m_name = new QLineEdit;
    m_name->setPlaceholderText(localized(QStringLiteral("Coding, Meeting, Design…")));
    m_name->setText(m_model->name());
    nameGroup->addWidget(m_name);

    QVBoxLayout* layoutGroup = group(column);
    layoutGroup->addWidget(groupCaption(QStringLiteral("Layout")));
    m_picker = new TemplatePicker(m_model->layoutTemplate(), m_model->pickerWindowCount(),
                                  TemplatePicker::Columns{6, 10, 8});
    layoutGroup->addWidget(m_picker);

    QVBoxLayout* appsGroup = group(column);
    appsGroup->addWidget(groupCaption(QStringLiteral("Apps in this mode")));
    m_list = new QScrollArea;
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(10, 10, 10, 10);
    m_rowsLayout->setSpacing(6);
    m_list->setWidget(rows);
    // The rounded background is painted behind the list (eventFilter); the list itself is clear.
    rows->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->installEventFilter(this);
    // The rows grow when they are polished on show and when their icons come: the list follows.
    rows->installEventFilter(this);
    appsGroup->addWidget(m_list);
    m_footnote = Widgets::plainLabel(QString(), Brand::caption(), {.secondary = true, .wraps = true});
    appsGroup->addWidget(m_footnote);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(localized(QStringLiteral("Cancel")));
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    m_save = new NBButton(localized(QStringLiteral("Save mode")), NBButtonStyle{Brand::purple(), Qt::white});
    m_save->setFixedWidth(150);
    // Return presses "Save mode" wherever the focus is; no other button takes Return over.
    m_save->setAutoDefault(false);
    m_save->setDefault(true);
    buttons->addWidget(m_save, 0, Qt::AlignVCenter);
    column->addLayout(buttons);

    // textEdited fires for typing but not for setText(), so a name written back from the model
    // does not return to it as an edit.
    connect(m_name, &QLineEdit::textEdited, m_model.get(), &SaveModel::setName);
    connect(m_picker, &TemplatePicker::selectionChosen, m_model.get(), &SaveModel::setLayoutTemplate);
    connect(m_cancel, &QPushButton::clicked, this, &SaveModeView::reject);
    connect(m_save, &QPushButton::clicked, this, &SaveModeView::save);

    connect(m_model.get(), &SaveModel::nameChanged, this, [this] {
        // Typing comes back here with the text already equal. Skipping setText() then leaves the
        // cursor where the user put it; setting the text would move it to the end.
        if (m_name->text() != m_model->name())
            m_name->setText(m_model->name());
    });
    connect(m_model.get(), &SaveModel::includedChanged, this, &SaveModeView::updateForSelection);
    connect(m_model.get(), &SaveModel::appsChanged, this, [this] {
        arrangeRows();
        updatePreview();
    });
    connect(m_model.get(), &SaveModel::templateChanged, this, &SaveModeView::updateForTemplate);

    // The rows must exist first: the update methods walk m_rows, and one of them sizes the list
    // from the row layout.
    buildRows();
    updateForSelection();
    updateForTemplate();
    updateIcons();
    m_name->setFocus();
}

SaveModeView::~SaveModeView()
{
    // The model may outlive the view; it must not call back into a view being destroyed.
    disconnect(m_model.get(), nullptr, this, nullptr);
}

QCheckBox* SaveModeView::checkBox(const QString& bundleID) const
{
    const auto found = m_rows.constFind(bundleID);
    return found == m_rows.constEnd() ? nullptr : found->check;
}

QToolButton* SaveModeView::upButton(const QString& bundleID) const
{
    const auto found = m_rows.constFind(bundleID);
    return found == m_rows.constEnd() ? nullptr : found->up;
}

QStringList SaveModeView::rowOrder() const
{
    // Read from the layout and not from the model, so the answer is the order on show. A layout
    // item carries no identity, so each one is matched to its row by widget pointer.
    QStringList order;
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        const QWidget* widget = m_rowsLayout->itemAt(i)->widget();
        for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
            if (row->row == widget)
                order.append(row.key());
        }
    }
    return order;
}

void SaveModeView::reject()
{
    if (m_onCancel)
        m_onCancel();
}

void SaveModeView::accept()
{
    save();
}

void SaveModeView::save()
{
    // The button is disabled without a checked application; the check also covers a caller
    // that reaches here another way, so the handler never receives an empty mode.
    if (!m_model->canSave())
        return;
    if (m_onSave)
        m_onSave(m_model->trimmedName(), m_model->selectedWindows(), m_model->layoutTemplate());
}

void SaveModeView::buildRows()
{
    for (const SaveModel::AppEntry& entry : m_model->apps()) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);

        auto* check = new QCheckBox(Widgets::literalButtonText(entry.name));
        check->setIconSize(QSize(appIconSize, appIconSize));
        // The handlers run long after this loop, so they capture their own copy of the identity
        // and not the entry.
        const QString id = entry.id;
        connect(check, &QCheckBox::toggled, m_model.get(), [this, id](bool on) { m_model->setIncluded(id, on); });
        layout->addWidget(check, 0, Qt::AlignVCenter);
        layout->addStretch(1);
        layout->addWidget(Widgets::plainLabel(localizedCount(QStringLiteral("%n windows"), entry.windowCount),
                                              Brand::caption(), {.secondary = true}),
                          0, Qt::AlignVCenter);

        auto* up = new QToolButton;
        up->setAutoRaise(true);
        up->setToolTip(localized(QStringLiteral("Move up")));
        up->setAccessibleName(localized(QStringLiteral("Move up")));
        up->setIconSize(QSize(upIconSize, upIconSize));
        connect(up, &QToolButton::clicked, m_model.get(), [this, id] { m_model->moveUp(id); });
        layout->addWidget(up, 0, Qt::AlignVCenter);

        m_rows.insert(id, Row{row, check, up, entry.icon});
    }
    arrangeRows();
}

void SaveModeView::arrangeRows()
{
    // Rows are kept and only reordered: the up button being clicked is one of them.
    for (const Row& row : std::as_const(m_rows))
        m_rowsLayout->removeWidget(row.row);
    // addWidget appends, so adding in the model's order gives the shown order: with A, B, C,
    // moving C up gives A, C, B. The top row's button is disabled because it has no place to move
    // to.
    const QList<SaveModel::AppEntry>& apps = m_model->apps();
    for (qsizetype p = 0; p < apps.size(); ++p) {
        // For an unknown identity operator[] would insert a row without widgets. This relies on
        // buildRows having made a row for each application, and on the model only reordering its
        // entries after construction.
        const Row& row = m_rows[apps[p].id];
        m_rowsLayout->addWidget(row.row);
        row.up->setEnabled(p > 0);
    }
    // Tab moves through the rows in their shown order.
    QWidget* previous = m_name;
    for (const SaveModel::AppEntry& entry : apps) {
        const Row& row = m_rows[entry.id];
        for (QWidget* next : {static_cast<QWidget*>(row.check), static_cast<QWidget*>(row.up)}) {
            setTabOrder(previous, next);
            previous = next;
        }
    }
}

void SaveModeView::updatePreview()
{
    // Deleting the old thumbnail also takes it out of the box's layout; the first time there is
    // nothing to delete. A pointer obtained from preview() is therefore valid only until the next
    // change of selection, order or template.
    delete m_preview;
    // Without any screen the captured frames are shown as they are, on the default area.
    m_preview = new LayoutThumbnail(m_model->previewWindows(m_screens(), m_gap()), true, m_previewBox,
                                    [screens = m_screens] { return ScreenSpace::bounds(screens()); });
    m_previewBox->layout()->addWidget(m_preview);
}

void SaveModeView::updateForSelection()
{
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        // Signals are blocked so that mirroring the model into the box does not send toggled back
        // to setIncluded.
        const QSignalBlocker quiet(row->check);
        row->check->setChecked(m_model->isIncluded(row.key()));
    }
    m_save->setEnabled(m_model->canSave());
    m_picker->setWindowCount(m_model->pickerWindowCount());
    updatePreview();
}

void SaveModeView::updateForTemplate()
{
    const bool chosen = m_model->layoutTemplate().has_value();
    m_picker->setSelection(m_model->layoutTemplate());
    for (const Row& row : std::as_const(m_rows))
        row.up->setVisible(chosen);
    m_footnote->setText(chosen ? localized(QStringLiteral("The first app gets the main spot. Use ↑ to change the order."))
                               : localized(QStringLiteral("Unchecked apps are left alone when you switch to this mode.")));
    updatePreview();
    // Showing or hiding the up buttons can change how tall the rows are, so the list is fitted
    // after that.
    fitListHeight();
}

void SaveModeView::updateIcons()
{
    // The colours are baked into these pixmaps, which is why a palette change has to run this
    // again. The disabled state has its own fainter arrow, seen on the top row.
    QIcon arrow(SymbolIcons::picture(QStringLiteral("arrow.up"), upIconSize, Brand::ink(palette()),
                                     devicePixelRatioF()));
    arrow.addPixmap(SymbolIcons::picture(QStringLiteral("arrow.up"), upIconSize, Brand::primary(palette(), 0.25),
                                         devicePixelRatioF()),
                    QIcon::Disabled);
    // Tinting starts from the untouched icon kept in the row, so repeated palette changes do not
    // build on one another.
    for (const Row& row : std::as_const(m_rows)) {
        row.up->setIcon(arrow);
        row.check->setIcon(SymbolIcons::isSymbolic(row.icon) ? tinted(row.icon, Brand::secondary(palette()),
                                                                      devicePixelRatioF())
                                                             : row.icon);
    }
}

void SaveModeView::fitListHeight()
{
    // As tall as the rows, up to the limit; beyond it the list scrolls.
    m_list->widget()->adjustSize();
    // Rows needing 96 pixels get a list of 96; rows needing 240 get 180 and a scroll bar.
    const int content = m_rowsLayout->sizeHint().height();
    m_list->setFixedHeight(qMin(content, listMaximumHeight));
}

void SaveModeView::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
}

// QDialog::closeEvent() would call reject() on a visible dialog, and reject() here calls the
// cancel handler, so the base version is left out.
void SaveModeView::closeEvent(QCloseEvent* event)
{
    // Closing is not cancelling: no handler is called.
    event->accept();
}

bool SaveModeView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the list's own painting, so the background lands underneath. The
    // painter goes out of scope before the event is passed on, leaving the list free to open its
    // own.
    if (watched == m_list && event->type() == QEvent::Paint) {
        QPainter painter(m_list);
        painter.setRenderHint(QPainter::Antialiasing);
        Brand::fillRounded(painter, QRectF(m_list->rect()), 8, Brand::primary(palette(), 0.04));
    } else if (watched == m_list->widget() && event->type() == QEvent::LayoutRequest) {
        fitListHeight();
    }
    return QDialog::eventFilter(watched, event);
}
