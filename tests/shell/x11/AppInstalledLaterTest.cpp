// An application installed while the program runs, on a real X display: its desktop entry is
// written into the session's XDG_DATA_HOME after the program has read the installed entries.
// The gallery's recipe becomes available at its next opening, and a switch to the mode it
// makes launches the application, knows its window by the entry's StartupWMClass and places it.

#include "support/DesktopTestKit.h"
#include "support/TemporaryDataFolders.h"
#include "support/X11CommandStack.h"

#include "modes/ModeRecipe.h"
#include "ui/TemplateGalleryModel.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

constexpr QSize screenSize{1280, 800};
const QString editorClass = QStringLiteral("QuorvantCode");

class AppInstalledLaterTest : public ::testing::Test, protected X11CommandStack {
protected:
    AppInstalledLaterTest()
        : X11CommandStack(PrivateDesktop::Options{true, screenSize})
    {
    }

    void SetUp() override
    {
        PrivateDesktop::widgetApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_TRUE(data.isValid());
        // Before the program reads its entries, which it does when it starts below.
        data.makeCurrent();
        ASSERT_TRUE(readScreens());
        start(AppActions::Hooks{[] {}, [](const QString&, const QString&) {},
                                [](const QList<WindowSnapshot>&, AppActions::SaveHandler, std::function<void()>) {
                                    return std::make_unique<QWidget>();
                                }});
    }

    void TearDown() override { stop(); }

    static ModeRecipe coding()
    {
        for (const ModeRecipe& recipe : ModeRecipe::all()) {
            if (recipe.id == QLatin1String("coding"))
                return recipe;
        }
        return {};
    }

    // Whether the "coding" recipe is available in a gallery opened now.
    bool codingAvailable()
    {
        const TemplateGalleryModel opening{application.installed()};
        return coding().isAvailable(application.installed());
    }

    std::optional<RunningApp> runningEditor()
    {
        for (const RunningApp& app : mainDesktop->runningApps()) {
            if (app.bundleID() == QLatin1String("code"))
                return app;
        }
        return std::nullopt;
    }

    TemporaryDataFolders data;
};

TEST_F(AppInstalledLaterTest, TheGalleryOffersItAndASwitchLaunchesAndPlacesIt)
{
    AppCatalog& catalog = platform.appCatalog();
    EXPECT_FALSE(catalog.installedApp(QStringLiteral("code")));
    EXPECT_FALSE(codingAvailable());

    // The entry starts the test client on the private display; its window's class is not the
    // entry's ID, so only StartupWMClass ties the two.
    const QByteArray exec = "env DISPLAY=" + display.displayName() + " " + QByteArray(QUORVANT_TESTCLIENT)
                          + " --class " + editorClass.toUtf8() + " --title Editor --geometry 400x300+700+400";
    ASSERT_TRUE(data.install(QStringLiteral("code"),
                             "Name=Code\nExec=" + exec + "\nStartupWMClass=" + editorClass.toUtf8() + "\n"));
    ASSERT_TRUE(pumpUntil([&] { return catalog.installedApp(QStringLiteral("code")).has_value(); }, 10000));
    EXPECT_TRUE(codingAvailable()) << "the next opening of the gallery offers it";

    Mode mode = coding().makeMode(application.installed());
    ASSERT_EQ(mode.windows.size(), 1);
    EXPECT_EQ(mode.windows.first().bundleID, QStringLiteral("code"));
    EXPECT_TRUE(mode.launchMissingApps);
    // Placed where the mode's one window says rather than by the recipe's template.
    mode.layoutTemplate.reset();
    const QRectF target(100, 80, 640, 480);
    mode.windows.first().setFrame(target);
    ASSERT_FALSE(runningEditor());

    actions->apply(mode, false);
    std::optional<RunningApp> editor;
    ASSERT_TRUE(pumpUntil([&] { return (editor = runningEditor()).has_value(); }, 15000))
        << "the switch launches the newly installed application";
    EXPECT_EQ(editor->name, QStringLiteral("Code"));
    const QList<WindowId> editorWindows = mainDesktop->windows(editor->handle).value_or(QList<WindowId>());
    ASSERT_EQ(editorWindows.size(), 1);
    EXPECT_TRUE(pumpUntil([&] { return within(driver->externalFrame(editorWindows.first()), target); }, 15000))
        << "at " << describe(driver->externalFrame(editorWindows.first())) << ", expected " << describe(target);

    mainDesktop->terminate(editor->handle);
    EXPECT_TRUE(pumpUntil([&] { return !runningEditor(); }, 10000));
}

} // namespace
