#include "ui/Widgets.h"

#include "ui/Brand.h"
#include "ui/IconTile.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPainter>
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
            shown.append(metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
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

} // namespace Widgets
