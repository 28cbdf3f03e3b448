/*
 * Builds a fixed-width dialog that offers a newer release, then keeps its install controls in step
 * with the updater. The constructor lays out the parts from top to bottom and only then connects
 * the updater's change signal, applies colours and refreshes, because those steps touch widgets
 * the builders create. After that refresh() takes the state from the updater, which is read but
 * not changed here, and applyColours() runs again when the palette changes. Buttons and keys end
 * in run() with one of the caller's actions, so installing, skipping and closing are the caller's
 * work.
 */
#include "ui/UpdateView.h"

#include "core/Localized.h"
#include "services/Updates.h"
#include "ui/Brand.h"
#include "ui/NBButton.h"
#include "ui/NBCardFrame.h"
#include "ui/Widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int padding = 22;
constexpr int iconSize = 48;
constexpr int notesPadding = 12;
// The fill is left as an invalid colour here, because applyColours() sets the real one from the
// palette.
const NBCard notesCardLook{QColor(), 8, 3, 1.5};

QColor red(const QPalette& palette)
{
    return Brand::isDark(palette) ? QColor(0xff, 0x45, 0x3a) : QColor(0xd7, 0x00, 0x15);
}

// Changes one role in a copy of the widget's palette and leaves the other roles alone. Without a
// colour group, setColor() covers active, inactive and disabled alike, so the text keeps this
// colour in each state.
void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

UpdateView::UpdateView(const UpdateRelease& release, const Updates& updates, Actions actions, QWidget* parent)
    : QDialog(parent)
    , m_updates(updates)
    , m_actions(std::move(actions))
{
    setSizeGripEnabled(false);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(14);
    column->addWidget(header(release));
    // Without notes there is no card, and m_notesCard and m_notesText stay null.
    if (!release.notes.isEmpty())
        column->addWidget(notes(release.notes));
    column->addWidget(controls());
    column->addWidget(bottomRow());

    connect(&m_updates, &Updates::changed, this, &UpdateView::refresh);
    applyColours();
    refresh();
}

QWidget* UpdateView::header(const UpdateRelease& release)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(Widgets::applicationIcon(iconSize), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    // Both versions are shown as the texts they are, even when they look alike.
    m_title = Widgets::plainLabel(localized(QStringLiteral("Quorvant %@ is available"), release.version),
                                  Brand::font(17, QFont::Bold), {.wraps = true});
    m_running = Widgets::plainLabel(localized(QStringLiteral("You have version %@."), m_updates.currentVersion()),
                                    Brand::body(), {.secondary = true, .wraps = true});
    titles->addWidget(m_title);
    titles->addWidget(m_running);
    row->addLayout(titles, 1);
    row->setAlignment(titles, Qt::AlignVCenter);
    return header;
}

QWidget* UpdateView::notes(const QString& text)
{
    m_notesText = Widgets::plainLabel(text, Brand::body(), {.wraps = true});
    m_notesText->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_notesText->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_notesScroll = new QScrollArea;
    m_notesScroll->setFrameShape(QFrame::NoFrame);
    m_notesScroll->setWidgetResizable(true);
    m_notesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notesScroll->setWidget(m_notesText);
    m_notesScroll->viewport()->setAutoFillBackground(false);
    // This has to come after setWidget(), which switches the label's background filling on. With
    // viewport and label both unfilled, the card's colour shows behind the text.
    m_notesText->setAutoFillBackground(false);
    // As tall as the notes up to the limit; beyond it they scroll, the scroll bar always shown
    // so that the reader sees there is more.
    const int shadowRoom = int(std::ceil(notesCardLook.shadow));
    // No layout has run yet, so the text's width is worked out by hand: 420 less 2 × 22 and 2 × 12
    // leaves 352 pixels, from which the shadow's room is also taken. A change to the margins must
    // be followed here, or the height is measured for the wrong width.
    const int textWidth = width - 2 * padding - shadowRoom - 2 * notesPadding;
    // Notes of exactly 160 pixels still fit without scrolling; from 161 on the area stays at 160
    // and the bar appears.
    const bool scrolls = m_notesText->heightForWidth(textWidth) > notesMaximumHeight;
    m_notesScroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_notesScroll->setFixedHeight(scrolls ? notesMaximumHeight : m_notesText->heightForWidth(textWidth));

    auto* inside = new QWidget;
    auto* layout = new QVBoxLayout(inside);
    layout->setContentsMargins(notesPadding, notesPadding, notesPadding, notesPadding);
    layout->addWidget(m_notesScroll);
    m_notesCard = new NBCardFrame(notesCardLook, inside);
    return m_notesCard;
}

QWidget* UpdateView::controls()
{
    auto* controls = new QWidget;
    auto* stack = new QVBoxLayout(controls);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The ready and the failed group sit in the same column, and refresh() shows just one of them.
    // A hidden widget takes no room in the layout, so the shown one moves into its place.
    m_ready = new QWidget;
    auto* ready = new QVBoxLayout(m_ready);
    ready->setContentsMargins(0, 0, 0, 0);
    ready->setSpacing(10);
    m_explanation = Widgets::plainLabel(
        localized(QStringLiteral("Quorvant downloads the new version, replaces itself and restarts. Your modes and "
                                 "window control access stay as they are.")),
        Brand::caption(), {.secondary = true, .wraps = true});
    ready->addWidget(m_explanation);
    auto* installRow = new QHBoxLayout;
    installRow->setSpacing(10);
    // Created without a text: refresh() writes the one for the current state, first at the end of
    // the constructor.
    m_install = new NBButton(QString(), NBButtonStyle{Brand::yellow(), Brand::yellowInk()});
    // Return presses it wherever the focus is; no other button takes Return over.
    m_install->setAutoDefault(false);
    m_install->setDefault(true);
    installRow->addWidget(m_install, 1, Qt::AlignVCenter);
    m_busy = new QProgressBar;
    // An empty range makes the progress bar a busy indicator that shows no percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(48, 10);
    installRow->addWidget(m_busy, 0, Qt::AlignVCenter);
    ready->addLayout(installRow);
    stack->addWidget(m_ready);

    m_failed = new QWidget;
    auto* failed = new QVBoxLayout(m_failed);
    failed->setContentsMargins(0, 0, 0, 0);
    failed->setSpacing(10);
    m_error = Widgets::plainLabel(QString(), Brand::caption(), {.wraps = true});
    failed->addWidget(m_error);
    m_download = new NBButton(localized(QStringLiteral("Download from the website")),
                              NBButtonStyle{Brand::yellow(), Brand::yellowInk()});
    m_download->setAutoDefault(false);
    failed->addWidget(m_download);
    stack->addWidget(m_failed);

    connect(m_install, &QPushButton::clicked, this, [this] { run(m_actions.install); });
    connect(m_download, &QPushButton::clicked, this, [this] { run(m_actions.download); });
    return controls;
}

QWidget* UpdateView::bottomRow()
{
    auto* bottom = new QWidget;
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    m_skip = new QPushButton(localized(QStringLiteral("Skip this version")));
    m_skip->setFlat(true);
    m_skip->setAutoDefault(false);
    m_skip->setCursor(Qt::PointingHandCursor);
    m_skip->setFont(Brand::body());
    row->addWidget(m_skip, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_later = new QPushButton(localized(QStringLiteral("Later")));
    m_later->setAutoDefault(false);
    row->addWidget(m_later, 0, Qt::AlignVCenter);

    connect(m_skip, &QPushButton::clicked, this, [this] { run(m_actions.skip); });
    connect(m_later, &QPushButton::clicked, this, [this] { run(m_actions.later); });
    return bottom;
}

// Decides both which group refresh() shows and whether accept() may install. When both messages
// exist, the failed installation's wins.
std::optional<QString> UpdateView::problem() const
{
    if (m_updates.installError())
        return m_updates.installError();
    return m_updates.cannotReplace();
}

// Works everything out anew from the updater and remembers nothing between calls, so repeated or
// extra change signals do no harm. A problem outranks a running installation: the busy bar lies in
// the ready group and disappears with it.
void UpdateView::refresh()
{
    const std::optional<QString> shown = problem();
    const bool failed = shown.has_value();
    const bool installing = m_updates.installing();
    m_ready->setVisible(!failed);
    m_failed->setVisible(failed);
    m_error->setText(shown.value_or(QString()));
    m_install->setText(installing ? localized(QStringLiteral("Installing…"))
                                  : localized(QStringLiteral("Install and restart")));
    m_install->setEnabled(!installing);
    m_busy->setVisible(installing);
}

void UpdateView::applyColours()
{
    const QPalette colours = palette();
    // Null when the release has no notes; the notes label is then null as well.
    if (m_notesCard) {
        m_notesCard->setFill(Brand::opaqueLavender(colours));
        setTextColour(m_notesText, QPalette::WindowText, Brand::onLavender(colours));
    }
    setTextColour(m_error, QPalette::WindowText, red(colours));
    setTextColour(m_skip, QPalette::ButtonText, colours.color(QPalette::Link));
}

void UpdateView::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // applyColours() sets palettes on child widgets only, not on the dialog, so it does not bring
    // this event back to itself.
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

// Checks the updater itself instead of relying on the button's state, since this call does not go
// through the button. QDialog::accept() is not called, so the dialog neither hides nor sets a
// result.
void UpdateView::accept()
{
    if (!m_updates.installing() && !problem())
        run(m_actions.install);
}

// The base class is not called here either: the dialog stays until the "later" action closes it.
void UpdateView::reject()
{
    run(m_actions.later);
}

// Calling an empty std::function throws, so an action the caller left out simply does nothing.
void UpdateView::run(const std::function<void()>& action) const
{
    if (action)
        action();
}
