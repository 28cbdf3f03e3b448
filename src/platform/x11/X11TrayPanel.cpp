#include "platform/x11/X11TrayPanel.h"

#include <QHash>
#include <QList>

#include <bit>
#include <cstdint>
#include <vector>

namespace {

using Deadline = X11Connection::Clock::time_point;

// How far around the icon's place the panel is read, in pixels.
constexpr int bandWidth = 4;
// How many levels below the root the icon's window is looked for.
constexpr int deepestLevel = 12;

// A window and its inside in root coordinates.
struct Placed {
    xcb_window_t window = XCB_WINDOW_NONE;
    QRect rect;
};

// The viewable windows from a child of `parent` (whose inside starts at `origin`) down to the
// window that covers exactly `place`; where several hold the place, the topmost first.
QList<Placed> chainTo(const X11Connection& connection, xcb_window_t parent, QPoint origin, const QRect& place,
                      Deadline deadline, int level = 1)
{
    if (level > deepestLevel)
        return {};
    xcb_connection_t* c = connection.raw();
    const auto tree = connection.reply<xcb_query_tree_reply_t>(xcb_query_tree(c, parent).sequence, deadline);
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    struct Asked {
        xcb_window_t window;
        xcb_get_geometry_cookie_t geometry;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Asked> asked;
    // The tree lists the children bottom first.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
        asked.push_back({children[i], xcb_get_geometry(c, children[i]), xcb_get_window_attributes(c, children[i])});
    // Every answer is taken before any is used, so that none is left behind.
    std::vector<Placed> holding;
    for (const Asked& one : asked) {
        const auto geometry = connection.reply<xcb_get_geometry_reply_t>(one.geometry.sequence, deadline);
        const auto attributes = connection.reply<xcb_get_window_attributes_reply_t>(one.attributes.sequence, deadline);
        if (!geometry || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const int border = geometry->border_width;
        const QRect rect(origin.x() + geometry->x + border, origin.y() + geometry->y + border, geometry->width,
                         geometry->height);
        if (rect.contains(place))
            holding.push_back({one.window, rect});
    }
    for (const Placed& window : holding) {
        if (window.rect == place)
            return {window};
        QList<Placed> below = chainTo(connection, window.window, window.rect.topLeft(), place, deadline, level + 1);
        if (!below.isEmpty()) {
            below.prepend(window);
            return below;
        }
    }
    return {};
}

// Of `chain` (from a child of the root down to the icon's window), the window whose pixels
// around the icon are the panel's: the nearest one larger than the icon, no further out than
// the tray's top-level window (the one a window manager marks with WM_STATE, else the root's
// child). Nothing for an icon that is a top-level window itself.
std::optional<Placed> panelOf(const X11Connection& connection, const QList<Placed>& chain, Deadline deadline)
{
    std::vector<xcb_get_property_cookie_t> cookies;
    for (const Placed& window : chain)
        cookies.push_back(connection.requestProperty(window.window, connection.atom(X11Connection::WM_STATE), 2));
    std::vector<bool> topLevel;
    for (const xcb_get_property_cookie_t& cookie : cookies) {
        const auto state = connection.propertyReply(cookie, deadline);
        topLevel.push_back(state && state->type != XCB_ATOM_NONE);
    }
    if (chain.size() < 2 || topLevel.back())
        return std::nullopt;
    const QRect& place = chain.last().rect;
    for (qsizetype i = chain.size() - 2; i >= 0; --i) {
        if (chain[i].rect != place)
            return chain[i];
        if (topLevel[size_t(i)])
            return std::nullopt;
    }
    return std::nullopt;
}

const xcb_screen_t* screenOf(const X11Connection& connection)
{
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection.raw())); it.rem; xcb_screen_next(&it)) {
        if (it.data->root == connection.root())
            return it.data;
    }
    return nullptr;
}

const xcb_visualtype_t* visualOf(const xcb_screen_t& screen, xcb_visualid_t id)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == id)
                return visuals.data;
        }
    }
    return nullptr;
}

// One colour channel of a pixel, scaled to 0–255.
int channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const uint32_t value = (pixel & mask) >> std::countr_zero(mask);
    const uint32_t most = mask >> std::countr_zero(mask);
    return int(value * 255 / most);
}

// The pixels of a Z-format image of `size` in the layout the server gave it, as RGB; empty for
// a layout other than 32 bits a pixel of a true-colour visual.
QList<QRgb> pixelsOf(const X11Connection& connection, const xcb_get_image_reply_t& image, QSize size)
{
    const xcb_setup_t* setup = xcb_get_setup(connection.raw());
    const xcb_screen_t* screen = screenOf(connection);
    const xcb_visualtype_t* visual = screen ? visualOf(*screen, image.visual) : nullptr;
    if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR)
        return {};
    int scanlinePad = 0;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == image.depth && formats.data->bits_per_pixel == 32)
            scanlinePad = formats.data->scanline_pad;
    }
    if (scanlinePad == 0)
        return {};
    const qsizetype rowBytes = (qsizetype(size.width()) * 32 + scanlinePad - 1) / scanlinePad * scanlinePad / 8;
    const uint8_t* data = xcb_get_image_data(&image);
    if (xcb_get_image_data_length(&image) < rowBytes * size.height())
        return {};
    const bool leastFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    QList<QRgb> pixels;
    pixels.reserve(qsizetype(size.width()) * size.height());
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const uint8_t* bytes = data + y * rowBytes + x * 4;
            const uint32_t pixel = leastFirst ? uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8
                                                    | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24
                                              : uint32_t(bytes[3]) | uint32_t(bytes[2]) << 8
                                                    | uint32_t(bytes[1]) << 16 | uint32_t(bytes[0]) << 24;
            pixels.append(qRgb(channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                               channel(pixel, visual->blue_mask)));
        }
    }
    return pixels;
}

// The pixels of `panel` in a band around `place` (on the screen), outside the place; empty
// when they cannot be read.
QList<QRgb> bandAround(const X11Connection& connection, const Placed& panel, const QRect& place, Deadline deadline)
{
    const xcb_screen_t* screen = screenOf(connection);
    if (!screen)
        return {};
    // GetImage reads only what lies on the screen.
    const QRect area = place.adjusted(-bandWidth, -bandWidth, bandWidth, bandWidth) & panel.rect
                     & QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    if (area.isEmpty())
        return {};
    const QPoint inside = area.topLeft() - panel.rect.topLeft();
    const auto cookie = xcb_get_image(connection.raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, panel.window, int16_t(inside.x()),
                                      int16_t(inside.y()), uint16_t(area.width()), uint16_t(area.height()), ~0U);
    const auto image = connection.reply<xcb_get_image_reply_t>(cookie.sequence, deadline);
    if (!image)
        return {};
    const QList<QRgb> pixels = pixelsOf(connection, *image, area.size());
    if (pixels.isEmpty())
        return {};
    QList<QRgb> band;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            if (!place.contains(area.topLeft() + QPoint(x, y)))
                band.append(pixels[qsizetype(y) * area.width() + x]);
        }
    }
    return band;
}

// The colour more than half of `pixels` have; nothing when none has.
std::optional<QColor> mostOf(const QList<QRgb>& pixels)
{
    QHash<QRgb, qsizetype> counts;
    for (const QRgb pixel : pixels)
        ++counts[pixel];
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() * 2 > pixels.size())
            return QColor(it.key());
    }
    return std::nullopt;
}

} // namespace

std::optional<QColor> X11TrayPanel::colorAround(const X11Connection& connection, const QRect& iconPlace,
                                                X11Connection::Clock::time_point deadline)
{
    if (!connection.isOpen() || iconPlace.isEmpty())
        return std::nullopt;
    const QList<Placed> chain = chainTo(connection, connection.root(), QPoint(0, 0), iconPlace, deadline);
    if (chain.isEmpty())
        return std::nullopt;
    const std::optional<Placed> panel = panelOf(connection, chain, deadline);
    if (!panel)
        return std::nullopt;
    const QList<QRgb> band = bandAround(connection, *panel, iconPlace, deadline);
    if (band.isEmpty())
        return std::nullopt;
    return mostOf(band);
}
