/*
 * Builds the About page and keeps its version, check button and status in step with the update
 * service. The constructor stacks the blocks, then connects Updates::changed to refresh(), which
 * rereads the service's state instead of keeping a copy. A click on the check button goes to the
 * service, and the result comes back through that same signal. Links are painted by
 * AboutLinkButton and get a button only when their address passes linkAddress().
 */
#include "settings/AboutTab.h"

#include "core/Localized.h"
#include "services/Updates.h"
#include "ui/Brand.h"
#include "ui/NBButton.h"
#include "ui/NBCard.h"
#include "ui/SymbolImage.h"
#include "ui/Widgets.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

constexpr int pageMargin = 20;
constexpr int blockSpacing = 22;
constexpr int iconSize = 84;
constexpr int footerSpace = 16;
// Lines of status text whose height updateBlock() reserves.
constexpr int statusLines = 2;

constexpr qreal linkSymbolSize = 12;
constexpr qreal linkSymbolGap = 5;
constexpr qreal linkPaddingX = 12;
constexpr qreal linkPaddingY = 7;

// Measuring and painting both take the card from here, so the size hint fits what is drawn.
NBCard linkCard(const QPalette& palette)
{
    return NBCard{Brand::card(palette), 8, 2, 1.5};
}

QFont linkFont()
{
    return Brand::font(12, QFont::DemiBold);
}

// The version on a lavender capsule.
class VersionCapsule final : public QLabel {
public:
    VersionCapsule()
    {
        // Keeps the text from being read as markup, which QLabel would otherwise detect by itself.
        setTextFormat(Qt::PlainText);
        setFont(Brand::font(11, QFont::DemiBold, Brand::Design::monospaced));
        // QLabel counts these margins in its size hint, which leaves room for the capsule's round
        // ends.
        setContentsMargins(8, 3, 8, 3);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before QLabel opens its own: two painters may not
            // be active on one widget at once.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF face(rect());
            painter.setPen(Qt::NoPen);
            painter.setBrush(Brand::lavender(palette()));
            // Half the height as radius makes the ends half circles: a label 20 high gets a radius
            // of 10.
            painter.drawRoundedRect(face, face.height() / 2, face.height() / 2);
        }
        QLabel::paintEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            recolour();
    }

public:
    // Setting the palette raises PaletteChange, which leads back here through changeEvent(). Qt
    // ends the round when the new palette equals the present one, so the ink must come out the
    // same on a second pass.
    void recolour()
    {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, Brand::onLavender(colours));
        setPalette(colours);
    }
};

} // namespace

AboutLinkButton::AboutLinkButton(const QString& title, const QString& symbol, QWidget* parent)
    : QPushButton(title, parent)
    , m_symbol(symbol)
{
    setFont(linkFont());
    setFlat(true);
    // In a dialog, Return would otherwise press this button when it has the focus.
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AboutLinkButton::sizeHint() const
{
    // The measure mirrors paintEvent(): symbol, gap, text and padding on both sides. A text 30.4
    // wide gives 12 + 5 + 30.4 + 24 = 71.4, rounded up to 72 so the last letter is not cut; the
    // card then turns this into the outer size.
    const QFontMetricsF metrics(font());
    const qreal width = linkSymbolSize + linkSymbolGap + metrics.horizontalAdvance(text()) + 2 * linkPaddingX;
    const qreal height = qMax<qreal>(metrics.height(), linkSymbolSize) + 2 * linkPaddingY;
    return linkCard(palette()).outerSize(QSize(int(std::ceil(width)), int(std::ceil(height))));
}

void AboutLinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const NBCard card = linkCard(palette());
    // The face gives up this strip at the right and bottom for the shadow. As it is rounded up,
    // the pressed face, moved by the shadow's width, still ends within the widget.
    const qreal room = std::ceil(card.shadow);
    // Pressed, the face sits on its shadow.
    const QRectF face = QRectF(rect()).adjusted(0, 0, -room, -room).translated(isDown() ? card.shadow : 0, isDown() ? card.shadow : 0);
    if (isDown())
        Brand::fillRounded(painter, face, card.radius, card.fill);
    else
        card.paintBehind(painter, face, palette());

    const QColor ink = palette().color(QPalette::WindowText);
    // The text starts 17 further in than the symbol (12 + 5). A change to these offsets must be
    // made in sizeHint() too.
    const QRectF inside = face.adjusted(linkPaddingX, linkPaddingY, -linkPaddingX, -linkPaddingY);
    SymbolImage::paint(painter, QRectF(inside.left(), inside.top(), linkSymbolSize, inside.height()), m_symbol,
                       linkSymbolSize, ink);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(inside.adjusted(linkSymbolSize + linkSymbolGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    card.paintFront(painter, face, palette());
    // Drawn last, so the card does not cover the ring. The ring lies 1 outside the face and its
    // radius grows by the same 1, which keeps the corners parallel.
    if (hasFocus()) {
        painter.setPen(QPen(Brand::withOpacity(Brand::purple(), 0.8), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Brand::roundedRect(face.adjusted(-1, -1, 1, 1), card.radius + 1));
    }
}

std::optional<QUrl> AboutTab::linkAddress(const QString& address)
{
    if (!address.startsWith(QLatin1String("https://")))
        return std::nullopt;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

AboutTab::AboutTab(Sources sources, QWidget* parent)
    : QWidget(parent)
    , m_sources(std::move(sources))
{
    // The blocks are made without a parent; adding them to this layout gives them to the page,
    // which then deletes them.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(pageMargin, pageMargin, pageMargin, 0);
    column->setSpacing(0);
    // This stretch and its twin below the report button share the spare height equally, which
    // centres the blocks and holds the footer at the bottom.
    column->addStretch(1);
    column->addWidget(identity(), 0, Qt::AlignHCenter);
    column->addSpacing(blockSpacing);
    column->addWidget(updateBlock(), 0, Qt::AlignHCenter);
    column->addSpacing(blockSpacing);
    column->addWidget(linkRow(), 0, Qt::AlignHCenter);
    column->addSpacing(blockSpacing);
    m_report = new AboutLinkButton(localized(QStringLiteral("Report a problem…")), QStringLiteral("ladybug.fill"));
    column->addWidget(m_report, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_footer = Widgets::plainLabel(localized(QStringLiteral("Made in Indonesia · Your modes stay on this computer.")),
                                   Brand::caption(), {.secondary = true, .wraps = true});
    m_footer->setAlignment(Qt::AlignCenter);
    column->addWidget(m_footer);
    column->addSpacing(footerSpace);

    connect(m_report, &QPushButton::clicked, this, [this] {
        if (m_sources.reportProblem)
            m_sources.reportProblem();
    });
    // refresh() uses labels and a button made by identity() and updateBlock(), so it is connected
    // and first called after both have run.
    connect(&m_sources.updates, &Updates::changed, this, &AboutTab::refresh);
    refresh();
}

QWidget* AboutTab::identity()
{
    auto* block = new QWidget;
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    QWidget* icon = Widgets::applicationIcon(iconSize);
    auto* shadow = new QGraphicsDropShadowEffect(icon);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.25f));
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 4);
    // The icon takes ownership of the effect.
    icon->setGraphicsEffect(shadow);
    stack->addWidget(icon, 0, Qt::AlignHCenter);

    // The product name, never translated.
    stack->addWidget(Widgets::plainLabel(QStringLiteral("Quorvant"), Brand::font(28, QFont::ExtraBold)), 0,
                     Qt::AlignHCenter);
    stack->addWidget(Widgets::plainLabel(localized(QStringLiteral("One click, one work mode.")), Brand::body(),
                                         {.secondary = true}),
                     0, Qt::AlignHCenter);
    auto* capsule = new VersionCapsule;
    // The constructor does not set the ink, and no palette change need come before the first
    // painting, so it is set here. The text follows from refresh().
    capsule->recolour();
    m_version = capsule;
    stack->addWidget(m_version, 0, Qt::AlignHCenter);
    return block;
}

QWidget* AboutTab::updateBlock()
{
    auto* block = new QWidget;
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    m_check = new NBButton(QString(), NBButtonStyle{Brand::yellow(), Brand::yellowInk()});
    m_check->setAutoDefault(false);
    // A fixed width keeps the button from changing size when refresh() swaps its two captions.
    m_check->setFixedWidth(checkButtonWidth);
    stack->addWidget(m_check, 0, Qt::AlignHCenter);
    // The status is a finished message of the update service, shown as it is. Its room is kept
    // while there is none (two lines hold each of the service's messages), so that the page,
    // which centres its blocks, does not move when a check ends.
    m_status = Widgets::plainLabel(QString(), Brand::caption(), {.secondary = true, .wraps = true});
    // Aligned to the top, a message of one line stays close under the button and leaves the spare
    // line below it.
    m_status->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_status->setFixedWidth(statusWidth);
    // Measured with the label's own font: a line spacing of 15 reserves 30.
    m_status->setMinimumHeight(statusLines * QFontMetrics(m_status->font()).lineSpacing());
    stack->addWidget(m_status, 0, Qt::AlignHCenter);

    connect(m_check, &QPushButton::clicked, this, [this] {
        // checkNow() does not test for a running check itself, so the test is made here.
        if (!m_sources.updates.checking())
            m_sources.updates.checkNow();
    });
    return block;
}

QWidget* AboutTab::linkRow()
{
    auto* row = new QWidget;
    auto* links = new QHBoxLayout(row);
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(10);
    // An address that is refused adds no button, so the row closes up without a gap.
    const auto add = [this, links](const QString& title, const QString& symbol, const QString& address) {
        const std::optional<QUrl> url = linkAddress(address);
        if (!url)
            return;
        auto* link = new AboutLinkButton(title, symbol);
        // The address is copied into the handler, because `url` is gone by the time of a click.
        connect(link, &QPushButton::clicked, this, [this, target = *url] {
            if (m_sources.openLink)
                m_sources.openLink(target);
        });
        links->addWidget(link);
        m_links.append(link);
    };
    add(localized(QStringLiteral("Help")), QStringLiteral("questionmark.circle.fill"), m_sources.helpAddress);
    // The service's name, never translated.
    add(QStringLiteral("TikTok"), QStringLiteral("play.rectangle.fill"), makerPage());
    return row;
}

QLabel* AboutTab::statusLabel() const
{
    // Null while there is no status, although the empty label stays in the layout to hold its
    // room.
    return m_sources.updates.status() ? m_status : nullptr;
}

// Runs on each changed(), including those an installation sends, so it must be harmless to repeat.
void AboutTab::refresh()
{
    const Updates& updates = m_sources.updates;
    m_version->setText(localized(QStringLiteral("Version %@"), updates.currentVersion()));
    m_check->setText(updates.checking() ? localized(QStringLiteral("Checking…"))
                                        : localized(QStringLiteral("Check for updates")));
    setCheckEnabled(!updates.checking());
    m_status->setText(updates.status().value_or(QString()));
}

void AboutTab::setCheckEnabled(bool enabled)
{
    // Lets the focus steps below run only when the state really changes, however often refresh()
    // is called.
    if (enabled == m_check->isEnabled())
        return;
    // A disabled button hands the keyboard focus on to the next one (a link); the page holds it
    // during the check instead and gives it back to the button afterwards.
    if (!enabled && window()->focusWidget() == m_check) {
        setFocus(Qt::OtherFocusReason);
        m_checkHadFocus = true;
    }
    m_check->setEnabled(enabled);
    // The button is enabled first, since a disabled one cannot take the focus. The flag is cleared
    // even if the last test fails: a user who moved on to a link during the check keeps the focus
    // there, and a later check does not pull it back.
    if (enabled && std::exchange(m_checkHadFocus, false) && window()->focusWidget() == this)
        m_check->setFocus(Qt::OtherFocusReason);
}
