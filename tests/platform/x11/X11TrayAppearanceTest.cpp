// The system tray's colours on a private display, where the test plays the tray: it takes the
// selection, publishes colours, changes them and goes away, as a panel does.

#include "platform/x11/X11TrayAppearance.h"

#include "support/PrivateDesktop.h"
#include "support/TestApplication.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

xcb_atom_t intern(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* answer = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = answer ? answer->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(answer);
    return atom;
}

// A panel's tray on the display's first screen, on a connection of its own.
class FakeTray {
public:
    explicit FakeTray(const QByteArray& displayName)
        : m_connection(xcb_connect(displayName.constData(), nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_selection = intern(m_connection, "_NET_SYSTEM_TRAY_S0");
        m_colors = intern(m_connection, "_NET_SYSTEM_TRAY_COLORS");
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

    void setColors(const QColor& icon)
    {
        // Icon, error, warning and success colours, 16 bits a channel.
        std::array<uint32_t, 12> values{};
        values[0] = uint32_t(icon.red()) * 257;
        values[1] = uint32_t(icon.green()) * 257;
        values[2] = uint32_t(icon.blue()) * 257;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, m_colors, XCB_ATOM_CARDINAL, 32,
                            values.size(), values.data());
        xcb_flush(m_connection);
    }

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
    xcb_atom_t m_colors = XCB_ATOM_NONE;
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

    // A tray that comes later, first without colours and then with them.
    FakeTray second(display.displayName());
    second.start(std::nullopt);
    second.setColors(light);
    ASSERT_TRUE(processEventsUntil([&] { return appearance.iconColor() == light; }, 10000));
    EXPECT_EQ(changes, 3);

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

TEST(X11TrayAppearance, ReadsThePublishedColourAndThePanelsShade)
{
    EXPECT_EQ(X11TrayAppearance::iconColorFrom({0xFFFF, 0x8080, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), QColor(255, 128, 0));
    EXPECT_EQ(X11TrayAppearance::iconColorFrom({0xFFFF, 0xFFFF}), std::nullopt);

    const struct {
        const char* desktops;
        std::optional<bool> preference;
        std::optional<bool> dark;
    } cases[] = {
        {"GNOME", false, true}, // GNOME Shell's top bar is dark in either scheme
        {"ubuntu:GNOME", std::nullopt, true},
        {"Unity", false, true},
        {"XFCE", false, false},
        {"MATE", true, true},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const QStringList desktops = QString::fromUtf8(c.desktops).split(u':', Qt::SkipEmptyParts);
        EXPECT_EQ(X11TrayAppearance::panelIsDarkFor(desktops, c.preference), c.dark) << c.desktops;
    }
}

} // namespace
