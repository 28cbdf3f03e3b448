// The program's own windows under stock window managers with several desktops (xfwm4, as Xfce
// starts it, and openbox with its default configuration), the user on a desktop other than
// the first: the quick switcher shows there at its first showing and at later ones, stays on
// every desktop and out of the taskbar; the banner and the popover, which the window manager does not manage,
// show there too. The shared display's window manager makes way for the stock one meanwhile.

#include "support/DesktopTestKit.h"
#include "support/PrivateDesktop.h"
#include "support/StockWindowManager.h"

#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/x11/X11OwnWindows.h"
#include "ui/HUD.h"
#include "ui/Palette.h"
#include "ui/StatusPopover.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// What the X server and the window manager say of one of our windows, read from outside.
struct Outside {
    bool viewable = false;
    bool overrideRedirect = false;
    std::optional<quint32> desktop; // _NET_WM_DESKTOP
};

Outside outside(const PrivateDesktop& display, WId window)
{
    Outside result;
    const QString info = display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    result.viewable = info.contains(QLatin1String("IsViewable"));
    result.overrideRedirect = info.contains(QLatin1String("Override Redirect State: yes"));
    // "_NET_WM_DESKTOP(CARDINAL) = 4294967295"
    const QString property =
        display.run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_DESKTOP")});
    const qsizetype equals = property.indexOf(QLatin1Char('='));
    bool ok = false;
    const quint32 desktop = equals < 0 ? 0 : property.mid(equals + 1).trimmed().toUInt(&ok);
    if (ok)
        result.desktop = desktop;
    return result;
}

constexpr quint32 everyDesktop = 0xFFFFFFFF;

class OwnWindowsOnStockDesktops : public ::testing::TestWithParam<StockWindowManager::Kind> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        PrivateDesktop::widgetApplication();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(folder.isValid());
        display.stopWindowManager();
        windowManager = std::make_unique<StockWindowManager>(display, GetParam());
        ASSERT_TRUE(windowManager->isRunning()) << windowManager->problem().toStdString();
    }

    void TearDown() override
    {
        windowManager.reset();
        // The other tests of this program run under the display's own openbox.
        display.startWindowManager();
    }

    PrivateDesktop& display = PrivateDesktop::shared();
    std::unique_ptr<StockWindowManager> windowManager;
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    X11OwnWindows ownWindows;
};

TEST_P(OwnWindowsOnStockDesktops, TheSwitcherShowsOnTheDesktopOfTheUserAndStaysOnEveryDesktop)
{
    PrivateDisplayDesktop desktop(display.displayName(), qtScreens());
    WindowService windowService(desktop);
    ModeStore store(folder.filePath(QStringLiteral("modes.json")), preferences, Clock::system(), windowService);
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Deep work");
    store.setModes({mode});
    Palette palette(store, preferences, qtScreens, {}, &ownWindows);

    for (const int userDesktop : {2, 1}) {
        SCOPED_TRACE(userDesktop);
        ASSERT_TRUE(windowManager->switchToDesktop(userDesktop));
        palette.toggle();
        ASSERT_TRUE(palette.isShowing());
        const WId panel = palette.panel()->winId();
        EXPECT_TRUE(pumpUntil([&] { return outside(display, panel).viewable; }, 10000))
            << "on screen, on the desktop the user is on";
        EXPECT_TRUE(pumpUntil([&] { return outside(display, panel).desktop == everyDesktop; }, 10000))
            << "then on every desktop";
        EXPECT_EQ(windowManager->currentDesktop(), userDesktop) << "the user was not taken elsewhere";
        EXPECT_TRUE(pumpUntil([&] { return palette.panel()->isActiveWindow(); }, 10000)) << "it has the keyboard";
        EXPECT_TRUE(display.run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(panel), QStringLiteral("_NET_WM_STATE")})
                        .contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")))
            << "and stays out of the taskbar";

        palette.toggle();
        EXPECT_TRUE(pumpUntil([&] { return !outside(display, panel).viewable; }, 10000));
    }
}

TEST_P(OwnWindowsOnStockDesktops, TheBannerAndThePopoverAreLeftOutOfTheDesktopsAndShowWhereTheUserIs)
{
    ASSERT_TRUE(windowManager->switchToDesktop(2));

    FakeClock clock;
    ManualWorkQueues queues(clock);
    HUD hud(queues, clock, preferences, qtScreens);
    hud.show(QStringLiteral("Saved"), QStringLiteral("Deep work"));
    queues.advance(150ms);
    ASSERT_NE(hud.panel(), nullptr);
    const WId banner = hud.panel()->winId();
    EXPECT_TRUE(pumpUntil([&] { return outside(display, banner).viewable; }, 10000));
    EXPECT_TRUE(outside(display, banner).overrideRedirect);

    StatusPopover popover;
    popover.setContent(std::make_unique<QLabel>(QStringLiteral("Modes")));
    popover.showAt(QRect(700, 0, 24, 24));
    const WId window = popover.winId();
    EXPECT_TRUE(pumpUntil([&] { return outside(display, window).viewable; }, 10000));
    EXPECT_TRUE(outside(display, window).overrideRedirect);
    EXPECT_EQ(windowManager->currentDesktop(), 2);
    popover.close();
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, OwnWindowsOnStockDesktops,
                         ::testing::Values(StockWindowManager::Kind::xfwm4, StockWindowManager::Kind::openbox),
                         [](const ::testing::TestParamInfo<StockWindowManager::Kind>& param) {
                             return StockWindowManager::name(param.param).toStdString();
                         });

} // namespace
