#include "ui/TemplateGalleryView.h"

#include "core/Localized.h"
#include "modes/InstalledAppCache.h"
#include "modes/ModeStore.h"
#include "ui/AppIcons.h"
#include "ui/Brand.h"
#include "ui/PageHeader.h"
#include "ui/RecipeCard.h"
#include "ui/TemplateGalleryModel.h"
#include "ui/Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

TemplateGalleryView::TemplateGalleryView(ModeStore& store, AddAction onAdd, UseAction onUse, CloseAction onClose,
                                         Columns columns, AppSources apps, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_add(std::move(onAdd))
    , m_use(std::move(onUse))
    , m_close(std::move(onClose))
{
    InstalledAppCache& installed = *apps.installed;
    AppIcons& icons = *apps.icons;
    m_model = std::make_unique<TemplateGalleryModel>(installed);

    setSizeGripEnabled(false);
    setFixedSize(width, height);
    // The cards scroll to the window's bottom edge, with the window's padding below the last
    // row: two rows of cards fill the room under the header all but exactly, and the third
    // row's tops, cut by the edge, show that more follow. "Done" sits on the title's line.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, 0);
    column->setSpacing(0);

    auto* header = new PageHeader(
        localized(QStringLiteral("Ready-made modes")),
        localized(QStringLiteral("Pick one: Quorvant uses the apps you already have and arranges them for you.")),
        QStringLiteral("sparkles"), Brand::yellow(), this);
    header->layout()->setContentsMargins(0, 0, 0, 16);
    m_done = new QPushButton(localized(QStringLiteral("Done")), header);
    m_done->setAutoDefault(false);
    m_done->setDefault(true);
    header->addToTitleLine(m_done);
    column->addWidget(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* gridBox = new QWidget;
    gridBox->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* grid = new QGridLayout(gridBox);
    // Room for the last column's and row's shadows, and the window's padding below the end.
    grid->setContentsMargins(0, 0, 6, 6 + padding);
    // A card's widget holds its shadow below and to its right: the faces stand the given
    // distance apart.
    grid->setHorizontalSpacing(columns.spacing - RecipeCard::shadowRoom);
    grid->setVerticalSpacing(rowSpacing - RecipeCard::shadowRoom);
    grid->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    const int count = std::max(columns.count, 1);
    for (int c = 0; c < count; ++c) {
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, columns.minimumWidth);
    }
    const QList<ModeRecipe>& recipes = m_model->recipes();
    for (qsizetype i = 0; i < recipes.size(); ++i) {
        const ModeRecipe& recipe = recipes.at(i);
        const QString id = recipe.id;
        auto* card = new RecipeCard(
            recipe, installed, [&icons](const QString& bundleID) { return icons.icon(bundleID); },
            [this, recipe] { addRecipe(recipe); }, [this, id] { useRecipe(id); }, gridBox);
        grid->addWidget(card, int(i / count), int(i % count));
        m_cards.append(card);
        m_byID.insert(id, card);
    }
    m_scroll->setWidget(gridBox);
    column->addWidget(m_scroll, 1);
    // The track ends where the window's padding begins, although the cards run on under it.
    Widgets::tintScrollBar(m_scroll, padding);

    connect(m_done, &QPushButton::clicked, this, &TemplateGalleryView::closeGallery);
    connect(m_model.get(), &TemplateGalleryModel::addedChanged, this, [this](const QString& recipeID) {
        if (RecipeCard* changed = card(recipeID))
            changed->setAdded(m_model->isAdded(recipeID));
    });
    connect(&m_store, &ModeStore::modesChanged, this, &TemplateGalleryView::refreshCards);
}

TemplateGalleryView::~TemplateGalleryView() = default;

QList<RecipeCard*> TemplateGalleryView::cards() const
{
    return m_cards;
}

RecipeCard* TemplateGalleryView::card(const QString& recipeID) const
{
    return m_byID.value(recipeID);
}

void TemplateGalleryView::addRecipe(const ModeRecipe& recipe)
{
    m_model->add(recipe, m_store, m_add);
}

void TemplateGalleryView::useRecipe(const QString& recipeID)
{
    const std::optional<Mode> mode = m_model->modeToUse(recipeID, m_store);
    if (!mode)
        return;
    // Closing first: the switch then arranges windows without the gallery in front of them.
    // The action is copied first, as closing may end the view.
    const UseAction use = m_use;
    closeGallery();
    if (use)
        use(*mode);
}

void TemplateGalleryView::closeGallery()
{
    if (m_close)
        m_close();
}

void TemplateGalleryView::refreshCards()
{
    for (RecipeCard* each : std::as_const(m_cards))
        each->refresh();
}

void TemplateGalleryView::accept()
{
    closeGallery();
}

void TemplateGalleryView::reject() {}
