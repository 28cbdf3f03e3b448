#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPalette>
#include <QRectF>
#include <QString>

class QLabel;
class QPainter;
class QWidget;

// The program's look: its colours, fonts and the rounded shapes every card, button and
// small view is drawn with. Colours that follow the appearance are read from the palette of
// the widget being drawn, so one widget tree can be drawn light while another is dark.
class Brand {
public:
    // Fixed colours.
    static QColor purple();    // #7F77DD accent
    static QColor yellow();    // #FAC775 main action buttons, warning banners
    static QColor yellowInk(); // #412402 text on yellow and mint
    static QColor mint();      // #9FE1CB
    static QColor pink();      // #F4C0D1
    static QColor sky();       // #B5D4F4
    static QColor lilac();     // #CECBF6
    // #534AB7, the accent deepened: the face of selections under white text, and the light
    // look's links.
    static QColor deepPurple();

    // Colours that follow the appearance of `palette`.
    static bool isDark(const QPalette& palette);
    static QColor ink(const QPalette& palette);      // borders and hard shadows: the primary text colour
    static QColor card(const QPalette& palette);     // face of cards and snap buttons
    static QColor lavender(const QPalette& palette); // selected rows
    // Lavender as it shows over the window colour, without translucency: the face of a card,
    // whose own shadow would otherwise show through.
    static QColor opaqueLavender(const QPalette& palette);
    static QColor onLavender(const QPalette& palette); // text on lavender
    static QColor secondary(const QPalette& palette);  // secondary text
    static QColor hairline(const QPalette& palette);   // dividers
    // The outline of a text field or a check box: 3:1 or more against the window and against
    // the field's own face, so that the field can be found.
    static QColor fieldOutline(const QPalette& palette);
    static QColor badge(const QPalette& palette); // the face of a count badge or a chip
    // The outline of a key cap: 3:1 or more against the cap's faint face and against the
    // window, a card or a list around it.
    static QColor keyCapOutline(const QPalette& palette);
    // On a selected list row (deepPurple, its text the palette's highlighted text colour):
    // secondary text 4.5:1 or more on it and on a key cap's face, a key cap's outline 3:1.
    static QColor selectedSecondary(const QPalette& palette);
    static QColor selectedOutline(const QPalette& palette);
    // The label and icon of a destructive action: 4.5:1 or more on a button's face.
    static QColor destructive(const QPalette& palette);
    // Text of a warning in orange: 4.5:1 or more on the window and on a card.
    static QColor warningText(const QPalette& palette);
    // The primary text colour at an opacity (0 ... 1).
    static QColor primary(const QPalette& palette, qreal opacity);
    static QColor withOpacity(QColor color, qreal opacity);

    // Fonts, sizes in logical pixels.
    enum class Design {
        standard,
        monospaced,
        rounded
    };
    static QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal, Design design = Design::standard);
    // The text styles: headline 13 bold, body 13, callout 12, subheadline 11, caption 10.
    static QFont headline();
    static QFont body();
    static QFont callout();
    static QFont subheadline();
    static QFont caption();
    // For a mode's emoji: the colour emoji font first, the system font after it.
    static QFont emojiFont(qreal pixelSize);

    // A rounded rectangle with continuous corners: each corner eases out of the straight edge
    // instead of meeting a quarter circle abruptly.
    static QPainterPath roundedRect(const QRectF& rect, qreal radius);
    static void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);
    // A border drawn wholly inside the shape: the shape is inset by half the width, then stroked
    // with butt caps and miter joins.
    static void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width);
    // `rect` with each edge moved to the nearest line between two of the device pixels `painter`
    // draws on, at whatever device pixel ratio; `rect` as it is under a rotating or shearing
    // transform. A border of onWholePixels() drawn inside it (strokeInside) covers whole pixels:
    // no edge is drawn as a blend across two lines of pixels, paler than the others.
    static QRectF onPixelGrid(const QPainter& painter, const QRectF& rect);
    // `width` in logical pixels, made a whole number of `painter`'s device pixels, at least one.
    static qreal onWholePixels(const QPainter& painter, qreal width);

    // The small upper-case caption over a section: `key` translated, then upper-cased;
    // 10 px semibold monospaced, letter spacing 0.8, secondary colour. Plain text.
    static QLabel* label(const QString& key, QWidget* parent = nullptr);
    // Its text alone.
    static QString labelText(const QString& key);
};
