/*
 * Paints a row of icons fetched once at construction and finds the tooltip's application by
 * testing the same rectangles. iconRect() is the one source of geometry for the size hint, the
 * painting and the hit test, so a changed size or overlap reaches them together.
 */
#include "ui/AppIconStack.h"

#include "ui/Widgets.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>

AppIconStack::AppIconStack(QList<AppRef> apps, IconSource icons, QWidget* parent)
    : QWidget(parent)
    , m_apps(std::move(apps))
{
    // An app without an icon still gets an empty entry, so that an index means the same app in
    // both lists.
    for (const AppRef& app : std::as_const(m_apps))
        m_icons.append(icons ? icons(app.bundleID) : QIcon());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRectF AppIconStack::iconRect(qsizetype index)
{
    return QRectF(qreal(index) * (iconSize - overlap), 0, iconSize, iconSize);
}

qsizetype AppIconStack::iconAt(const QPointF& position) const
{
    // Goes backwards because later icons are painted on top: x = 20 lies in icon 0 (0 to 22) and
    // icon 1 (18 to 40), and 1 wins.
    for (qsizetype i = m_apps.size() - 1; i >= 0; --i) {
        if (iconRect(i).contains(position))
            return i;
    }
    return -1;
}

QSize AppIconStack::sizeHint() const
{
    if (m_apps.isEmpty())
        return {0, int(iconSize)};
    const QRectF last = iconRect(m_apps.size() - 1);
    // Three icons: the last starts at 2 * 18 = 36 and ends at 58, the width.
    return {int(std::ceil(last.right())), int(iconSize)};
}

QString AppIconStack::toolTipText(const QString& name)
{
    return Widgets::plainToolTip(name);
}

bool AppIconStack::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const qsizetype index = iconAt(help->pos());
        if (index >= 0) {
            // Names come from desktop entries: escaped inside an explicit rich-text frame, so
            // markup-looking characters are shown as they are.
            QToolTip::showText(help->globalPos(), toolTipText(m_apps.at(index).name), this,
                               iconRect(index).toAlignedRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void AppIconStack::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int side = int(std::ceil(iconSize * devicePixelRatioF()));
    for (qsizetype i = 0; i < m_icons.size(); ++i) {
        QPixmap picture = m_icons.at(i).pixmap(QSize(side, side));
        if (picture.isNull())
            continue;
        // The source is the whole pixmap in its own pixels, so whatever size the icon returned is
        // scaled to fill the square.
        painter.drawPixmap(iconRect(i), picture, QRectF(picture.rect()));
    }
}
