#include "platform/x11/X11DesktopPicture.h"

#include <QFileInfo>
#include <QImage>
#include <QtEndian>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct ConnectionDeleter {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionDeleter>;

struct Display {
    Connection connection;
    xcb_screen_t* screen = nullptr;
};

Display open(const QByteArray& name)
{
    Display display;
    int screenNumber = 0;
    display.connection.reset(xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screenNumber));
    if (xcb_connection_has_error(display.connection.get()))
        return {};
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(display.connection.get()));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    display.screen = it.rem ? it.data : nullptr;
    return display;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The first 32-bit value of a root property of this type; 0 when absent.
uint32_t cardinalProperty(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t property, xcb_atom_t type)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, property, type, 0, 1), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
}

std::optional<QByteArray> textProperty(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t property,
                                       xcb_atom_t type)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, root, property, type, 0, 1 << 16), nullptr),
        &std::free);
    if (!reply || reply->format != 8 || reply->type != type)
        return std::nullopt;
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// Bits per pixel of the server's Z-format images of this depth; 0 when the depth is unknown.
int bitsPerPixel(xcb_connection_t* connection, uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    }
    return 0;
}

// The image scaled to cover width x height, cut to it around its centre, as 32-bit pixels in
// the server's byte order.
QImage fill(const QImage& image, int width, int height, bool serverIsLittleEndian)
{
    QImage scaled = image.scaled(width, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    scaled = scaled.copy((scaled.width() - width) / 2, (scaled.height() - height) / 2, width, height)
                 .convertToFormat(QImage::Format_RGB32);
    // Format_RGB32 is 0xffRRGGBB in host order; the server expects its own order.
    const bool hostIsLittleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (hostIsLittleEndian != serverIsLittleEndian) {
        for (int y = 0; y < scaled.height(); ++y) {
            auto* line = reinterpret_cast<uint32_t*>(scaled.scanLine(y));
            for (int x = 0; x < scaled.width(); ++x)
                line[x] = qbswap(line[x]);
        }
    }
    return scaled;
}

// Waits until the server has handled everything sent so far; false when any of it failed.
bool synced(xcb_connection_t* connection)
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    bool ok = !xcb_connection_has_error(connection);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
        if (event->response_type == 0)
            ok = false;
        std::free(event);
    }
    return ok;
}

// The setting of a root window without a picture.
const QString noPicture = QStringLiteral("{\"background\":\"none\"}");

} // namespace

X11DesktopPicture::X11DesktopPicture(QByteArray displayName)
    : m_displayName(std::move(displayName)) {}

QString X11DesktopPicture::monitor(int /*screen*/)
{
    return {}; // one picture for the whole root window
}

std::optional<QString> X11DesktopPicture::picture(int /*screen*/)
{
    Display display = open(m_displayName);
    if (!display.screen)
        return std::nullopt;
    xcb_connection_t* c = display.connection.get();
    const xcb_window_t root = display.screen->root;
    const xcb_atom_t ours = atom(c, "_QUORVANT_PICTURE");
    const xcb_atom_t ourPixmap = atom(c, "_QUORVANT_PICTURE_PIXMAP");
    const xcb_atom_t rootPixmap = atom(c, "_XROOTPMAP_ID");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    // Another tool may have replaced the background since: then the path no longer tells.
    const uint32_t shown = cardinalProperty(c, root, rootPixmap, XCB_ATOM_PIXMAP);
    if (shown == 0 || shown != cardinalProperty(c, root, ourPixmap, XCB_ATOM_PIXMAP))
        return std::nullopt;
    const std::optional<QByteArray> path = textProperty(c, root, ours, utf8);
    if (!path || path->isEmpty())
        return std::nullopt;
    return QString::fromUtf8(*path);
}

bool X11DesktopPicture::setPicture(int /*screen*/, const QString& path)
{
    const QImage image(path);
    if (image.isNull())
        return false;
    Display display = open(m_displayName);
    if (!display.screen)
        return false;
    xcb_connection_t* c = display.connection.get();
    const xcb_screen_t* screen = display.screen;
    const uint8_t depth = screen->root_depth;
    if ((depth != 24 && depth != 32) || bitsPerPixel(c, depth) != 32)
        return false; // only true-colour roots

    // The pixmap is made on a second connection whose resources the server keeps after it
    // closes, so the background survives this process.
    Display keeper = open(m_displayName);
    if (!keeper.screen)
        return false;
    xcb_connection_t* k = keeper.connection.get();
    const uint16_t width = screen->width_in_pixels;
    const uint16_t height = screen->height_in_pixels;
    const bool littleEndian = xcb_get_setup(k)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const QImage pixels = fill(image, width, height, littleEndian);

    const xcb_pixmap_t pixmap = xcb_generate_id(k);
    xcb_create_pixmap(k, depth, pixmap, screen->root, width, height);
    const xcb_gcontext_t gc = xcb_generate_id(k);
    xcb_create_gc(k, gc, pixmap, 0, nullptr);
    // Upload in bands of whole rows that fit one request.
    const uint32_t maxBytes = xcb_get_maximum_request_length(k) * 4 - 64;
    const uint32_t rowBytes = uint32_t(width) * 4;
    const int rowsPerBand = std::max<int>(1, int(maxBytes / rowBytes));
    for (int y = 0; y < height; y += rowsPerBand) {
        const int rows = std::min<int>(rowsPerBand, height - y);
        xcb_put_image(k, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, uint16_t(rows), 0, int16_t(y), 0, depth,
                      uint32_t(rows) * rowBytes, pixels.constScanLine(y));
    }
    xcb_free_gc(k, gc);
    if (!synced(k))
        return false; // the pixmap goes with the connection
    xcb_set_close_down_mode(k, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    if (!synced(k))
        return false;

    const xcb_window_t root = screen->root;
    const xcb_atom_t rootPixmap = atom(c, "_XROOTPMAP_ID");
    const xcb_atom_t setrootPixmap = atom(c, "ESETROOT_PMAP_ID");
    // The previous retained background, when the last tool left one: free it with its client
    // (it was the only resource that client kept), else every change would leak a screenful.
    const uint32_t previous = cardinalProperty(c, root, setrootPixmap, XCB_ATOM_PIXMAP);
    if (previous != 0 && previous == cardinalProperty(c, root, rootPixmap, XCB_ATOM_PIXMAP))
        xcb_kill_client(c, previous);

    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, rootPixmap, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, setrootPixmap, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, "_QUORVANT_PICTURE_PIXMAP"), XCB_ATOM_PIXMAP, 32, 1,
                        &pixmap);
    const QByteArray utf8Path = QFileInfo(path).absoluteFilePath().toUtf8();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, "_QUORVANT_PICTURE"), atom(c, "UTF8_STRING"), 8,
                        uint32_t(utf8Path.size()), utf8Path.constData());
    return synced(c);
}

std::optional<QString> X11DesktopPicture::setting(int /*screen*/)
{
    Display display = open(m_displayName);
    if (!display.screen)
        return std::nullopt;
    xcb_connection_t* c = display.connection.get();
    const xcb_window_t root = display.screen->root;
    if (cardinalProperty(c, root, atom(c, "_XROOTPMAP_ID"), XCB_ATOM_PIXMAP) != 0
        || cardinalProperty(c, root, atom(c, "ESETROOT_PMAP_ID"), XCB_ATOM_PIXMAP) != 0)
        return std::nullopt; // a picture, ours (see picture()) or another tool's
    return noPicture;
}

bool X11DesktopPicture::restoreSetting(int /*screen*/, const QString& setting)
{
    if (setting != noPicture)
        return false;
    Display display = open(m_displayName);
    if (!display.screen)
        return false;
    xcb_connection_t* c = display.connection.get();
    const xcb_window_t root = display.screen->root;
    const xcb_atom_t rootPixmap = atom(c, "_XROOTPMAP_ID");
    const xcb_atom_t setrootPixmap = atom(c, "ESETROOT_PMAP_ID");
    const xcb_atom_t ours = atom(c, "_QUORVANT_PICTURE");
    const xcb_atom_t ourPixmap = atom(c, "_QUORVANT_PICTURE_PIXMAP");
    const uint32_t shown = cardinalProperty(c, root, rootPixmap, XCB_ATOM_PIXMAP);
    const uint32_t setroot = cardinalProperty(c, root, setrootPixmap, XCB_ATOM_PIXMAP);
    if (shown == 0 && setroot == 0)
        return true; // nothing shown
    if (shown == 0 || shown != cardinalProperty(c, root, ourPixmap, XCB_ATOM_PIXMAP))
        return true; // another tool's picture, set since ours: the user's now, left alone
    for (const xcb_atom_t property : {rootPixmap, setrootPixmap, ours, ourPixmap})
        xcb_delete_property(c, root, property);
    // None on the root window is the server's own background again.
    const uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &none);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    // The pixmap was the only resource its retained client kept.
    if (setroot == shown)
        xcb_kill_client(c, shown);
    if (!synced(c))
        return false;
    return cardinalProperty(c, root, rootPixmap, XCB_ATOM_PIXMAP) == 0
        && cardinalProperty(c, root, setrootPixmap, XCB_ATOM_PIXMAP) == 0;
}
