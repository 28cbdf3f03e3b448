#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// A row of key caps, one for each sign of a hot-key text ("⌃⌥1" gives ⌃, ⌥ and 1),
// each with a lower edge a little below it. Assistive technology reads the whole text.
class KeyCaps : public QWidget {
public:
    explicit KeyCaps(const QString& keys, QWidget* parent = nullptr);

    // Shows other keys, in place.
    void setKeys(const QString& keys);

    // The signs of `keys` (ShortcutModifier::signs), one per cap.
    static QStringList caps(const QString& keys);
    // Where each cap's face lies.
    QList<QRectF> capRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr qreal spacing = 3;
    static constexpr qreal edge = 1.5; // the lower edge's drop, and the room kept for it

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_caps;
};
