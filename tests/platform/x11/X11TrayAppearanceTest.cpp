// The system tray's colours on a private display, where the test plays the tray: it takes the
// selection, publishes colours, changes them and goes away, as a panel does; and the panel's
// colour read around an icon embedded in windows the test makes, as a tray makes them.

#include "platform/x11/X11TrayAppearance.h"

#include "support/PrivateDesktop.h"
#include "support/TestApplication.h"
#include "support/TrayColorsProperty.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <utility>

namespace {

using TrayColorsProperty::intern;

// A panel's tray on the display's first screen, on a connection of its own.
class FakeTray {
public:
    explicit FakeTray(const QByteArray& displayName)
        : m_connection(xcb_connect(displayName.constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_selection = intern(m_connection, "_NET_SYSTEM_TRAY_S0");
        m_manager = intern(m_connection, "MANAGER");
    }
    ~FakeTray() { xcb_disconnect(m_connection); }

    // A new tray window takes the selection, with `colors` (or none) already set, and says so.
    void start(std::optional<QColor> colors)
    {
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (colors)
            setColors(*colors);
        xcb_set_selection_owner(m_connection, m_window, m_selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_root;
        message.type = m_manager;
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = m_selection;
        message.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, m_root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&message));
        xcb_flush(m_connection);
    }

    void setColors(const QColor& icon) { TrayColorsProperty::publish(m_connection, m_window, icon); }

    void stop()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
};

TEST(X11TrayAppearance, FollowsTheTrayItsColoursAndItsGoing)
{
    ensureApplication();
    PrivateDesktop display(PrivateDesktop::Options{.windowManager = false});
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    const QColor light(0xDA, 0xDA, 0xDA);
    const QColor dark(0x3C, 0x3C, 0x3C);

    // A tray already there when the program starts is read at once.
    FakeTray first(display.displayName());
    first.start(light);
    X11TrayAppearance appearance(display.displayName());
    EXPECT_EQ(appearance.iconColor(), light);
    int changes = 0;
    QObject::connect(&appearance, &TrayAppearance::changed, [&changes] { ++changes; });

    first.setColors(dark);
    ASSERT_TRUE(processEventsUntil([&] { return appearance.iconColor() == dark; }, 10000));
    EXPECT_EQ(changes, 1);

    first.stop();
    ASSERT_TRUE(processEventsUntil([&] { return !appearance.iconColor(); }, 10000)) << "the tray went away";

    // A tray that comes later, first without colours (its panel is new: a change all the same)
    // and then with them.
    FakeTray second(display.displayName());
    second.start(std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return changes == 3; }, 10000)) << "the new tray was not told";
    second.setColors(light);
    ASSERT_TRUE(processEventsUntil([&] { return appearance.iconColor() == light; }, 10000));
    EXPECT_EQ(changes, 4);

    // The first reading runs beside its caller: a change made before the first question is
    // seen, and an appearance never asked ends cleanly.
    {
        X11TrayAppearance neverAsked(display.displayName());
    }
    X11TrayAppearance later(display.displayName());
    second.setColors(dark);
    ASSERT_TRUE(processEventsUntil([&] { return later.iconColor() == dark; }, 10000));
}

TEST(X11TrayAppearance, WithoutADisplayThereIsNoTray)
{
    ensureApplication();
    X11TrayAppearance nowhere(QByteArrayLiteral(":65000"));
    EXPECT_EQ(nowhere.iconColor(), std::nullopt);
}

TEST(X11TrayAppearance, ReadsThePublishedColour)
{
    EXPECT_EQ(X11TrayAppearance::iconColorFrom({0xFFFF, 0x8080, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), QColor(255, 128, 0));
    EXPECT_EQ(X11TrayAppearance::iconColorFrom({0xFFFF, 0xFFFF}), std::nullopt);
}

// Windows with a plain background, on a connection of their own, as a tray builds its panel.
class PanelWindows {
public:
    explicit PanelWindows(const QByteArray& displayName)
        : m_connection(xcb_connect(displayName.constData(), nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_root = screen->root;
        m_screen = QSize(screen->width_in_pixels, screen->height_in_pixels);
        m_wmState = intern(m_connection, "WM_STATE");
    }
    ~PanelWindows() { xcb_disconnect(m_connection); }

    xcb_window_t root() const { return m_root; }
    QSize screen() const { return m_screen; }

    // A mapped window at `rect` inside `parent`, its background `color` (a 24-bit true-colour
    // screen: the pixel is the colour).
    xcb_window_t add(xcb_window_t parent, const QRect& rect, const QColor& color)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const uint32_t values[] = {color.rgb() & 0xFFFFFFU, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, parent, int16_t(rect.x()), int16_t(rect.y()),
                          uint16_t(rect.width()), uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, window);
        return window;
    }

    // Marks `window` as a window manager marks the client windows it manages.
    void markManaged(xcb_window_t window)
    {
        const uint32_t normal[] = {1, XCB_WINDOW_NONE};
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, m_wmState, m_wmState, 32, 2, normal);
    }

    void remove(xcb_window_t window) { xcb_destroy_window(m_connection, window); }

    // Waits until the server has done everything asked so far (mapped windows are painted).
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    QSize m_screen;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
};

TEST(X11TrayAppearance, ReadsThePanelAroundTheIcon)
{
    ensureApplication();
    PrivateDesktop display(PrivateDesktop::Options{.windowManager = false});
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    X11TrayAppearance appearance(display.displayName());
    PanelWindows windows(display.displayName());
    const QColor dark(0x20, 0x20, 0x20);
    const QColor light(0xEC, 0xEC, 0xEC);
    const QColor icon(0xD0, 0x40, 0x40);
    const QSize iconSize(22, 22);
    const int screenRight = windows.screen().width();

    struct Case {
        const char* name;
        // Builds the windows on the root; returns the top one and the icon's place.
        std::function<std::pair<xcb_window_t, QRect>(PanelWindows&)> build;
        std::optional<QColor> panel;
    };
    const Case cases[] = {
        {"an icon in a dark panel",
         [&](PanelWindows& w) {
             const xcb_window_t panel = w.add(w.root(), QRect(100, 0, 40, 28), dark);
             w.add(panel, QRect(QPoint(9, 3), iconSize), icon);
             return std::pair(panel, QRect(QPoint(109, 3), iconSize));
         },
         dark},
        {"an icon in a light panel",
         [&](PanelWindows& w) {
             const xcb_window_t panel = w.add(w.root(), QRect(100, 0, 40, 28), light);
             w.add(panel, QRect(QPoint(9, 3), iconSize), icon);
             return std::pair(panel, QRect(QPoint(109, 3), iconSize));
         },
         light},
        {"an icon in a socket of its own size, in a panel one pixel larger all round",
         [&](PanelWindows& w) {
             const xcb_window_t panel = w.add(w.root(), QRect(200, 0, 24, 24), dark);
             const xcb_window_t socket = w.add(panel, QRect(QPoint(1, 1), iconSize), light);
             w.add(socket, QRect(QPoint(0, 0), iconSize), icon);
             return std::pair(panel, QRect(QPoint(201, 1), iconSize));
         },
         dark},
        {"the nearest window larger than the icon decides, not the one around it",
         [&](PanelWindows& w) {
             const xcb_window_t panel = w.add(w.root(), QRect(300, 0, 60, 40), dark);
             const xcb_window_t box = w.add(panel, QRect(10, 5, 30, 30), light);
             w.add(box, QRect(QPoint(4, 4), iconSize), icon);
             return std::pair(panel, QRect(QPoint(314, 9), iconSize));
         },
         light},
        {"a panel at the screen's edge, partly off it",
         [&](PanelWindows& w) {
             const xcb_window_t panel = w.add(w.root(), QRect(screenRight - 26, 0, 40, 28), light);
             w.add(panel, QRect(QPoint(2, 3), iconSize), icon);
             return std::pair(panel, QRect(QPoint(screenRight - 24, 3), iconSize));
         },
         light},
        {"a panel of stripes: no one colour around the icon",
         [&](PanelWindows& w) {
             const xcb_window_t panel = w.add(w.root(), QRect(400, 0, 40, 40), dark);
             w.add(panel, QRect(0, 0, 40, 10), light);
             w.add(panel, QRect(0, 20, 40, 10), QColor(0x40, 0x80, 0xC0));
             w.add(panel, QRect(0, 30, 40, 10), QColor(0xC0, 0x80, 0x40));
             w.add(panel, QRect(QPoint(9, 9), iconSize), icon);
             return std::pair(panel, QRect(QPoint(409, 9), iconSize));
         },
         std::nullopt},
        {"an icon that is a window of its own, on the root",
         [&](PanelWindows& w) {
             const xcb_window_t alone = w.add(w.root(), QRect(QPoint(500, 0), iconSize), icon);
             return std::pair(alone, QRect(QPoint(500, 0), iconSize));
         },
         std::nullopt},
        {"a managed window no larger than the icon: its frame is not the panel",
         [&](PanelWindows& w) {
             const xcb_window_t frame = w.add(w.root(), QRect(600, 0, 40, 40), dark);
             const xcb_window_t client = w.add(frame, QRect(QPoint(9, 9), iconSize), light);
             w.markManaged(client);
             w.add(client, QRect(QPoint(0, 0), iconSize), icon);
             return std::pair(frame, QRect(QPoint(609, 9), iconSize));
         },
         std::nullopt},
        {"no window covers the place exactly",
         [&](PanelWindows& w) {
             const xcb_window_t panel = w.add(w.root(), QRect(700, 0, 40, 28), dark);
             w.add(panel, QRect(QPoint(9, 3), iconSize), icon);
             return std::pair(panel, QRect(QPoint(710, 3), iconSize));
         },
         std::nullopt},
        {"no place: an icon not shown", [&](PanelWindows& w) { return std::pair(w.add(w.root(), QRect(800, 0, 40, 28), dark), QRect()); },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [top, place] = c.build(windows);
        windows.sync();
        EXPECT_EQ(appearance.panelColor(place), c.panel);
        windows.remove(top);
        windows.sync();
    }
}

} // namespace
