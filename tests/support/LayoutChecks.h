#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include "support/DesktopTestKit.h"

#include <algorithm>
#include <cmath>

// Checks of a laid-out window shared by the layout table tests. Main thread.
namespace LayoutChecks {

// Runs the event loop until the widgets of `view` stop moving: scrolling forms lay themselves
// out over several turns of the loop, more of them on a busy machine. True once three turns in
// a row changed nothing; false when they still move after ten seconds.
inline bool settle(const QWidget& view)
{
    auto geometries = [&view] {
        QList<QRect> all;
        for (const QWidget* widget : view.findChildren<QWidget*>())
            all.append(QRect(widget->mapTo(&view, QPoint(0, 0)), widget->size()));
        return all;
    };
    QList<QRect> last = geometries();
    int still = 0;
    return pumpUntil(
        [&] {
            const QList<QRect> now = geometries();
            still = now == last ? still + 1 : 0;
            last = now;
            return still >= 3;
        },
        10000);
}

// The widget's class, then its name or else the text it shows, and the least width its layout
// asks for: enough to find the one that forces a window wider.
inline QString describe(const QWidget& widget)
{
    QString shown = widget.objectName();
    if (shown.isEmpty()) {
        if (const auto* label = qobject_cast<const QLabel*>(&widget))
            shown = label->text();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
            shown = button->text();
        else if (const auto* picker = qobject_cast<const QComboBox*>(&widget))
            shown = picker->currentText();
        else if (const auto* field = qobject_cast<const QLineEdit*>(&widget))
            shown = field->text().isEmpty() ? field->placeholderText() : field->text();
    }
    const int least = widget.layout() ? widget.layout()->totalMinimumSize().width() : widget.minimumSizeHint().width();
    return QStringLiteral("%1 \"%2\" (least width %3)")
        .arg(QString::fromLatin1(widget.metaObject()->className()), shown)
        .arg(std::max(least, widget.minimumWidth()));
}

// The widgets of `view` shown now whose left or right edge lies outside it: a page wider than
// the fixed window hides them, with nothing to scroll them into sight.
inline QStringList outside(const QWidget& view)
{
    QStringList found;
    for (const QWidget* widget : view.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&view))
            continue;
        const QRect where(widget->mapTo(&view, QPoint(0, 0)), widget->size());
        if (where.left() < 0 || where.right() >= view.width())
            found.append(describe(*widget) + QStringLiteral(" at x %1 to %2").arg(where.left()).arg(where.right()));
    }
    return found;
}

// The one-line labels of `view` shown now that are narrower than one of their lines, where
// that line would fit the window: their text is cut.
inline QStringList cutLabels(const QWidget& view)
{
    QStringList found;
    for (const QLabel* label : view.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&view) || label->wordWrap() || label->text().isEmpty()
            || label->textFormat() == Qt::RichText)
            continue;
        const QFontMetricsF metrics(label->font());
        for (const QString& line : label->text().split(u'\n')) {
            const qreal needed = metrics.horizontalAdvance(line);
            if (needed > label->contentsRect().width() + 1 && needed < view.width())
                found.append(QStringLiteral("%1 \"%2\" needs %3, has %4")
                                 .arg(describe(*label), line)
                                 .arg(needed)
                                 .arg(label->contentsRect().width()));
        }
    }
    return found;
}

// The contrast ratio of two opaque colours, 1 to 21.
inline double contrast(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Of the pixels of `onPanel` (a picture on a ground of `panel`) where the picture shows, the
// share that stands out from the panel at 3:1 or more; 0 where nothing shows.
inline double shareThatReads(const QImage& onPanel, const QColor& panel)
{
    int shown = 0;
    int reading = 0;
    for (int y = 0; y < onPanel.height(); ++y) {
        for (int x = 0; x < onPanel.width(); ++x) {
            const QColor pixel = onPanel.pixelColor(x, y);
            if (pixel.rgb() == panel.rgb())
                continue;
            ++shown;
            if (contrast(pixel, panel) >= 3.0)
                ++reading;
        }
    }
    return shown == 0 ? 0.0 : double(reading) / shown;
}

} // namespace LayoutChecks
