// The quick switcher on a real X display with openbox: opened while a test client is the
// active window, it takes the keyboard focus, and what is typed from outside reaches its
// search field.

#include "support/DesktopTestKit.h"
#include "support/PrivateDesktop.h"
#include "support/X11DesktopDriver.h"

#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/x11/X11OwnWindows.h"
#include "ui/Palette.h"
#include "ui/PaletteList.h"
#include "ui/PaletteModel.h"
#include "ui/PaletteRow.h"
#include "ui/PaletteView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <functional>

namespace {

// Runs the event loop until `done` holds or the deadline (which only ends a test that would
// hang) has passed.
bool pumpUntil(const std::function<bool()>& done, int deadlineMs = 30000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

Mode named(const QString& name)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    return mode;
}

QStringList rowTitles(const Palette& palette)
{
    QStringList titles;
    for (const PaletteRow* row : palette.view()->list()->rows())
        titles.append(row->title());
    return titles;
}

TEST(SwitcherOnX11, TakesTheKeyboardFromTheActiveApplication)
{
    PrivateDesktop& display = PrivateDesktop::shared();
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    PrivateDesktop::widgetApplication();
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));

    X11DesktopDriver driver;
    TestAppSpec spec;
    spec.wmClass = QStringLiteral("switcher-focus");
    spec.windows = {TestWindowSpec{QStringLiteral("Editor"), QRect(100, 100, 500, 400)}};
    const AppHandle app = driver.startApp(spec);
    const QList<WindowId> windows = driver.windowIds(app);
    ASSERT_EQ(windows.size(), 1);
    const WindowId client = windows.first();
    const auto clientIsActive = [&] { return activeWindow(display) == client; };
    driver.desktop().activate(app);
    ASSERT_TRUE(pumpUntil(clientIsActive)) << "the test client must be active first";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Preferences preferences(folder.filePath(QStringLiteral("preferences.json")));
    WindowService windowService(driver.desktop());
    ModeStore store(folder.filePath(QStringLiteral("modes.json")), preferences, Clock::system(), windowService);
    store.setModes({named(QStringLiteral("Deep work")), named(QStringLiteral("Coding")), named(QStringLiteral("Decode"))});
    QList<Mode> applied;
    // Built as the program builds it: the window manager is asked as a pager would, so that
    // focus-stealing prevention does not weigh the toolkit's timestamp of the last input.
    X11OwnWindows ownWindows;
    Palette palette(
        store, preferences, qtScreens, [&applied](const Mode& mode) { applied.append(mode); }, &ownWindows);

    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        palette.toggle();
        ASSERT_TRUE(palette.isShowing());
        const quint64 panel = palette.panel()->winId();
        EXPECT_TRUE(pumpUntil([&] { return activeWindow(display) == panel && palette.panel()->isActiveWindow(); }))
            << "the window manager names the switcher as the active window";
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(palette.view()->searchField()));

        display.run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                                QStringLiteral("co")});
        EXPECT_TRUE(pumpUntil([&] { return palette.model().query() == QStringLiteral("co"); }))
            << palette.model().query().toStdString();
        EXPECT_EQ(rowTitles(palette), (QStringList{QStringLiteral("Coding"), QStringLiteral("Decode")}));

        if (showing == 1) {
            display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
            EXPECT_TRUE(pumpUntil([&] { return !palette.isShowing(); })) << "Escape hides the switcher";
            // Give the focus back to the client, as a user would before the next hot key.
            driver.desktop().activate(app);
            ASSERT_TRUE(pumpUntil(clientIsActive));
        } else {
            display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
            EXPECT_TRUE(pumpUntil([&] { return !applied.isEmpty(); }));
            ASSERT_EQ(applied.size(), 1);
            EXPECT_EQ(applied.first().name, QStringLiteral("Decode"));
            EXPECT_FALSE(palette.isShowing());
        }
    }
    EXPECT_TRUE(applied.size() == 1);
    driver.stopApp(app);
}

} // namespace
