#include "ui/RecipeCard.h"

#include "core/Localized.h"
#include "ui/Brand.h"
#include "ui/NBButton.h"
#include "ui/NBCard.h"
#include "ui/RecipeThumbnail.h"
#include "ui/SymbolImage.h"
#include "ui/Widgets.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

RecipeCard::RecipeCard(ModeRecipe recipe, InstalledAppCache& installed, AppIconStack::IconSource icons,
                       std::function<void()> add, std::function<void()> use, QWidget* parent)
    : QWidget(parent)
    , m_recipe(std::move(recipe))
    , m_installed(installed)
    , m_iconSource(std::move(icons))
{
    setFixedHeight(height + shadowRoom);
    setMinimumWidth(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(padding, padding, padding + shadowRoom, padding + shadowRoom);
    m_column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new SymbolImage(m_recipe.symbol, 26, std::nullopt, this), 0, Qt::AlignVCenter);
    top->addStretch(1);
    m_thumbnailBox = new QWidget(this);
    m_thumbnailBox->setFixedSize(58, 36);
    auto* thumbnailLayout = new QVBoxLayout(m_thumbnailBox);
    thumbnailLayout->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_thumbnailBox, 0, Qt::AlignVCenter);
    m_column->addLayout(top);

    m_column->addWidget(Widgets::plainLabel(m_recipe.name, Brand::headline(), {}, this));
    QLabel* detail = Widgets::plainLabel(m_recipe.detail, Brand::caption(), {.secondary = true, .wraps = true}, this);
    detail->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_column->addWidget(detail);
    m_column->addStretch(1);

    m_appsBox = new QWidget(this);
    auto* appsLayout = new QVBoxLayout(m_appsBox);
    appsLayout->setContentsMargins(0, 0, 0, 0);
    appsLayout->setSpacing(4);
    m_column->addWidget(m_appsBox);

    // Both buttons live for the card's life and only one shows: the one clicked may be the
    // one that swaps them.
    m_add = new NBButton(Widgets::literalButtonText(localized(QStringLiteral("Add"))), NBButtonStyle{Brand::yellow(), Brand::yellowInk()},
                         this);
    m_use = new NBButton(Widgets::literalButtonText(localized(QStringLiteral("Use it now"))),
                         NBButtonStyle{Brand::mint(), Brand::yellowInk()}, this);
    m_use->setToolTip(localized(QStringLiteral("Saved. Arranges your windows now.")));
    for (NBButton* button : {m_add, m_use}) {
        button->setAutoDefault(false); // Return belongs to the gallery's "Done"
        m_column->addWidget(button);
    }
    connect(m_add, &QPushButton::clicked, this, [add = std::move(add)] {
        if (add)
            add();
    });
    connect(m_use, &QPushButton::clicked, this, [use = std::move(use)] {
        if (use)
            use();
    });

    setAdded(false);
    refresh();
}

void RecipeCard::setAdded(bool added)
{
    m_added = added;
    m_add->setVisible(!added);
    m_use->setVisible(added);
}

void RecipeCard::refresh()
{
    const QList<AppRef> apps = m_recipe.apps(m_installed);
    m_available = m_recipe.isAvailable(m_installed);

    delete m_thumbnail;
    m_thumbnail = new RecipeThumbnail(m_recipe.layout, std::max<int>(1, int(apps.size())), m_thumbnailBox);
    m_thumbnailBox->layout()->addWidget(m_thumbnail);

    // Only labels and the icon row live here, never a button, so rebuilding is safe at any time.
    QLayout* appsLayout = m_appsBox->layout();
    while (QLayoutItem* item = appsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_iconStack = nullptr;
    m_names = nullptr;
    m_missing = nullptr;
    m_namesText.clear();
    if (m_available) {
        m_iconStack = new AppIconStack(apps, m_iconSource, m_appsBox);
        appsLayout->addWidget(m_iconStack);
        QStringList names;
        for (const AppRef& app : apps)
            names.append(app.name);
        m_namesText = names.join(QStringLiteral(" · "));
        m_names = Widgets::plainLabel(m_namesText, Brand::caption(), {.secondary = true}, m_appsBox);
        m_names->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_names->installEventFilter(this);
        appsLayout->addWidget(m_names);
    } else {
        m_missing = Widgets::plainLabel(localized(QStringLiteral("Needs an app this computer doesn't have yet.")),
                                        Brand::caption(), {.secondary = true, .wraps = true}, m_appsBox);
        appsLayout->addWidget(m_missing);
    }

    m_add->setEnabled(m_available);
    // Every part but the box of the applications, which holds the note alone while the card
    // is dimmed; the face follows in paintEvent().
    for (QWidget* part : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (part == m_appsBox || m_available) {
            part->setGraphicsEffect(nullptr);
            continue;
        }
        auto* dim = new QGraphicsOpacityEffect(part);
        dim->setOpacity(unavailableOpacity);
        part->setGraphicsEffect(dim);
    }
    update();
}

void RecipeCard::elideNames()
{
    if (!m_names)
        return;
    const qreal width = std::max(1, m_names->width());
    m_names->setText(Widgets::elided(m_namesText, QFontMetricsF(m_names->font()), width));
}

bool RecipeCard::eventFilter(QObject* watched, QEvent* event)
{
    // The names line is cut to the width the label gets, whenever it gets a new one.
    if (watched == m_names && event->type() == QEvent::Resize)
        elideNames();
    return QWidget::eventFilter(watched, event);
}

void RecipeCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_available) {
        paintCard(painter);
        return;
    }
    // Drawn whole first and then dimmed as one, so that the shadow does not show through the
    // face.
    const qreal ratio = devicePixelRatioF();
    QPixmap layer(size() * ratio);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        paintCard(layerPainter);
    }
    painter.setOpacity(unavailableOpacity);
    painter.drawPixmap(0, 0, layer);
}

void RecipeCard::paintCard(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const NBCard card{Brand::card(palette()), radius, shadow, lineWidth};
    const QRectF face(rect().adjusted(0, 0, -shadowRoom, -shadowRoom));
    card.paintBehind(painter, face, palette());
    // The content keeps the padding clear of the border, so the border can go down first.
    card.paintFront(painter, face, palette());
}
