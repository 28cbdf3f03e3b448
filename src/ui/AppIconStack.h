#pragma once

#include "modes/AppRef.h"

#include <QIcon>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>

// A row of application icons that overlap a little, painted: each icon `iconSize` square,
// each next one `overlap` points over the one before it and drawn above it. Hovering an
// icon shows its application's name as a tooltip (the icon on top wins where two overlap).
class AppIconStack : public QWidget {
public:
    using IconSource = std::function<QIcon(const QString& bundleID)>;

    static constexpr qreal iconSize = 22;
    static constexpr qreal overlap = 4;

    AppIconStack(QList<AppRef> apps, IconSource icons, QWidget* parent = nullptr);

    const QList<AppRef>& apps() const { return m_apps; }
    // Where icon `index` is drawn.
    static QRectF iconRect(qsizetype index);
    // The topmost icon under `position`; -1 for none.
    qsizetype iconAt(const QPointF& position) const;
    // The tooltip of an application name: the name shown literally.
    static QString toolTipText(const QString& name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<AppRef> m_apps;
    QList<QIcon> m_icons;
};
