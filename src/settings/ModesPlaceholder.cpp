/*
 * Builds the centred column shown in place of the mode editor: a tile, a title, an explanation,
 * two buttons and the keys that save the layout. The constructor makes every widget once, leaving
 * the title and keys blank; refresh() fills them in and decides whether the buttons show. Clicks
 * go straight to the functions in Actions.
 */
#include "settings/ModesPlaceholder.h"

#include "core/Localized.h"
#include "ui/Brand.h"
#include "ui/IconTile.h"
#include "ui/KeyCaps.h"
#include "ui/NBButton.h"
#include "ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int tileSize = 56;
constexpr int shadow = 3;
constexpr int buttonWidth = 240;

// The page's tile on a hard black shadow, 3 to the right and 3 down.
class ShadowedTile : public QWidget {
public:
    // The widget measures 59 × 59, the tile's 56 and the shadow's 3. No layout places the tile, so
    // it stays in the top left corner and leaves the strip at the right and bottom to the shadow.
    ShadowedTile()
    {
        setFixedSize(tileSize + shadow, tileSize + shadow);
        new IconTile(QStringLiteral("rectangle.3.group.fill"), Brand::lilac(), tileSize, this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A parent paints before its children, so the tile covers all of this square but the part
        // that sticks out. It runs from 3 to 59 both ways and ends exactly at the widget's edge.
        Brand::fillRounded(painter, QRectF(shadow, shadow, tileSize, tileSize), 16, QColor::fromRgbF(0, 0, 0, 0.85f));
    }
};

} // namespace

ModesPlaceholder::ModesPlaceholder(Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    // This stretch and the equal one at the end share the spare height, which keeps the content in
    // the middle when the buttons come and go.
    column->addStretch(1);
    column->addWidget(new ShadowedTile, 0, Qt::AlignHCenter);

    m_title = Widgets::plainLabel(QString(), Brand::font(15, QFont::Bold));
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);

    QLabel* explanation = Widgets::plainLabel(
        localized(QStringLiteral("A mode remembers which apps you use for a task and where their windows go.")),
        Brand::callout(), {.secondary = true, .wraps = true});
    explanation->setAlignment(Qt::AlignHCenter);
    // At most 300 wide: a wrapping label gets its height for the width it is given.
    explanation->setFixedWidth(300);
    column->addWidget(explanation, 0, Qt::AlignHCenter);

    m_templates = new NBButton(localized(QStringLiteral("Ready-made modes…")), NBButtonStyle{Brand::yellow(), Brand::yellowInk()});
    m_templates->setFixedWidth(buttonWidth);
    m_save = new NBButton(localized(QStringLiteral("Save current layout")), NBButtonStyle{QColor(), QColor()});
    m_save->setFixedWidth(buttonWidth);
    column->addSpacing(4);
    column->addWidget(m_templates, 0, Qt::AlignHCenter);
    column->addWidget(m_save, 0, Qt::AlignHCenter);
    connect(m_templates, &QPushButton::clicked, this, [this] {
        // Either action may be left empty; its button then does nothing.
        if (m_actions.showTemplates)
            m_actions.showTemplates();
    });
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_actions.saveNewMode)
            m_actions.saveNewMode();
    });

    auto* press = new QWidget;
    auto* line = new QHBoxLayout(press);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(Widgets::plainLabel(localized(QStringLiteral("Or press")), Brand::caption(), {.secondary = true}), 0,
                    Qt::AlignVCenter);
    m_keys = new KeyCaps(QString());
    line->addWidget(m_keys, 0, Qt::AlignVCenter);
    column->addWidget(press, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void ModesPlaceholder::refresh(bool empty, const QString& saveKeys)
{
    m_title->setText(empty ? localized(QStringLiteral("No modes yet")) : localized(QStringLiteral("Select a mode")));
    // The layout gives hidden widgets no room, so with modes present the line with the keys moves
    // up beneath the explanation.
    m_templates->setVisible(empty);
    m_save->setVisible(empty);
    m_keys->setKeys(saveKeys);
}
