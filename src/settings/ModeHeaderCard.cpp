/*
 * Lays out the card once and then changes only its contents: refresh() computes the miniature,
 * title, count and chip from the mode it is given and the current readings. The title takes a
 * second path, because its cut depends on the label's width: the full text stays in m_titleText,
 * and elideTitle() cuts it afresh when the text or the card's size changes. The card never looks
 * at the store; Apply just calls the function it was given.
 */
#include "settings/ModeHeaderCard.h"

#include "core/Localized.h"
#include "modes/Layout.h"
#include "ui/Brand.h"
#include "ui/Capsule.h"
#include "ui/LayoutThumbnail.h"
#include "ui/ModeButton.h"
#include "ui/NBButton.h"
#include "ui/NBCard.h"
#include "ui/NBCardFrame.h"
#include "ui/ScreenSpace.h"
#include "ui/Widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int thumbnailPadding = 6;
constexpr int applyWidth = 100;

QFont titleFont()
{
    return Brand::font(15, QFont::Bold);
}

} // namespace

ModeHeaderCard::ModeHeaderCard(Readings readings, std::function<void()> apply, QWidget* parent)
    : QWidget(parent)
    , m_readings(std::move(readings))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(16);

    auto* framed = new QWidget;
    auto* padding = new QVBoxLayout(framed);
    padding->setContentsMargins(thumbnailPadding, thumbnailPadding, thumbnailPadding, thumbnailPadding);
    // The miniature's callback holds its own copy of the function, so it does not reach back into
    // this card. Without a screens function it works with an empty list.
    const std::function<ScreenList()> screens = m_readings.screens;
    m_thumbnail = new LayoutThumbnail({}, true, nullptr, [screens] {
        return ScreenSpace::bounds(screens ? screens() : ScreenList{});
    });
    m_thumbnail->setFixedSize(thumbnailWidth, thumbnailHeight);
    padding->addWidget(m_thumbnail);
    // The cast is not checked at run time, so wrap() has to return an NBCardFrame. The pointer is
    // kept for changeEvent(), which recolours the fill.
    m_card = static_cast<NBCardFrame*>(NBCard{Brand::card(palette()), 8, 3, 1.5}.wrap(framed));
    row->addWidget(m_card, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    m_title = Widgets::plainLabel(QString(), titleFont());
    // With the width ignored, a long name cannot widen the column. The layout sets the label's
    // width, and elideTitle() fits the text to it.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_title);
    m_count = Widgets::plainLabel(QString(), Brand::callout(), {.secondary = true, .wraps = true});
    column->addWidget(m_count);
    m_chip = new Capsule(Brand::font(11, QFont::DemiBold, Brand::Design::monospaced), QMargins(6, 2, 6, 2),
                         Capsule::Ink::onLavender);
    column->addWidget(m_chip, 0, Qt::AlignLeft);
    column->addSpacing(2);
    m_apply = new NBButton(localized(QStringLiteral("Apply")), NBButtonStyle{Brand::yellow(), Brand::yellowInk()});
    m_apply->setFixedWidth(applyWidth);
    m_apply->setAutoDefault(false);
    column->addWidget(m_apply, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
    row->setAlignment(column, Qt::AlignVCenter);

    connect(m_apply, &QPushButton::clicked, this, [apply = std::move(apply)] {
        if (apply)
            apply();
    });
}

QString ModeHeaderCard::countText(const Mode& mode)
{
    // Two counts, each in its own plural form ("1 window", "from 2 apps"). Each keeps its words
    // together, so the narrow column breaks the line only between the two and never leaves one
    // word alone.
    const auto unbroken = [](QString text) { return text.replace(QLatin1Char(' '), QChar(0x00A0)); };
    return unbroken(localizedCount(QStringLiteral("%n windows"), mode.windows.size())) + QLatin1Char(' ')
         + unbroken(localizedCount(QStringLiteral("from %n apps"), mode.appCount()));
}

QString ModeHeaderCard::titleText(const Mode& mode)
{
    return ModeButton::titleText(mode);
}

void ModeHeaderCard::refresh(const Mode& mode)
{
    const ScreenList screens = m_readings.screens ? m_readings.screens() : ScreenList{};
    const double gap = m_readings.gap ? m_readings.gap() : Layout::defaultGap;
    m_thumbnail->setWindows(Layout::previewWindows(mode, screens, gap));
    const QString title = titleText(mode);
    // The miniature above is set at each refresh, while an unchanged title skips the cutting; a
    // change of width is left to resizeEvent().
    if (title != m_titleText) {
        m_titleText = title;
        elideTitle();
    }
    m_count->setText(countText(mode));
    m_chip->setText(mode.layoutTemplate ? LayoutTemplates::title(*mode.layoutTemplate)
                                        : localized(QStringLiteral("As arranged")));
}

void ModeHeaderCard::elideTitle()
{
    // Cuts from the whole title and not from the label's text, so that words cut at a narrow width
    // come back when the card grows.
    m_title->setText(Widgets::elidedLines(m_titleText, m_title->font(), m_title->width(), 2));
}

void ModeHeaderCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideTitle();
}

void ModeHeaderCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The fill was computed from the old palette and is a plain colour, so it does not follow the
    // new one by itself.
    if (event->type() == QEvent::PaletteChange)
        m_card->setFill(Brand::card(palette()));
}
