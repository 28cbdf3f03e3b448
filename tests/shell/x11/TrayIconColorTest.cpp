// The tray icon on a real panel (trayer, tinted dark or light) on a private display: whatever
// the desktop's theme, the icon as the X server shows it stands out from the panel at 3:1 or
// more, drawn in the colour the tray publishes, else in the one that reads on the panel's own
// colour; and it is drawn again when the tray is restarted with another tint.

#include "support/DesktopTestKit.h"
#include "support/LayoutChecks.h"
#include "support/TrayColorsProperty.h"
#include "support/X11CommandStack.h"

#include "platform/TrayAppearance.h"
#include "ui/TrayIcon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QSystemTrayIcon>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

const QColor darkTint(0x20, 0x20, 0x20);
const QColor lightTint(0xEC, 0xEC, 0xEC);

// What the icon looks like on the screen: the panel's colour just outside it and the share of
// the icon's pixels that stand out from it.
struct OnScreen {
    QColor panel;
    double reading = 0;
};

OnScreen onScreen(const QRect& icon)
{
    const QImage shot =
        QGuiApplication::primaryScreen()->grabWindow(0, icon.x() - 1, icon.y() - 1, icon.width() + 2, icon.height() + 2).toImage();
    if (shot.size() != icon.size() + QSize(2, 2))
        return {};
    const QColor panel = shot.pixelColor(0, 0);
    return {panel, LayoutChecks::shareThatReads(shot.copy(1, 1, icon.width(), icon.height()), panel)};
}

// Sets (or with nothing, deletes) the icon colour the tray publishes, speaking for the tray.
void publishColor(const QByteArray& displayName, const std::optional<QColor>& color)
{
    xcb_connection_t* connection = xcb_connect(displayName.constData(), nullptr);
    const auto cookie = xcb_get_selection_owner(connection, TrayColorsProperty::intern(connection, "_NET_SYSTEM_TRAY_S0"));
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(connection, cookie, nullptr);
    if (owner && owner->owner != XCB_WINDOW_NONE)
        TrayColorsProperty::publish(connection, owner->owner, color);
    std::free(owner);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

class TrayIconColorTest : public ::testing::Test, protected X11CommandStack {
protected:
    TrayIconColorTest()
        : X11CommandStack(PrivateDesktop::shared())
    {
    }

    static void SetUpTestSuite()
    {
        PrivateDesktop::widgetApplication();
        // On a desktop whose session bus has a tray, Qt would put the icon there instead.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void SetUp() override
    {
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(readScreens());
        startServices();
        m_theme = qgetenv("GTK_THEME");
    }

    void TearDown() override
    {
        tray.reset();
        stopPanel();
        publishColor(display.displayName(), std::nullopt);
        qputenv("GTK_THEME", m_theme);
        stop();
    }

    // Starts the panel anew with `tint`, and waits until it is the system tray.
    void startPanel(const QColor& tint)
    {
        stopPanel();
        m_panel = std::make_unique<QProcess>();
        m_panel->setProcessEnvironment(display.environment());
        m_panel->setStandardInputFile(QProcess::nullDevice());
        m_panel->setStandardOutputFile(QProcess::nullDevice());
        m_panel->setStandardErrorFile(QProcess::nullDevice());
        m_panel->start(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                        QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
                        QStringLiteral("28"), QStringLiteral("--transparent"), QStringLiteral("true"),
                        QStringLiteral("--alpha"), QStringLiteral("0"), QStringLiteral("--tint"),
                        QStringLiteral("0x") + tint.name().mid(1), QStringLiteral("--SetDockType"), QStringLiteral("true")});
        ASSERT_TRUE(m_panel->waitForStarted(10000)) << m_panel->errorString().toStdString();
        ASSERT_TRUE(pumpUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 15000))
            << "trayer never became the system tray";
    }

    void stopPanel()
    {
        if (!m_panel)
            return;
        m_panel->terminate();
        if (!m_panel->waitForFinished(5000)) {
            m_panel->kill();
            m_panel->waitForFinished(5000);
        }
        m_panel.reset();
        pumpUntil([] { return !QSystemTrayIcon::isSystemTrayAvailable(); }, 10000);
    }

    void showIcon()
    {
        tray = std::make_unique<TrayIcon>(
            TrayIcon::Services{[this]() -> ModeStore& { return *store; }, preferences, host, *mainDesktop, log,
                               [](const AppHandle&) {}, &platform.trayAppearance()},
            TrayIcon::PopoverContent{});
        tray->show();
    }

    // Waits until the icon is in the panel and drawn the way `drawn` wants it, and stands out
    // from the panel; false (with what was last seen) when that never happens.
    ::testing::AssertionResult readsOnPanel(const std::function<bool(const std::optional<QColor>& ink)>& drawn)
    {
        OnScreen seen;
        QRect place;
        const bool reads = pumpUntil(
            [&] {
                place = tray->statusItem()->geometry();
                if (place.isEmpty())
                    return false;
                seen = onScreen(place);
                return drawn(tray->ink()) && seen.reading >= 0.5;
            },
            15000);
        if (reads)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "icon at " << describe(place) << " drawn in " << (tray->ink() ? tray->ink()->name().toStdString() : "tile")
            << " on a panel of " << seen.panel.name().toStdString() << ": " << seen.reading * 100
            << "% of its pixels at 3:1";
    }

    std::unique_ptr<TrayIcon> tray;

private:
    std::unique_ptr<QProcess> m_panel;
    QByteArray m_theme;
};

bool lightInk(const std::optional<QColor>& ink)
{
    return ink && ink->lightness() > 200;
}

bool darkInk(const std::optional<QColor>& ink)
{
    return ink && ink->lightness() < 60;
}

TEST_F(TrayIconColorTest, ReadsOnADarkAndALightTrayWhateverTheTheme)
{
    struct Case {
        QColor tint;
        std::optional<QColor> published;
        const char* theme;
    };
    const QColor lightGrey(0xDA, 0xDA, 0xDA);
    const QColor darkGrey(0x3C, 0x3C, 0x3C);
    const Case cases[] = {
        {darkTint, std::nullopt, "Adwaita"},
        {darkTint, std::nullopt, "Adwaita:dark"},
        {darkTint, lightGrey, "Adwaita"},
        {darkTint, lightGrey, "Adwaita:dark"},
        {lightTint, std::nullopt, "Adwaita"},
        {lightTint, std::nullopt, "Adwaita:dark"},
        {lightTint, darkGrey, "Adwaita"},
        {lightTint, darkGrey, "Adwaita:dark"},
    };
    std::optional<QColor> tint;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tint.name().toStdString() + (c.published ? " publishing " + c.published->name().toStdString() : "")
                     + " under " + c.theme);
        if (tint != c.tint) {
            startPanel(c.tint);
            tint = c.tint;
        }
        publishColor(display.displayName(), c.published);
        qputenv("GTK_THEME", c.theme);
        showIcon();
        EXPECT_TRUE(readsOnPanel([&](const std::optional<QColor>& ink) {
            return c.published ? ink == c.published : c.tint == darkTint ? lightInk(ink)
                                                                         : darkInk(ink);
        }));
        tray.reset();
    }
}

TEST_F(TrayIconColorTest, DrawnAgainWhenTheTrayChanges)
{
    qputenv("GTK_THEME", "Adwaita");
    startPanel(darkTint);
    showIcon();
    EXPECT_TRUE(readsOnPanel(lightInk));

    // A restarted tray, another tint.
    startPanel(lightTint);
    EXPECT_TRUE(readsOnPanel(darkInk));

    // Colours published and withdrawn.
    const QColor published(0x30, 0x30, 0x60);
    publishColor(display.displayName(), published);
    EXPECT_TRUE(readsOnPanel([&](const std::optional<QColor>& ink) { return ink == published; }));
    publishColor(display.displayName(), std::nullopt);
    EXPECT_TRUE(readsOnPanel(darkInk));
}

} // namespace
