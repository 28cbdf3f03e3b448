/*
 * Checks the idle time read from private X servers: it grows while nothing happens, drops after a
 * pointer move, and is empty when no server answers. Each test starts its own display, so input
 * elsewhere can't disturb the count.
 */
#include "platform/x11/X11IdleTime.h"

#include "support/PrivateDesktop.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

// Waits (bounded) until the display has seen no input for at least `seconds`.
std::optional<double> idleAtLeast(X11IdleTime& idle, double seconds)
{
    std::optional<double> value;
    // 200 tries with 50 ms pauses sleep for ten seconds at most. An empty reading ends the wait at
    // once; after the last try the value may still be below `seconds`, so callers check it.
    for (int attempt = 0; attempt < 200; ++attempt) {
        value = idle.idleSeconds();
        if (!value || *value >= seconds)
            return value;
        QThread::msleep(50);
    }
    return value;
}

TEST(X11IdleTime, FollowsTheUsersInput)
{
    PrivateDesktop display(PrivateDesktop::Options{.windowManager = false});
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    X11IdleTime idle(display.displayName());

    // A full second idle leaves room for the later reading to be clearly smaller.
    const std::optional<double> before = idleAtLeast(idle, 1.0);
    ASSERT_TRUE(before.has_value());
    ASSERT_GE(*before, 1.0);

    display.run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("31"), QStringLiteral("17")});
    const std::optional<double> after = idle.idleSeconds();
    ASSERT_TRUE(after.has_value());
    EXPECT_LT(*after, *before);
    EXPECT_GE(*after, 0.0);
}

TEST(X11IdleTime, IsUnknownWithoutAnAnsweringServer)
{
    X11IdleTime nowhere(QByteArrayLiteral(":65000"));
    EXPECT_FALSE(nowhere.idleSeconds().has_value());

    PrivateDesktop display(PrivateDesktop::Options{.windowManager = false});
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    X11IdleTime idle(display.displayName(), std::chrono::milliseconds(200));
    // This reading proves the connection worked, so the empty one below comes from the pause.
    ASSERT_TRUE(idle.idleSeconds().has_value());
    display.pauseServer();
    EXPECT_FALSE(idle.idleSeconds().has_value());
    display.resumeServer();
}

} // namespace
