/*
 * Turns symbol names into icons of the desktop's icon theme, and those into pictures of a given
 * size and colour. A list holds the theme names to try for each symbol, and a hash built from it
 * on first use answers the lookups. icon() prepares the theme search once and takes the first name
 * that yields a usable icon; picture() draws that icon into a transparent pixmap and tints it if
 * its name marks it as symbolic.
 */
#include "ui/SymbolIcons.h"

#include <QHash>
#include <QPainter>
#include <QStandardPaths>

#include <utility>

namespace {

struct Entry {
    const char* symbol;
    // Tried from first to last by icon(), so the order is the preference.
    QStringList names;
};

// Built on the first call and kept until the program ends. The order of the rows is the order
// symbols() returns. Each symbol should have one row: with two, the hash would keep the later one
// while symbols() listed both.
const QList<Entry>& table()
{
    static const QList<Entry> entries = {
        {"rectangle.3.group", {"view-grid-symbolic", "preferences-desktop-display", "computer"}},
        {"rectangle.3.group.fill", {"view-grid-symbolic", "preferences-desktop-display", "computer"}},
        {"exclamationmark.triangle.fill", {"dialog-warning-symbolic", "dialog-warning"}},
        {"magnifyingglass", {"system-search-symbolic", "edit-find"}},
        {"app", {"application-x-executable-symbolic", "application-x-executable"}},
        {"chevron.down", {"pan-down-symbolic", "go-down"}},
        {"hand.draw", {"input-touchpad-symbolic", "input-touchpad"}},
        {"sparkles", {"starred-symbolic", "starred"}},
        {"menubar.arrow.up.rectangle", {"go-up-symbolic", "go-up"}},
        {"menubar.rectangle", {"preferences-desktop-display-symbolic", "preferences-desktop-display"}},
        {"checkmark", {"object-select-symbolic", "emblem-default"}},
        {"checkmark.circle.fill", {"emblem-ok-symbolic", "emblem-default"}},
        {"gearshape.fill", {"emblem-system-symbolic", "emblem-system"}},
        {"gearshape", {"emblem-system-symbolic", "emblem-system"}},
        {"power", {"system-shutdown-symbolic", "system-shutdown"}},
        {"slider.horizontal.3", {"preferences-system-symbolic", "preferences-system"}},
        {"keyboard", {"input-keyboard-symbolic", "preferences-desktop-keyboard"}},
        {"command", {"preferences-desktop-keyboard-shortcuts-symbolic", "preferences-desktop-keyboard-shortcuts"}},
        {"globe", {"preferences-desktop-locale-symbolic", "preferences-desktop-locale"}},
        {"macwindow", {"window-new-symbolic", "window-new"}},
        {"macwindow.on.rectangle", {"window-new-symbolic", "window-new"}},
        {"plus.circle.fill", {"list-add-symbolic", "list-add"}},
        {"plus.rectangle.on.rectangle", {"list-add-symbolic", "list-add"}},
        {"arrow.up.arrow.down.circle", {"view-sort-ascending-symbolic", "view-sort-ascending"}},
        {"questionmark.circle.fill", {"help-browser-symbolic", "help-browser"}},
        {"info.circle.fill", {"dialog-information-symbolic", "dialog-information"}},
        {"play.rectangle.fill", {"media-playback-start-symbolic", "media-playback-start"}},
        {"ladybug.fill", {"dialog-error-symbolic", "dialog-error"}},
        {"display", {"video-display-symbolic", "preferences-desktop-display", "computer"}},
        {"display.2", {"video-display-symbolic", "preferences-desktop-display", "computer"}},
        {"minus.circle", {"list-remove-symbolic", "list-remove"}},
        {"moon.fill", {"weather-clear-night-symbolic", "preferences-desktop-screensaver"}},
        {"xmark.app", {"window-close-symbolic", "window-close"}},
        {"link", {"insert-link-symbolic", "insert-link"}},
        {"doc", {"text-x-generic-symbolic", "text-x-generic"}},
        {"arrow.up", {"go-up-symbolic", "go-up"}},
        {"arrow.triangle.2.circlepath", {"view-refresh-symbolic", "view-refresh"}},
        {"arrow.uturn.backward", {"edit-undo-symbolic", "edit-undo"}},
        {"trash", {"user-trash-symbolic", "user-trash"}},
        {"clock.fill", {"preferences-system-time-symbolic", "appointment-soon"}},
        {"hourglass", {"content-loading-symbolic", "appointment-soon"}},
        {"chart.bar.fill", {"x-office-spreadsheet-symbolic", "x-office-spreadsheet"}},
        {"chart.bar.doc.horizontal.fill", {"x-office-document-symbolic", "x-office-document"}},
        {"square.grid.3x3.fill", {"view-app-grid-symbolic", "applications-utilities"}},
        {"square.and.arrow.down.fill", {"document-save-symbolic", "document-save"}},
        {"rectangle.split.2x1.fill", {"view-dual-symbolic", "window-new"}},
        {"rectangle.lefthalf.inset.filled", {"view-dual-symbolic", "window-new"}},
        {"bolt.fill", {"system-run-symbolic", "system-run"}},
        {"bell.fill", {"preferences-system-notifications-symbolic", "emblem-important"}},
    };
    return entries;
}

const QHash<QString, QStringList>& index()
{
    static const QHash<QString, QStringList> byName = [] {
        QHash<QString, QStringList> hash;
        for (const Entry& entry : table())
            hash.insert(QString::fromLatin1(entry.symbol), entry.names);
        return hash;
    }();
    return byName;
}

// Has to run before the first theme lookup. The initializer of the static runs just once, so later
// calls cost nothing and do not change the theme settings again.
void ensureTheme()
{
    static const bool done = [] {
        // Platforms without a desktop theme (offscreen, a bare X server) search only Qt's
        // resources: add the freedesktop icon folders.
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList folders =
            QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                      QStandardPaths::LocateDirectory);
        // New folders go behind the paths Qt already has, so those keep their precedence, and a
        // folder already listed is not added twice.
        for (const QString& folder : folders) {
            if (!paths.contains(folder))
                paths.append(folder);
        }
        QIcon::setThemeSearchPaths(paths);
        // Without a desktop session Qt knows no theme (or only hicolor, which holds nothing
        // of ours); Adwaita is the theme the program installs with.
        if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        // Set whatever the current theme is, so a name that theme lacks can still be found in
        // Adwaita.
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)done;
}

} // namespace

QStringList SymbolIcons::themeNames(const QString& symbol)
{
    // A symbol not in the hash gives an empty list, which icon() takes as the sign of an unknown
    // symbol.
    return index().value(symbol);
}

QStringList SymbolIcons::symbols()
{
    QStringList result;
    for (const Entry& entry : table())
        result.append(QString::fromLatin1(entry.symbol));
    return result;
}

QIcon SymbolIcons::icon(const QString& symbol)
{
    ensureTheme();
    QStringList names = themeNames(symbol);
    // Only an unknown symbol is replaced by "app". A known symbol for which the theme has none of
    // the names ends in the null icon returned below.
    if (names.isEmpty())
        names = themeNames(QStringLiteral("app"));
    for (const QString& name : std::as_const(names)) {
        const QIcon found = QIcon::fromTheme(name);
        // An icon can be found by name and still offer no size to draw. Such a one is passed over,
        // so for "hand.draw" the search goes on from input-touchpad-symbolic to input-touchpad.
        if (!found.isNull() && !found.availableSizes().isEmpty())
            return found;
    }
    return {};
}

QPixmap SymbolIcons::picture(const QString& symbol, int pixelSize, const QColor& color, qreal devicePixelRatio)
{
    const QIcon source = icon(symbol);
    // Works in device pixels: 14 logical pixels at a ratio of 1.5 make a picture of 21. At least 1
    // is kept, because a pixmap of size 0 is null and cannot be painted on.
    const int devicePixels = qMax(1, qRound(pixelSize * devicePixelRatio));
    QPixmap result(devicePixels, devicePixels);
    // A new pixmap's contents are undefined. The transparent ground also matters for the tint
    // below, which colours only where something was drawn.
    result.fill(Qt::transparent);
    // Without an icon the caller gets a blank picture, not a null pixmap.
    if (source.isNull())
        return result;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Whatever size the icon delivers is scaled to fill the square.
    painter.drawPixmap(QRect(0, 0, devicePixels, devicePixels), source.pixmap(QSize(devicePixels, devicePixels)));
    if (isSymbolic(source)) {
        // SourceIn keeps the alpha already drawn and replaces the colour: a half-transparent edge
        // pixel becomes half-transparent `color`, so the shape keeps its smooth outline.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    }
    painter.end();
    // Set only after painting has ended, since the drawing above counts in device pixels. From
    // here on the picture measures `pixelSize` logical pixels, up to rounding.
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

bool SymbolIcons::isSymbolic(const QIcon& icon)
{
    // Judges the icon that was found, not the symbol asked for, so a full-colour second choice is
    // left untinted. An icon without a name counts as full-colour.
    return icon.name().endsWith(QLatin1String("-symbolic"));
}

// Checks the spelling only, not the table: "moon.fill" passes and "Moon" does not, while an
// unlisted lower-case word passes too and is then drawn as the application icon.
bool SymbolIcons::isSymbolName(const QString& symbol)
{
    if (symbol.isEmpty())
        return false;
    for (const QChar c : symbol) {
        // The limit of 128 is needed because isLower() and isDigit() also accept letters and
        // digits of other scripts, such as "é". An emoji fails on its first UTF-16 unit, which is
        // neither.
        if (!(c.isLower() && c.unicode() < 128) && !(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
            return false;
    }
    return true;
}
