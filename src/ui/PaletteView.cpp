/*
 * Builds the switcher's card and keeps its search field, message and rows in step with the model.
 * Typed text goes to the model's setQuery(), whose changed() signal leads back to refresh(), which
 * updates the field, the message and the list. A change of the stored modes enters at refresh()
 * directly and leaves the query and the selection index as they were. The comparisons of field and
 * model text on both sides stop this circle.
 */
#include "ui/PaletteView.h"

#include "core/Localized.h"
#include "modes/ModeStore.h"
#include "ui/Brand.h"
#include "ui/PaletteModel.h"
#include "ui/SymbolImage.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

PaletteView::PaletteView(PaletteModel& model, PaletteList::Context context, std::function<void(const Mode&)> choose,
                         QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_search(new QLineEdit(this))
    , m_message(new QLabel(this))
    , m_list(new PaletteList(model, std::move(context), std::move(choose), this))
{
    setFixedSize(width, height);
    // The corners outside the rounded card are left unpainted and must show what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* search = new QHBoxLayout;
    search->setContentsMargins(4, 0, 4, 0);
    search->setSpacing(8);
    search->addWidget(new SymbolImage(QStringLiteral("magnifyingglass"), 16, std::nullopt, this), 0, Qt::AlignVCenter);
    m_search->setFrame(false);
    m_search->setFont(Brand::font(20));
    m_search->setPlaceholderText(localized(QStringLiteral("Switch to mode…")));
    // Set before textChanged is connected, so filling the field does not write back to the model.
    m_search->setText(model.query());
    QPalette fieldColours = m_search->palette();
    fieldColours.setColor(QPalette::Base, Qt::transparent); // no bezel: the card shows through
    m_search->setPalette(fieldColours);
    search->addWidget(m_search, 1, Qt::AlignVCenter);
    column->addLayout(search);

    column->addWidget(Widgets::divider(this));

    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(Brand::body());
    m_message->setForegroundRole(QPalette::PlaceholderText);
    m_message->setContentsMargins(4, 0, 4, 0);
    column->addWidget(m_message);

    column->addWidget(m_list);
    // The stretch takes the spare height, so few rows stay at the top and the key help at the
    // bottom.
    column->addStretch(1);

    QLabel* keys = Widgets::plainLabel(localized(QStringLiteral("↑ ↓ to choose · Enter to switch · Esc to close")),
                                       Brand::caption(), {.secondary = true}, this);
    keys->setContentsMargins(4, 0, 4, 0);
    column->addWidget(keys);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        // setQuery() selects the first row and signals even for equal text, so text that refresh()
        // has just put in the field must not be sent back.
        if (text != m_model.query())
            m_model.setQuery(text);
    });
    // Having this view as the receiver ends both connections with it, which matters because the
    // model is kept from one showing to the next while the view is replaced.
    connect(&model, &PaletteModel::changed, this, &PaletteView::refresh);
    connect(&model.store(), &ModeStore::modesChanged, this, &PaletteView::refresh);
    refresh();
}

// The panel is shaped with this same function, so its outline and the painted card agree.
QPainterPath PaletteView::shape(const QSize& size)
{
    return Brand::roundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius);
}

void PaletteView::refresh()
{
    // Setting the text moves the cursor to the end, so the field is left alone while the user's
    // own typing is what changed the model.
    if (m_search->text() != m_model.query())
        m_search->setText(m_model.query());
    const bool empty = m_model.results().isEmpty();
    // An empty store and a query without matches both give no results; the stored list tells them
    // apart.
    if (empty)
        m_message->setText(m_model.store().modes().isEmpty() ? localized(QStringLiteral("No modes yet"))
                                                             : localized(QStringLiteral("No mode with that name")));
    m_message->setVisible(empty);
    m_list->refresh();
}

void PaletteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath card = shape(size());
    painter.fillPath(card, palette().color(QPalette::Window));
    // The border is drawn inside the edge, as the half of a centred stroke outside the widget
    // would be clipped.
    Brand::strokeInside(painter, QRectF(rect()), radius, Brand::ink(palette()), 2);
}
