#include "ui/Widgets.h"

#include "ui/Brand.h"
#include "ui/IconTile.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextLayout>
#include <QWheelEvent>

namespace {

// A line drawn in the hairline colour of the palette it has when it is painted.
class Divider final : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Brand::hairline(palette()));
    }
};

// Lets the wheel pass an unfocused picker by to its parent.
class WheelPasser final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->hasFocus())
            return false;
        // Unaccepted, the event goes on to the parent (the scrolling form).
        event->ignore();
        return true;
    }
};

// Tints the scroll bar of the area it watches (see Widgets::tintScrollBar), now and at each
// change of the area's palette. A child of the area.
class ScrollBarTint final : public QObject {
public:
    ScrollBarTint(QAbstractScrollArea* area, int endMargin)
        : QObject(area)
        , m_area(area)
        , m_endMargin(endMargin)
    {
        area->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_area && event->type() == QEvent::PaletteChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        const QPalette own = m_area->palette();
        const QColor window = own.color(QPalette::Window);
        const QColor text = own.color(QPalette::WindowText);
        constexpr float share = 0.4F;
        const QColor handle = QColor::fromRgbF(window.redF() + (text.redF() - window.redF()) * share,
                                               window.greenF() + (text.greenF() - window.greenF()) * share,
                                               window.blueF() + (text.blueF() - window.blueF()) * share);
        const QString sheet =
            QStringLiteral("QScrollBar:vertical { background: transparent; width: %3px; margin: 0 0 %2px 0; }"
                           "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 32px;"
                           " margin: 0 1px; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
                .arg(handle.name(), QString::number(m_endMargin), QString::number(Widgets::tintedScrollBarWidth));
        // The same sheet again would polish the bar again for nothing.
        QScrollBar* bar = m_area->verticalScrollBar();
        if (bar->styleSheet() != sheet)
            bar->setStyleSheet(sheet);
    }

    QAbstractScrollArea* m_area;
    int m_endMargin;
};

} // namespace

namespace Widgets {

int choiceWidth(const QComboBox* picker, const QString& text)
{
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.editable = picker->isEditable();
    option.currentText = text;
    const QFontMetrics metrics(picker->font());
    // What the picker draws in its edit field: the choice's icon and the gap after it, then the
    // text, a pixel in from either side. Anything narrower cuts the text at the arrow.
    int content = metrics.horizontalAdvance(text) + 2;
    const int index = picker->findText(text);
    if (index >= 0 && !picker->itemIcon(index).isNull())
        content += picker->iconSize().width() + 4;
    // The frame and the arrow around the edit field, as the style lays them out at the size it
    // proposes; its proposal keeps spare room beside the text, which a narrow row needs more.
    const QStyle* style = picker->style();
    const QSize proposed = style->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(content, metrics.height()), picker);
    option.rect = QRect(QPoint(0, 0), proposed);
    const int field = style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, picker).width();
    return proposed.width() - field + content;
}

void fitShownChoice(QComboBox* picker)
{
    picker->setMinimumWidth(choiceWidth(picker, picker->currentText()));
}

void ignoreWheelUnlessFocused(QWidget* picker)
{
    picker->setFocusPolicy(Qt::StrongFocus);
    picker->installEventFilter(new WheelPasser(picker));
}

QLabel* plainLabel(const QString& text, const QFont& font, LabelStyle style, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    if (style.secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    if (style.wraps)
        label->setWordWrap(true);
    return label;
}

QString plainToolTip(const QString& text)
{
    return QStringLiteral("<html>") + text.toHtmlEscaped() + QStringLiteral("</html>");
}

QString literalButtonText(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QWidget* applicationIcon(int size, QWidget* parent)
{
    const QIcon icon = QApplication::windowIcon();
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return new IconTile(QStringLiteral("rectangle.3.group"), Brand::purple(), size, parent);
    auto* label = new QLabel(parent);
    label->setFixedSize(size, size);
    label->setPixmap(icon.pixmap(QSize(size, size)));
    return label;
}

QString elided(const QString& text, const QFontMetricsF& metrics, qreal width, Qt::TextElideMode mode)
{
    const QString shown = metrics.elidedText(text, mode, width);
    // The ellipsis stands where the shown text first differs from the whole.
    qsizetype at = 0;
    while (at < shown.size() && at < text.size() && shown[at] == text[at])
        ++at;
    if (shown == text || at >= shown.size() || shown[at] != QChar(0x2026))
        return shown;
    QString before = shown.left(at);
    while (!before.isEmpty() && before.back().isSpace())
        before.chop(1);
    QString after = shown.mid(at + 1);
    while (!after.isEmpty() && after.front().isSpace())
        after.remove(0, 1);
    return before + QChar(0x2026) + after;
}

QString elidedLines(const QString& text, const QFont& font, double width, int lines)
{
    width = qMax(1.0, width);
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList shown;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (int(shown.size()) + 1 == lines) {
            shown.append(elided(text.mid(line.textStart()).simplified(), metrics, width));
            break;
        }
        shown.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return shown.join(QLatin1Char('\n'));
}

QFrame* divider(QWidget* parent)
{
    auto* line = new Divider(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

void tintScrollBar(QAbstractScrollArea* area, int endMargin)
{
    new ScrollBarTint(area, endMargin);
}

} // namespace Widgets
