// The Modes page on a real X display: the program's own application object over the X11
// platform of a private Xvfb with openbox, windows from the project's test client, frames read
// from outside through xwininfo. The page's widgets themselves are drawn off screen.

#include "settings/x11/SettingsOnX11.h"
#include "support/DesktopTestKit.h"
#include "support/TestApplication.h"
#include "support/X11CommandStack.h"

#include "modes/Displays.h"
#include "modes/ModeStore.h"
#include "settings/ModeDetail.h"
#include "settings/ModesTab.h"
#include "settings/SettingsPages.h"
#include "settings/SettingsState.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <memory>

namespace {

// Couples a real page with real client windows, so that a saved frame can be checked against what
// another process sees. The base class opens the display and reads the screens, and this class
// adds the services the page is built from and the page widget itself.
class ModesPageX11Test : public SettingsOnX11 {
protected:
    void SetUp() override
    {
        SettingsOnX11::SetUp();
        // An ASSERT that fails in the base SetUp() returns only from that function, so without
        // this check the services would start with no display or folder behind them.
        if (HasFatalFailure())
            return;
        startServices();
    }

    void TearDown() override
    {
        // The page is destroyed before stop(), so it never stands on services that have already
        // been stopped.
        m_widget.reset();
        stop();
    }

    ModesTab* openPage()
    {
        m_widget = application.settingsPages().build(SettingsTab::modes);
        // The fixture keeps ownership in m_widget, and the caller borrows the pointer until the
        // next openPage() or TearDown(). The cast gives null if the built widget is no ModesTab,
        // which is why the test asserts on the result.
        return dynamic_cast<ModesTab*>(m_widget.get());
    }

    AppHandle startClient(const QString& wmClass, const QStringList& windowSpecs)
    {
        QStringList arguments{QStringLiteral("--class"), wmClass};
        // Each spec becomes its own --window argument, so one client process opens as many windows
        // as there are specs.
        for (const QString& spec : windowSpecs)
            arguments << QStringLiteral("--window") << spec;
        return driver->startClient(arguments, wmClass, wmClass.toLower());
    }

    std::unique_ptr<QWidget> m_widget;
};

TEST_F(ModesPageX11Test, UpdateWithCurrentLayoutStoresTheOuterFramesOfTheModesAppsUnderTheDisplaysOfNow)
{
    // Only the first two windows qualify: the third is 40 × 40 and the fourth is minimised. A
    // frame reads width x height + x + y, so One is 700 × 500 at (40, 60).
    const AppHandle notes = startClient(QStringLiteral("QuorvantNotes"),
                                        {QStringLiteral("title=One;frame=700x500+40+60"),
                                         QStringLiteral("title=Two;frame=600x400+800+120"),
                                         QStringLiteral("title=Tiny;frame=40x40+10+10"),
                                         QStringLiteral("title=Away;frame=500x400+100+100;minimized")});
    const AppHandle chat = startClient(QStringLiteral("QuorvantChat"), {QStringLiteral("title=Chat;frame=640x420+300+540")});
    const AppHandle other = startClient(QStringLiteral("QuorvantOther"), {QStringLiteral("title=Else;frame=400x300+900+600")});
    driver->settle();
    const QList<WindowId> notesWindows = driver->windowIds(notes);
    const QList<WindowId> chatWindows = driver->windowIds(chat);
    ASSERT_EQ(notesWindows.size(), 4);
    ASSERT_EQ(chatWindows.size(), 1);
    ASSERT_FALSE(driver->windowIds(other).isEmpty());

    // A mode of the two applications, saved elsewhere on other displays.
    Mode desk;
    desk.id = QUuid::createUuid();
    desk.name = QStringLiteral("Desk");
    // The mode lists Chat before Notes with frames unlike those on screen, so stale values or the
    // old order would show up after the update.
    desk.windows = {WindowSnapshot{QStringLiteral("QuorvantChat"), QStringLiteral("Chat"), QString(), 0, 0, 0, 800, 600},
                    WindowSnapshot{QStringLiteral("QuorvantNotes"), QStringLiteral("Notes"), QString(), 0, 800, 0, 800, 600}};
    const QString otherDisplays = QStringLiteral("2560x1440");
    desk.layouts = QMap<QString, QList<WindowSnapshot>>{{otherDisplays, desk.windows}};
    store->setModes({desk});
    application.settings().setSelection(desk.id);
    ModesTab* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->editor(), nullptr);

    page->editor()->updateButton()->click();

    const Mode updated = store->modes().value(0);
    // Notes' two usable windows come first and then Chat's, although the mode had Chat first: the
    // update does not keep the stored order.
    const QList<WindowId> expected{notesWindows[0], notesWindows[1], chatWindows[0]};
    ASSERT_EQ(updated.windows.size(), expected.size()) << "small and minimised windows and other apps stay out";
    for (qsizetype k = 0; k < expected.size(); ++k) {
        const WindowSnapshot& saved = updated.windows[k];
        const QRectF frame(saved.x, saved.y, saved.width, saved.height);
        const QRect outside = driver->externalFrame(expected[k]);
        EXPECT_TRUE(within(outside, frame, 3)) << saved.title.toStdString() << " saved at " << describe(frame)
                                               << ", xwininfo says " << describe(QRectF(outside));
    }
    EXPECT_EQ(updated.windows[0].title, QStringLiteral("One"));
    EXPECT_EQ(updated.windows[2].bundleID, QStringLiteral("QuorvantChat"));
    ASSERT_TRUE(updated.layouts.has_value());
    // The new frames must also be filed under the key of the present display, 1600x1000, beside
    // the untouched 2560x1440 entry.
    EXPECT_EQ(updated.layouts->value(Displays::signature(screens)), updated.windows);
    EXPECT_EQ(updated.layouts->value(otherDisplays), desk.windows) << "other display sets keep their arrangement";
    EXPECT_EQ(Displays::signature(screens), QStringLiteral("1600x1000"));
}

} // namespace
