#include "modes/Focus.h"

#include "platform/DesktopPicture.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One picture per screen, with every set recorded.
class FakePicture final : public DesktopPicture {
public:
    std::optional<QString> picture(int screen) override
    {
        return shown.contains(screen) ? std::optional<QString>(shown.value(screen)) : std::nullopt;
    }
    bool setPicture(int screen, const QString& path) override
    {
        sets.append({screen, path});
        shown.insert(screen, path);
        return true;
    }

    QHash<int, QString> shown;
    QList<std::pair<int, QString>> sets;
};

WindowSnapshot window(const QString& bundleID)
{
    WindowSnapshot snapshot;
    snapshot.bundleID = bundleID;
    snapshot.appName = bundleID;
    return snapshot;
}

AppRef ref(const QString& bundleID)
{
    return AppRef{bundleID, bundleID};
}

class FocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        desktop.setScreens(ScreenList{{ScreenInfo{{0, 0, 1440, 900}, {0, 25, 1440, 875}},
                                       ScreenInfo{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}}},
                                      0});
    }
    QString file(const QString& name)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    AppHandle app(qint64 pid, const QString& bundleID, const QString& name = {})
    {
        return desktop.addApp(SimAppSpec{pid, bundleID, name});
    }
    QList<AppHandle> terminated() const
    {
        QList<AppHandle> handles;
        for (const SimRequest& request : desktop.requests(SimRequest::Kind::terminate))
            handles.append(request.app);
        return handles;
    }

    QTemporaryDir dir;
    FakeClock clock;
    SimDesktop desktop{clock};
    FakePicture picture;
    Preferences preferences{QDir(dir.path()).filePath(QStringLiteral("preferences.json"))};
    Focus focus{desktop, picture, preferences};
};

TEST_F(FocusTest, QuitsListedAppsEveryInstanceButNeverOnesTheModeArranges)
{
    const AppHandle mail1 = app(10, QStringLiteral("thunderbird"));
    const AppHandle editor = app(11, QStringLiteral("code"));
    const AppHandle mail2 = app(12, QStringLiteral("thunderbird"));
    app(13, QStringLiteral("firefox"));

    Mode mode;
    mode.windows = {window(QStringLiteral("code"))};
    mode.quitApps = QList<AppRef>{ref(QStringLiteral("code")), ref(QStringLiteral("thunderbird")),
                                  ref(QStringLiteral("not-running"))};
    focus.closeApps(mode);

    EXPECT_EQ(terminated(), (QList<AppHandle>{mail1, mail2}));
    EXPECT_TRUE(desktop.hasApp(editor));
}

TEST_F(FocusTest, NoQuitListQuitsNothing)
{
    app(10, QStringLiteral("thunderbird"));
    focus.closeApps(Mode{});
    EXPECT_TRUE(terminated().isEmpty());
}

TEST_F(FocusTest, ClosableAppsSkipsOwnFileManagerAndTheModesAppsSortedByName)
{
    app(1, QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Files"));
    app(2, QStringLiteral("quorvant"), QStringLiteral("Quorvant"));
    app(3, QStringLiteral("zeal"), QStringLiteral("zeal"));
    app(4, QStringLiteral("code"), QStringLiteral("Code"));
    app(5, QStringLiteral("thunderbird"), QStringLiteral("Thunderbird"));
    app(6, QStringLiteral("Alacritty"), QStringLiteral("alacritty"));
    app(7, QStringLiteral("helper"), QStringLiteral("Helper"));
    desktop.addApp(SimAppSpec{8, QStringLiteral("tray-thing"), QStringLiteral("Tray"), false});
    app(9, QString(), QStringLiteral("No identity"));
    app(10, QStringLiteral("zeal-dev"), QStringLiteral("Zeal"));

    Mode mode;
    mode.windows = {window(QStringLiteral("code"))};
    mode.quitApps = QList<AppRef>{ref(QStringLiteral("thunderbird"))};

    const QList<AppRef> expected = {
        {QStringLiteral("Alacritty"), QStringLiteral("alacritty")},
        {QStringLiteral("helper"), QStringLiteral("Helper")},
        {QStringLiteral("zeal"), QStringLiteral("zeal")}, // equal names keep the running order
        {QStringLiteral("zeal-dev"), QStringLiteral("Zeal")},
    };
    EXPECT_EQ(focus.closableApps(mode), expected);
}

TEST_F(FocusTest, PictureAThenBThenNoneRestoresTheUsersPictureAndForgetsIt)
{
    const QString own = file(QStringLiteral("own.png"));
    const QString a = file(QStringLiteral("a.png"));
    const QString b = file(QStringLiteral("b.png"));
    picture.shown = {{0, own}, {1, QStringLiteral("/elsewhere/second.png")}};

    focus.setWallpaper(a);
    EXPECT_EQ(preferences.text(Focus::savedPictureKey), own);
    EXPECT_EQ(picture.shown.value(0), a);
    EXPECT_EQ(picture.shown.value(1), a);

    focus.setWallpaper(b);
    EXPECT_EQ(preferences.text(Focus::savedPictureKey), own); // saved before the first picture only
    EXPECT_EQ(picture.shown.value(0), b);

    focus.setWallpaper(std::nullopt);
    EXPECT_FALSE(preferences.contains(Focus::savedPictureKey));
    EXPECT_EQ(picture.shown.value(0), own);
    EXPECT_EQ(picture.shown.value(1), own);

    // Nothing saved any more: a further mode without a picture changes nothing.
    picture.sets.clear();
    focus.setWallpaper(std::nullopt);
    EXPECT_TRUE(picture.sets.isEmpty());
}

TEST_F(FocusTest, AScreenAlreadyShowingThePictureIsNotSetAgain)
{
    const QString a = file(QStringLiteral("a.png"));
    picture.shown = {{0, a}, {1, QStringLiteral("/elsewhere/second.png")}};

    focus.setWallpaper(a);

    EXPECT_EQ(picture.sets, (QList<std::pair<int, QString>>{{1, a}}));
}

TEST_F(FocusTest, AMissingPictureFileCountsAsNone)
{
    const QString own = file(QStringLiteral("own.png"));
    const QString a = file(QStringLiteral("a.png"));
    picture.shown = {{0, own}, {1, own}};
    focus.setWallpaper(a);

    focus.setWallpaper(QDir(dir.path()).filePath(QStringLiteral("gone.png")));

    EXPECT_FALSE(preferences.contains(Focus::savedPictureKey));
    EXPECT_EQ(picture.shown.value(0), own);
}

TEST_F(FocusTest, ASavedPictureThatIsGoneIsForgottenAndTheCurrentOneStays)
{
    const QString a = file(QStringLiteral("a.png"));
    preferences.setText(Focus::savedPictureKey, QDir(dir.path()).filePath(QStringLiteral("deleted.png")));
    picture.shown = {{0, a}, {1, a}};

    focus.setWallpaper(std::nullopt);

    EXPECT_FALSE(preferences.contains(Focus::savedPictureKey));
    EXPECT_TRUE(picture.sets.isEmpty());
}

TEST_F(FocusTest, WithoutScreensNothingIsSavedOrSet)
{
    desktop.setScreens(ScreenList{});
    picture.shown = {{0, QStringLiteral("/own.png")}};

    focus.setWallpaper(file(QStringLiteral("a.png")));

    EXPECT_FALSE(preferences.contains(Focus::savedPictureKey));
    EXPECT_TRUE(picture.sets.isEmpty());
}

TEST_F(FocusTest, AnUnknownCurrentPictureIsNotSaved)
{
    const QString a = file(QStringLiteral("a.png"));
    focus.setWallpaper(a);
    EXPECT_FALSE(preferences.contains(Focus::savedPictureKey));
    EXPECT_EQ(picture.sets.size(), 2);
}

} // namespace
