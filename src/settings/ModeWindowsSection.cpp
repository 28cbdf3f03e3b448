/*
 * Lists a mode's windows as numbered rows and turns a click on a row's up button into an edit of
 * the mode. refresh() first fits the number of rows to the number of windows, then fills each row
 * from the window at its position. A click changes no row itself: it passes the change function an
 * edit that swaps two entries, and the new order shows with the next refresh().
 */
#include "settings/ModeWindowsSection.h"

#include "core/Localized.h"
#include "settings/FormGroup.h"
#include "ui/Brand.h"
#include "ui/OneLine.h"
#include "ui/SymbolIcons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int badgeSize = 20;
constexpr int upIconSize = 12;

} // namespace

// The window's number, 11 bold monospaced, on a 20 × 20 rounded square: yellow for the window
// that fills a template's first slot, lavender otherwise.
class ModeWindowRow::Badge final : public QWidget {
public:
    // The number is set once and stays, because a row keeps its position for life and only the
    // window it shows changes.
    explicit Badge(int number)
        : m_number(QString::number(number))
    {
        setFixedSize(badgeSize, badgeSize);
        setAccessibleName(m_number);
    }

    const QString& number() const { return m_number; }

    void setLeads(bool leads)
    {
        if (leads == m_leads)
            return;
        m_leads = leads;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette colours = palette();
        const QRectF face(rect());
        Brand::fillRounded(painter, face, 5, m_leads ? Brand::yellow() : Brand::lavender(colours));
        painter.setFont(Brand::font(11, QFont::Bold, Brand::Design::monospaced));
        painter.setPen(m_leads ? Brand::yellowInk() : Brand::onLavender(colours));
        painter.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, m_number);
    }

private:
    QString m_number;
    bool m_leads = false;
};

// `position` counts from 0 and the badge from 1, so position 0 shows "1". `moveUp` must hold a
// function, since the click calls it without a test.
ModeWindowRow::ModeWindowRow(int position, std::function<void()> moveUp, QWidget* parent)
    : QWidget(parent)
    , m_badge(new Badge(position + 1))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(FormGroup::rowPadding, 7, FormGroup::rowPadding, 7);
    row->setSpacing(10);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QFont bold = Brand::body();
    bold.setBold(true);
    m_app = new OneLine(std::nullopt, QString(), bold, QPalette::WindowText);
    m_title = new OneLine(std::nullopt, QString(), Brand::caption(), QPalette::PlaceholderText);
    texts->addWidget(m_app);
    texts->addWidget(m_title);
    row->addLayout(texts, 1);

    m_up = new QToolButton;
    m_up->setAutoRaise(true);
    m_up->setToolTip(localized(QStringLiteral("Move up")));
    m_up->setAccessibleName(localized(QStringLiteral("Move up")));
    m_up->setIconSize(QSize(upIconSize, upIconSize));
    row->addWidget(m_up, 0, Qt::AlignVCenter);
    connect(m_up, &QToolButton::clicked, this, [moveUp = std::move(moveUp)] { moveUp(); });
    updateIcons();
}

void ModeWindowRow::setWindow(const WindowSnapshot& window, bool leads, bool movable)
{
    m_leads = leads;
    m_badge->setLeads(leads);
    m_app->setText(std::nullopt, window.appName);
    m_title->setText(std::nullopt, window.title.isEmpty() ? localized(QStringLiteral("(untitled)")) : window.title);
    m_up->setVisible(movable);
}

// The picture is drawn in the palette's ink at the current pixel ratio and does not follow either
// afterwards, so it has to be made anew when the palette changes.
void ModeWindowRow::updateIcons()
{
    m_up->setIcon(QIcon(SymbolIcons::picture(QStringLiteral("arrow.up"), upIconSize, Brand::ink(palette()),
                                             devicePixelRatioF())));
}

QString ModeWindowRow::number() const
{
    return m_badge->number();
}

QString ModeWindowRow::appName() const
{
    return m_app->text();
}

QString ModeWindowRow::titleText() const
{
    return m_title->text();
}

QAbstractButton* ModeWindowRow::moveUpButton() const
{
    // Asks whether setWindow() hid the button, not whether it is on screen, so a row in a window
    // not yet shown still returns it.
    return m_up->isHidden() ? nullptr : m_up;
}

ModeWindowsSection::ModeWindowsSection(SectionChange change, QWidget* parent)
    : QWidget(parent)
    , m_change(std::move(change))
    , m_group(new FormGroup)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);
}

QList<WindowSnapshot> ModeWindowsSection::movedUp(QList<WindowSnapshot> windows, qsizetype position)
{
    // `windows` is the function's own copy. Position 2 of A, B, C gives A, C, B; positions 0 and 3
    // leave the order as it was.
    if (position >= 1 && position < windows.size())
        windows.swapItemsAt(position, position - 1);
    return windows;
}

void ModeWindowsSection::refresh(const Mode& mode)
{
    while (m_rows.size() < mode.windows.size()) {
        const qsizetype position = m_rows.size();
        // The row's function holds its position, not a window, and works on the list of the mode
        // it is handed at the time of the click. Should that list have become shorter, movedUp()
        // leaves it unchanged.
        auto* row = new ModeWindowRow(int(position), [this, position] {
            m_change([position](Mode& edited) { edited.windows = movedUp(edited.windows, position); });
        });
        m_group->addRow(row);
        m_rows.append(row);
    }
    // Rows go from the end, so the numbers left run from 1 without a gap: five rows for three
    // windows lose 5, then 4.
    while (m_rows.size() > mode.windows.size()) {
        // Out of the group at once, destroyed in a later turn.
        ModeWindowRow* row = m_rows.takeLast();
        row->hide();
        row->deleteLater();
    }
    // Of three windows with a template, the first leads and the other two can move up; without a
    // template the order fills no slots, so no row does either.
    const bool ordered = mode.layoutTemplate.has_value();
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setWindow(mode.windows.at(i), ordered && i == 0, ordered && i > 0);
    // Hidden when empty, so that no bare card remains.
    m_group->setVisible(!m_rows.isEmpty());
}

void ModeWindowsSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the arrows need renewing here: the badge reads the palette each time it paints.
    if (event->type() == QEvent::PaletteChange) {
        for (ModeWindowRow* row : std::as_const(m_rows))
            row->updateIcons();
    }
}
