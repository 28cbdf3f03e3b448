/*
 * Lays out a step as a painted badge beside a column of title, detail, buttons and help line. The
 * widgets are made once in the constructor, which ends by calling setStep(); that stores the step
 * and derives the texts, title font and visibility from it. The click handlers and paintEvent()
 * read the stored step when they run, so a later setStep() needs no new connections.
 */
#include "ui/StepRow.h"

#include "ui/Brand.h"
#include "ui/KeyHint.h"
#include "ui/SymbolIcons.h"
#include "ui/Widgets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

StepRow::StepRow(const Step& step, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // The badge is painted into this room (paintEvent); a spacer gets no spacing of its
    // own, so the gap to the text is part of it.
    row->addSpacing(badgeSize + 12);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_title = Widgets::plainLabel(QString(), Brand::headline(), {.wraps = true}, this);
    m_detail = KeyHint::textLabel(QString(), Brand::callout(), {.secondary = true, .wraps = true}, this);
    column->addWidget(m_title);
    column->addWidget(m_detail);

    // The buttons sit in a widget of their own, so that hiding it also removes their margin and
    // the column's gap when a step has no button.
    m_buttons = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 2, 0, 0);
    buttons->setSpacing(8);
    m_action = new QPushButton(m_buttons);
    m_secondary = new QPushButton(m_buttons);
    for (QPushButton* button : {m_action, m_secondary}) {
        // Return belongs to the guide's footer button, never to a step's.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // Takes up the spare width, so the buttons stay together at the start of the line.
    buttons->addStretch(1);
    column->addWidget(m_buttons);

    m_help = KeyHint::textLabel(QString(), Brand::caption(), {.secondary = true, .wraps = true}, this);
    column->addWidget(m_help);
    row->addLayout(column, 1);

    // Looks up the action at the time of the click, so it is that of the latest step. The check
    // matters because calling an empty std::function throws.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_step.action)
            m_step.action();
    });
    connect(m_secondary, &QPushButton::clicked, this, [this] {
        if (m_step.secondaryAction)
            m_step.secondaryAction();
    });
    // Comes last, since it writes to all the labels and buttons made above.
    setStep(step);
}

void StepRow::setStep(const Step& step)
{
    // Stored first: updateTitleColour() below and the next paint read m_step, not the parameter.
    m_step = step;
    m_title->setText(step.title);
    // Starts from a fresh font each time, so the strike line goes away again when a done step is
    // set back to not done.
    QFont titleFont = Brand::headline();
    titleFont.setStrikeOut(step.done);
    m_title->setFont(titleFont);
    updateTitleColour();
    m_detail->setText(step.detail);

    m_action->setVisible(step.actionTitle.has_value());
    m_action->setText(Widgets::literalButtonText(step.actionTitle.value_or(QString())));
    m_secondary->setVisible(step.secondaryTitle.has_value());
    m_secondary->setText(Widgets::literalButtonText(step.secondaryTitle.value_or(QString())));
    // Titles alone decide what shows: a title without an action still gives a button, and its
    // click does nothing.
    m_buttons->setVisible(step.actionTitle || step.secondaryTitle);

    m_help->setVisible(step.help.has_value());
    m_help->setText(step.help.value_or(QString()));
    // The labels repaint themselves when their text changes, but the badge is drawn by the row and
    // has to be asked for.
    update();
}

void StepRow::updateTitleColour()
{
    // A done step's title (and its strike line, drawn in the text colour) is secondary.
    QPalette palette = m_title->palette();
    // The colours come from the row's palette, not the title's, because the title's own text
    // colour was already overwritten by an earlier call.
    palette.setColor(QPalette::WindowText, m_step.done ? Brand::secondary(this->palette())
                                                       : this->palette().color(QPalette::WindowText));
    m_title->setPalette(palette);
}

void StepRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The title's text colour is set explicitly and would not follow the new palette. Setting it
    // changes only the label's palette, so this event is not raised again for the row.
    if (event->type() == QEvent::PaletteChange)
        updateTitleColour();
}

void StepRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF badge(0, 0, badgeSize, badgeSize);
    painter.setPen(Qt::NoPen);
    if (m_step.done) {
        painter.setBrush(QColor(0x34, 0xC7, 0x59)); // the system green
        painter.drawEllipse(badge);
        const QPixmap tick = SymbolIcons::picture(QStringLiteral("checkmark"), 12, Qt::white, devicePixelRatioF());
        // The picture's size counts device pixels, so it is divided by the ratio before centring:
        // 24 pixels at ratio 2 are 12 logical ones, drawn from 13 - 6 = 7 in the 26-pixel badge.
        const QSizeF size = QSizeF(tick.size()) / tick.devicePixelRatio();
        painter.drawPixmap(QPointF(badge.center().x() - size.width() / 2, badge.center().y() - size.height() / 2),
                           tick);
    } else {
        painter.setBrush(Brand::primary(palette(), 0.08));
        painter.drawEllipse(badge);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(Brand::font(13, QFont::DemiBold));
        painter.drawText(badge, Qt::AlignCenter, QString::number(m_step.number));
    }
}
