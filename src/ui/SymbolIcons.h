#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The program names its pictures by symbol names ("gearshape.fill", "rectangle.3.group");
// this is the one table that turns each into freedesktop icon names, looked up in the icon
// theme. A symbolic name comes first and a full-colour one after it, since the symbolic
// icons are SVG files that need Qt's SVG plug-in.
class SymbolIcons {
public:
    // The freedesktop names tried for a symbol, best first; empty for an unknown symbol.
    static QStringList themeNames(const QString& symbol);
    // Every symbol the table knows, in table order.
    static QStringList symbols();

    // The icon of a symbol from the theme; an unknown symbol shows the generic application
    // icon. Uses Adwaita when the desktop names no icon theme (as under a bare X server).
    static QIcon icon(const QString& symbol);
    // The symbol as a picture of `pixelSize` logical pixels. A symbolic icon is drawn in
    // `color`, as symbol images take text colours; a full-colour icon (the theme's fallback
    // when symbolic icons cannot be read) keeps its own colours, since filling it would leave
    // a shapeless blot.
    static QPixmap picture(const QString& symbol, int pixelSize, const QColor& color, qreal devicePixelRatio);
    static bool isSymbolic(const QIcon& icon);

    // Whether a symbol text is a name of the table's kind ("moon.fill") rather than a
    // character to draw as text (a mode's emoji).
    static bool isSymbolName(const QString& symbol);
};
