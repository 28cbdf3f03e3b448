// The update window as the application object opens it: each of its actions does what the
// window promises.

#include "core/PreferenceKeys.h"
#include "core/WindowIds.h"
#include "services/Updates.h"
#include "support/SimCommandServices.h"
#include "support/TestApplication.h"
#include "ui/NBButton.h"
#include "ui/UpdateView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The same release is presented again after Later, Escape and Skip, so each way of closing must
// leave the window able to reopen, and a skipped version must not stop present().
TEST(UpdateWindow, LaterSkipAndDownloadCloseTheWindowEachWithItsEffect)
{
    ensureApplication();
    SimCommandServices services;
    Updates& updates = services.application.updates();
    const UpdateRelease release{QStringLiteral("3.1"), QUrl(QStringLiteral("https://quorvant.example/Quorvant.zip")),
                                QStringLiteral("Notes")};
    const auto shown = [&]() -> UpdateView& {
        updates.present(release);
        auto* view = qobject_cast<UpdateView*>(services.host.content(WindowIds::update));
        EXPECT_NE(view, nullptr);
        EXPECT_TRUE(services.host.window(WindowIds::update)->isVisible());
        EXPECT_EQ(services.host.window(WindowIds::update)->windowTitle(), QStringLiteral("Quorvant"));
        return *view;
    };
    // Closing hides the window but leaves it with the host: the pointer is followed without a null
    // check.
    const auto closed = [&] { return !services.host.window(WindowIds::update)->isVisible(); };

    shown().laterButton()->click();
    EXPECT_TRUE(closed());
    // This has to run before the skip below, because the preferences are shared by the whole test.
    EXPECT_FALSE(PreferenceKeys::updateSkippedVersion.read(services.preferences).has_value());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent() delivers at once, so the result can be checked without running an event loop.
    QApplication::sendEvent(&shown(), &escape);
    EXPECT_TRUE(closed());

    shown().skipButton()->click();
    EXPECT_TRUE(closed());
    EXPECT_EQ(PreferenceKeys::updateSkippedVersion.read(services.preferences), QStringLiteral("3.1"));

    shown().downloadButton()->click();
    EXPECT_TRUE(closed());
    // Comparing the whole list also shows that Later, Escape and Skip opened no address.
    EXPECT_EQ(services.opened, QList<QUrl>{release.url});
}

} // namespace
