/*
 * Drives Focus, which quits apps for a mode and swaps desktop pictures, against a simulated
 * desktop and preferences in a temporary directory. A picture change is queued, so the fixture's
 * setWallpaper runs the queues before a test looks at the outcome. The first mode picture saves
 * what the user had, later ones leave that record alone, and a switch without a picture puts it
 * back and clears it once the desktop accepts. The record lives in the preferences, so a second
 * Focus can finish the job. The last two tests repeat the round trip through the XFCE and
 * GSettings backends.
 */
#include "modes/Focus.h"

#include "core/PreferenceKeys.h"
#include "modes/RememberedPictures.h"
#include "platform/DesktopPicture.h"
#include "platform/GSettingsDesktopPicture.h"
#include "platform/Preferences.h"
#include "platform/XfceDesktopPicture.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/sim/SimDesktop.h"
#include "support/DesktopSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <string>

namespace {

// Pictures by monitor, with every set recorded. Screen i is monitors[i]; screens past the list
// (all of them, when it is empty) share the one picture of a desktop that keeps one for all,
// shown under the empty name.
class FakePicture final : public DesktopPicture {
public:
    // The name is the key for the tables below. Screens without a name share the empty key, so
    // setting one of them changes what the others show. With the default list, screens 0 and 1 are
    // DP-1 and HDMI-1, and screen 2 has the empty name.
    QString monitor(int screen) override { return screen < monitors.size() ? monitors.at(screen) : QString(); }
    std::optional<QString> picture(int screen) override
    {
        const QString name = monitor(screen);
        // No entry means that the picture is unknown, which the caller must be able to tell from a
        // picture with an empty path.
        return shown.contains(name) ? std::optional<QString>(shown.value(name)) : std::nullopt;
    }
    bool setPicture(int screen, const QString& path) override
    {
        // Recorded before the refusal check, so sets holds attempts while shown tells what was
        // accepted.
        sets.append({screen, path});
        if (refuses)
            return false;
        shown.insert(monitor(screen), path);
        return true;
    }
    // A monitor showing no picture file tells its setting, when it has one.
    std::optional<QString> setting(int screen) override
    {
        // A shown picture hides the setting, and setPicture leaves the settings entry in place. So
        // a monitor with a setting reports it until a mode picture is set, then reports nothing
        // until restoreSetting takes that picture away.
        const QString name = monitor(screen);
        if (shown.contains(name) || !settings.contains(name))
            return std::nullopt;
        return settings.value(name);
    }
    bool restoreSetting(int screen, const QString& setting) override
    {
        restored.append({screen, setting});
        if (refuses)
            return false;
        // Without this removal picture() would go on returning the mode's file, and setting()
        // would stay silent after a successful restore.
        shown.remove(monitor(screen));
        settings.insert(monitor(screen), setting);
        return true;
    }

    QStringList monitors{QStringLiteral("DP-1"), QStringLiteral("HDMI-1")};
    // Keyed by monitor name and not by screen number, so when the monitors are reordered each
    // picture moves along with its monitor.
    QHash<QString, QString> shown;
    QHash<QString, QString> settings;
    QList<std::pair<int, QString>> sets;
    QList<std::pair<int, QString>> restored;
    bool refuses = false; // takes nothing, as a desktop whose tool does not answer
};

// xfconf-query over settings kept in memory: xfconf properties by path.
class FakeXfconf final : public CommandRunner {
public:
    Result run(const QString& program, const QStringList& arguments, int) override
    {
        const qsizetype n = arguments.size();
        // The number of arguments tells the three calls apart: three with -l last lists the
        // properties, four reads one property, and six with -s before the last writes one. The
        // property path stands at index 3 and a new value at index 5.
        if (program == QLatin1String("xfconf-query") && n == 3 && arguments.at(2) == QLatin1String("-l"))
            return ok(QStringList(values.keys()).join(QLatin1Char('\n')) + QLatin1Char('\n'));
        if (program == QLatin1String("xfconf-query") && n == 4 && values.contains(arguments.at(3)))
            return ok(values.value(arguments.at(3)) + QLatin1Char('\n'));
        if (program == QLatin1String("xfconf-query") && n == 6 && arguments.at(4) == QLatin1String("-s")) {
            // A write also creates a property that was not there, so a backend writing to a wrong
            // path leaves an extra entry, which comparing the whole map reveals.
            values.insert(arguments.at(3), arguments.at(5));
            return ok({});
        }
        // Reached by another program, another argument shape or a read of a property that does not
        // exist. The 1 in place of the 0 from ok() marks the failure.
        return Result{true, 1, {}};
    }

    // Sorted by path, so the listing has a fixed order.
    QMap<QString, QString> values;

private:
    static Result ok(const QString& output) { return Result{true, 0, output.toUtf8()}; }
};

// "name = value" lines sorted by name, so a failure shows which monitor got what.
template <typename Pictures>
std::string described(const Pictures& pictures)
{
    QStringList lines;
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        lines.append(it.key() + QStringLiteral(" = ") + it.value());
    // QHash iterates in no fixed order, so two equal tables could otherwise give different texts.
    lines.sort();
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Screens of 1920 by 1080 in a row, with the usable area equal to the full frame: of two screens,
// the second starts at x = 1920. mainIndex is taken as given and has to be below count.
ScreenList screens(int count, int mainIndex = 0)
{
    ScreenList list;
    for (int i = 0; i < count; ++i)
        list.screens.append(ScreenInfo{{i * 1920.0, 0, 1920, 1080}, {i * 1920.0, 0, 1920, 1080}});
    list.mainIndex = mainIndex;
    return list;
}

// The identifier doubles as the app name; title, position and the other fields keep their
// defaults.
WindowSnapshot window(const QString& bundleID)
{
    WindowSnapshot snapshot;
    snapshot.bundleID = bundleID;
    snapshot.appName = bundleID;
    return snapshot;
}

// Uses the identifier for both fields, as window() does, so a reference and a window for one app
// carry equal names.
AppRef ref(const QString& bundleID)
{
    return AppRef{bundleID, bundleID};
}

// Holds the world around one Focus. gtest builds a new fixture for each test, so remembered
// pictures and running apps do not carry over from one test to the next.
class FocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body; without the directory neither the picture
        // files nor the preferences could be written.
        ASSERT_TRUE(dir.isValid());
        // Two screens with the first as main, matching the two monitors of FakePicture: screen 0
        // is DP-1 and screen 1 is HDMI-1.
        desktop.setScreens(ScreenList{{ScreenInfo{{0, 0, 1440, 900}, {0, 25, 1440, 875}},
                                       ScreenInfo{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}}},
                                      0});
    }
    // Creates an empty file, or empties an existing one, and returns its path. The content does
    // not matter, but the file has to exist, because Focus treats a path without a file as no
    // picture. The check is an EXPECT since a gtest ASSERT cannot stand in a function that returns
    // a value.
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
    // Keeps the order of the recorded requests and any repeats, so comparing the list also checks
    // that no app is asked twice.
    QList<AppHandle> terminated() const
    {
        QList<AppHandle> handles;
        for (const SimRequest& request : desktop.requests(SimRequest::Kind::terminate))
            handles.append(request.app);
        return handles;
    }

    // Sets the picture and waits for the change to end.
    void setWallpaper(Focus& target, const std::optional<QString>& path)
    {
        target.setWallpaper(path);
        // The change is only queued until the queues run; looking at the pictures before that
        // would see the old state. A pending count other than zero means that part of the change
        // is unfinished and would leak into the test's next step.
        queues.runAll();
        EXPECT_EQ(target.pictureChangesPending(), 0);
    }
    void setWallpaper(const std::optional<QString>& path) { setWallpaper(focus, path); }
    // What the preferences remember of the pictures before the first mode picture, by place.
    QMap<QString, OwnPictures> remembered() const { return RememberedPictures::read(preferences).places; }
    static OwnPicture ownPicture(const QString& path) { return OwnPicture{OwnPicture::Form::picture, path}; }

    // The order of these members matters, since they are built from top to bottom and destroyed in
    // reverse. preferences needs the path of dir, queues and desktop need clock, and focus is
    // built from four of the members above it, so it comes last.
    QTemporaryDir dir;
    FakeClock clock;
    ManualWorkQueues queues{clock};
    SimDesktop desktop{clock};
    FakePicture picture;
    Preferences preferences{QDir(dir.path()).filePath(QStringLiteral("preferences.json"))};
    Focus focus{desktop, picture, preferences, queues};
};

// The editor is both in the mode's windows and in its quit list, and the windows win. Thunderbird
// runs twice, as 10 and 12, and both instances get a request. An entry that is not running is
// passed over, and firefox stays because the quit list does not name it.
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

// Mode{} carries no quit list at all, and its absence must not be read as a wish to quit whatever
// the mode does not arrange.
TEST_F(FocusTest, NoQuitListQuitsNothing)
{
    app(10, QStringLiteral("thunderbird"));
    focus.closeApps(Mode{});
    EXPECT_TRUE(terminated().isEmpty());
}

// Of the ten apps four remain. Nautilus and quorvant are dropped by identity, code because the
// mode arranges it, thunderbird because the quit list already has it, number 8 because of the
// false in its description, and number 9 because its identifier is empty.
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

    // Sorting ignores case: alacritty, Helper, zeal, Zeal. By character code, Helper and Zeal
    // would come before alacritty. The two names that differ only in case stay in the order they
    // were added, 3 before 10.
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
    // second.png is never created, so HDMI-1 starts with a picture whose file cannot be found.
    // That decides what it gets back at the end.
    picture.shown = {{QStringLiteral("DP-1"), own}, {QStringLiteral("HDMI-1"), QStringLiteral("/elsewhere/second.png")}};

    setWallpaper(a);
    // The record is looked up under the empty place, where main holds what the main screen showed
    // before.
    EXPECT_EQ(remembered().value(QString()).main, ownPicture(own));
    EXPECT_EQ(picture.shown.value(QStringLiteral("DP-1")), a);
    EXPECT_EQ(picture.shown.value(QStringLiteral("HDMI-1")), a);

    setWallpaper(b);
    EXPECT_EQ(remembered().value(QString()).main, ownPicture(own)); // saved before the first picture only
    EXPECT_EQ(picture.shown.value(QStringLiteral("DP-1")), b);

    setWallpaper(std::nullopt);
    EXPECT_TRUE(remembered().isEmpty());
    EXPECT_EQ(picture.shown.value(QStringLiteral("DP-1")), own);
    // Its own picture is no file here: the main screen's instead.
    EXPECT_EQ(picture.shown.value(QStringLiteral("HDMI-1")), own);

    // Nothing saved any more: a further mode without a picture changes nothing.
    picture.sets.clear();
    setWallpaper(std::nullopt);
    EXPECT_TRUE(picture.sets.isEmpty());
}

TEST_F(FocusTest, AScreenAlreadyShowingThePictureIsNotSetAgain)
{
    const QString a = file(QStringLiteral("a.png"));
    picture.shown = {{QStringLiteral("DP-1"), a}, {QStringLiteral("HDMI-1"), QStringLiteral("/elsewhere/second.png")}};

    setWallpaper(a);

    // Screen 0 already shows a and gets no call; the single recorded call is for screen 1.
    EXPECT_EQ(picture.sets, (QList<std::pair<int, QString>>{{1, a}}));
}

TEST_F(FocusTest, AMissingPictureFileCountsAsNone)
{
    const QString own = file(QStringLiteral("own.png"));
    const QString a = file(QStringLiteral("a.png"));
    picture.shown = {{QStringLiteral("DP-1"), own}, {QStringLiteral("HDMI-1"), own}};
    setWallpaper(a);

    // gone.png is only a path here. The result must be the same as for no picture: own goes back
    // and the record is cleared, and the picture a does not stay.
    setWallpaper(QDir(dir.path()).filePath(QStringLiteral("gone.png")));

    EXPECT_TRUE(remembered().isEmpty());
    EXPECT_EQ(picture.shown.value(QStringLiteral("DP-1")), own);
}

TEST_F(FocusTest, ASavedPictureThatIsGoneIsForgottenAndTheCurrentOneStays)
{
    const QString a = file(QStringLiteral("a.png"));
    // Writes the single-picture key directly, with a path that has no file. Forgetting must remove
    // this key as well, or later switches would come upon the dead path again.
    preferences.setText(PreferenceKeys::wallpaperBeforeQuorvant.key, QDir(dir.path()).filePath(QStringLiteral("deleted.png")));
    picture.shown = {{QStringLiteral("DP-1"), a}, {QStringLiteral("HDMI-1"), a}};

    setWallpaper(std::nullopt);

    EXPECT_TRUE(remembered().isEmpty());
    EXPECT_FALSE(preferences.contains(PreferenceKeys::wallpaperBeforeQuorvant.key));
    EXPECT_TRUE(picture.sets.isEmpty());
}

TEST_F(FocusTest, WithoutScreensNothingIsSavedOrSet)
{
    // With no screens there is no main screen to read, so neither a record nor a call to the
    // backend may result, although DP-1 still has an entry in shown.
    desktop.setScreens(ScreenList{});
    picture.shown = {{QStringLiteral("DP-1"), QStringLiteral("/own.png")}};

    setWallpaper(file(QStringLiteral("a.png")));

    EXPECT_TRUE(remembered().isEmpty());
    EXPECT_FALSE(preferences.contains(PreferenceKeys::wallpaperBeforeQuorvant.key));
    EXPECT_TRUE(picture.sets.isEmpty());
}

TEST_F(FocusTest, AnUnknownCurrentPictureIsNotSaved)
{
    // shown and settings are both empty, so picture() and setting() have nothing to tell. Not
    // knowing the old picture must not hold up the mode's own: both screens are still set, hence
    // two calls.
    const QString a = file(QStringLiteral("a.png"));
    setWallpaper(a);
    EXPECT_TRUE(remembered().isEmpty());
    EXPECT_EQ(picture.sets.size(), 2);
}

// The user's own picture cannot be read: a later switch must not take the first mode's picture
// for it, and the switch to a mode without a picture puts nothing back.
TEST_F(FocusTest, AModesPictureIsNeverTakenForTheUsersOwn)
{
    const QString a = file(QStringLiteral("a.png"));
    const QString b = file(QStringLiteral("b.png"));

    setWallpaper(a);
    // By now picture() returns a for both monitors. That is what the first switch set, so it must
    // not enter the record.
    setWallpaper(b);
    EXPECT_TRUE(remembered().isEmpty());
    // Emptied so that the check below sees only calls made by the switch without a picture.
    picture.sets.clear();
    setWallpaper(std::nullopt);

    EXPECT_TRUE(picture.sets.isEmpty());
    EXPECT_EQ(picture.shown.value(QStringLiteral("DP-1")), b);
}

// Where a screen shows no picture file, the setting it tells goes back as it was.
TEST_F(FocusTest, ASettingThatIsNoPictureFileGoesBackAsItWas)
{
    const QString second = file(QStringLiteral("second.png"));
    // DP-1 has only a setting and HDMI-1 only a picture, so one round trip covers both ways back:
    // restoreSetting for screen 0 and setPicture for screen 1.
    picture.settings = {{QStringLiteral("DP-1"), QStringLiteral("default wallpaper")}};
    picture.shown = {{QStringLiteral("HDMI-1"), second}};

    setWallpaper(file(QStringLiteral("a.png")));
    // A second mode picture checks that the saved setting survives. At this point setting()
    // answers nothing for DP-1, since the first mode picture hides it, so saving again would lose
    // it.
    setWallpaper(file(QStringLiteral("b.png")));
    setWallpaper(std::nullopt);

    EXPECT_EQ(picture.restored, (QList<std::pair<int, QString>>{{0, QStringLiteral("default wallpaper")}}));
    EXPECT_FALSE(picture.shown.contains(QStringLiteral("DP-1")));
    EXPECT_EQ(picture.shown.value(QStringLiteral("HDMI-1")), second);
    EXPECT_TRUE(remembered().isEmpty());
}

// A desktop that does not take the user's pictures back (its tool does not answer) keeps them
// remembered, also across a restart, and the next switch to a mode without a picture puts them
// back.
TEST_F(FocusTest, PicturesTheDesktopDidNotTakeBackGoBackAtTheNextSwitchWithoutAPicture)
{
    const QString own = file(QStringLiteral("own.png"));
    const QString a = file(QStringLiteral("a.png"));
    picture.shown = {{QStringLiteral("DP-1"), own}, {QStringLiteral("HDMI-1"), own}};
    setWallpaper(a);

    // The backend now refuses, so both monitors stay at a and the record has to stay too. Clearing
    // it before the outcome is known would lose own for good.
    picture.refuses = true;
    setWallpaper(std::nullopt);
    EXPECT_EQ(picture.shown.value(QStringLiteral("DP-1")), a);
    EXPECT_EQ(remembered().value(QString()).main, ownPicture(own));

    picture.refuses = false;
    // A new Focus has only the preferences to go by, which makes it stand for a restarted program.
    Focus restarted(desktop, picture, preferences, queues);
    setWallpaper(restarted, std::nullopt);
    EXPECT_EQ(picture.shown.value(QStringLiteral("DP-1")), own);
    EXPECT_EQ(picture.shown.value(QStringLiteral("HDMI-1")), own);
    EXPECT_TRUE(remembered().isEmpty());
}

TEST_F(FocusTest, EachMonitorGetsItsOwnPictureBack)
{
    const QString dp = QStringLiteral("DP-1");
    const QString hdmi = QStringLiteral("HDMI-1");
    const QString shared; // the one picture of a desktop that keeps one for all screens
    // Each row plays one round trip, with short names that are turned into file paths below. The
    // expected pictures go by monitor name, so a mix-up between screens shows. In the last row
    // one.png is deleted: DP-1 has nothing to go back to and keeps the mode picture, while HDMI-1
    // still gets two.png.
    const struct {
        const char* what;
        QStringList monitorsBefore; // by screen, while the mode picture is set
        int mainBefore;
        QHash<QString, QString> own;
        QStringList gone; // pictures deleted before the switch back
        QStringList monitorsAfter;
        QHash<QString, QString> expected;
    } cases[] = {
        {"two monitors, each its own picture", {dp, hdmi}, 0, {{dp, "one"}, {hdmi, "two"}}, {}, {dp, hdmi}, {{dp, "one"}, {hdmi, "two"}}},
        {"the main screen is the second one", {dp, hdmi}, 1, {{dp, "one"}, {hdmi, "two"}}, {}, {dp, hdmi}, {{dp, "one"}, {hdmi, "two"}}},
        {"one picture for all screens", {}, 0, {{shared, "one"}}, {}, {}, {{shared, "one"}}},
        {"the screens come back in another order", {dp, hdmi}, 0, {{dp, "one"}, {hdmi, "two"}}, {}, {hdmi, dp}, {{dp, "one"}, {hdmi, "two"}}},
        {"a monitor connected since gets the main screen's", {dp}, 0, {{dp, "one"}}, {}, {dp, hdmi}, {{dp, "one"}, {hdmi, "one"}}},
        {"a monitor whose picture was unknown gets the main screen's", {dp, hdmi}, 0, {{dp, "one"}}, {}, {dp, hdmi}, {{dp, "one"}, {hdmi, "one"}}},
        {"a monitor whose picture is gone gets the main screen's", {dp, hdmi}, 0, {{dp, "one"}, {hdmi, "two"}}, {"two"}, {dp, hdmi}, {{dp, "one"}, {hdmi, "one"}}},
        {"with the main screen's gone the others still come back", {dp, hdmi}, 0, {{dp, "one"}, {hdmi, "two"}}, {"one"}, {dp, hdmi}, {{dp, "mode"}, {hdmi, "two"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QHash<QString, QString> paths;
        // Created anew for each row, since the row before may have deleted one of them.
        for (const char* name : {"one", "two", "mode"})
            paths.insert(QString::fromLatin1(name), file(QString::fromLatin1(name) + QStringLiteral(".png")));
        picture.monitors = c.monitorsBefore;
        picture.shown.clear();
        for (auto it = c.own.cbegin(); it != c.own.cend(); ++it)
            picture.shown.insert(it.key(), paths.value(it.value()));
        // An empty monitor list stands for a desktop with one shared picture. Such a desktop still
        // has screens, so two are used.
        desktop.setScreens(screens(c.monitorsBefore.isEmpty() ? 2 : int(c.monitorsBefore.size()), c.mainBefore));

        setWallpaper(paths.value(QStringLiteral("mode")));
        // Deleted only after the mode picture is set, so the record already points at the files
        // that now vanish.
        for (const QString& name : c.gone)
            QFile::remove(paths.value(name));
        picture.monitors = c.monitorsAfter;
        // The first screen is main again here, whatever mainBefore was. In the row with the
        // swapped order that makes HDMI-1 the main screen, and each monitor must still get its
        // picture by name.
        desktop.setScreens(screens(c.monitorsAfter.isEmpty() ? 2 : int(c.monitorsAfter.size())));
        setWallpaper(std::nullopt);

        QHash<QString, QString> expected;
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            expected.insert(it.key(), paths.value(it.value()));
        EXPECT_EQ(described(picture.shown), described(expected));
        // Also a precondition for the next row: a leftover record would keep that row from saving
        // its own pictures.
        EXPECT_TRUE(remembered().isEmpty());
    }
}

TEST_F(FocusTest, APictureSavedByAnEarlierVersionGoesBackOnEveryScreen)
{
    // Earlier versions saved the main screen's picture alone.
    const QString own = file(QStringLiteral("own.png"));
    const QString a = file(QStringLiteral("a.png"));
    // Only this key is present, with no pictures by monitor, so the one path has to serve both
    // screens. It must be gone after use, or a later switch would restore it again.
    preferences.setText(PreferenceKeys::wallpaperBeforeQuorvant.key, own);
    picture.shown = {{QStringLiteral("DP-1"), a}, {QStringLiteral("HDMI-1"), a}};

    setWallpaper(std::nullopt);

    EXPECT_EQ(picture.shown.value(QStringLiteral("DP-1")), own);
    EXPECT_EQ(picture.shown.value(QStringLiteral("HDMI-1")), own);
    EXPECT_TRUE(remembered().isEmpty());
    EXPECT_FALSE(preferences.contains(PreferenceKeys::wallpaperBeforeQuorvant.key));
}

TEST_F(FocusTest, XfceGetsEachMonitorsPictureBack)
{
    const QString one = file(QStringLiteral("one.png"));
    const QString two = file(QStringLiteral("two.png"));
    const QString mode = file(QStringLiteral("mode.png"));
    // The monitor name follows this prefix without a separator: eDP-1 gives
    // /backdrop/screen0/monitoreDP-1/workspace0/last-image.
    const QString xfce = QStringLiteral("/backdrop/screen0/monitor");
    // XFCE keeps one per monitor and workspace.
    const QMap<QString, QString> own = {{xfce + "eDP-1/workspace0/last-image", one},
                                        {xfce + "eDP-1/workspace1/last-image", one},
                                        {xfce + "HDMI-1/workspace0/last-image", two}};
    FakeXfconf tools;
    // A copy, so own stays as the reference while the backend changes the values in tools.
    tools.values = own;
    // The backend gets the monitor names from this function, in screen order: screen 0 is eDP-1
    // with two workspaces, screen 1 is HDMI-1 with one.
    XfceDesktopPicture backend(tools, [] { return QStringList{QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")}; });
    Focus desktopFocus(desktop, backend, preferences, queues);

    setWallpaper(desktopFocus, mode);
    // Covers workspace1 too: a mode picture set on the first workspace alone would leave one.png
    // in this loop.
    for (const QString& value : tools.values)
        EXPECT_EQ(value, mode);
    setWallpaper(desktopFocus, std::nullopt);

    EXPECT_EQ(described(tools.values), described(own));
}

// The GSettings desktops as they are: gsettings with their schemas, the values kept by dconf on
// a session bus of the test's own.
TEST_F(FocusTest, EachGSettingsDesktopGetsTheUsersOwnSettingsBackAsTheyWere)
{
    // Serves as the command runner both for the backend and for the test's own reads and writes,
    // so they work on the same settings.
    DesktopSession gsettings;
    ASSERT_TRUE(gsettings.isRunning()) << gsettings.problem().toStdString();
    const QString own = file(QStringLiteral("own.png"));
    // The space in the name forces encoding: the URI ends in own%20dark.png, so a value encoded
    // twice or not at all would not match.
    const QString ownDark = file(QStringLiteral("own dark.png"));
    const QString mode = file(QStringLiteral("mode.png"));
    auto uri = [](const QString& path) { return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded); };
    const QString pictureUri = QStringLiteral("picture-uri");
    const QString darkUri = QStringLiteral("picture-uri-dark");
    const QString filename = QStringLiteral("picture-filename");
    // Both maps of a row have the same keys, since only the keys of own are read back. On GNOME
    // the mode picture goes into the light and the dark key, but the user had a different value in
    // each, so putting one value back into both would fail.
    const struct {
        const char* what;
        GSettingsDesktopPicture::Setting setting;
        QMap<QString, QString> own;  // by key, the value as gsettings gives it
        QMap<QString, QString> mode; // while the mode's picture shows
    } cases[] = {
        {"MATE with a picture", GSettingsDesktopPicture::mate(), {{filename, own}}, {{filename, mode}}},
        {"MATE with a plain colour", GSettingsDesktopPicture::mate(), {{filename, QString()}}, {{filename, mode}}},
        {"Cinnamon with a plain colour", GSettingsDesktopPicture::cinnamon(), {{pictureUri, QString()}}, {{pictureUri, uri(mode)}}},
        {"GNOME with a light and a dark picture", GSettingsDesktopPicture::gnome(), {{pictureUri, uri(own)}, {darkUri, uri(ownDark)}}, {{pictureUri, uri(mode)}, {darkUri, uri(mode)}}},
        {"GNOME with a plain colour in the light style", GSettingsDesktopPicture::gnome(), {{pictureUri, QString()}, {darkUri, uri(ownDark)}}, {{pictureUri, uri(mode)}, {darkUri, uri(mode)}}},
    };
    // Asks the tool for each key and undoes the quoting of its output. Anything that does not
    // parse becomes a question mark, so a failed read shows as a mismatch and cannot pass for an
    // empty value.
    auto values = [&gsettings](const GSettingsDesktopPicture::Setting& setting, const QStringList& keys) {
        QMap<QString, QString> found;
        for (const QString& key : keys) {
            const CommandRunner::Result result =
                gsettings.run(QStringLiteral("gsettings"), {QStringLiteral("get"), setting.schema, key});
            found.insert(key, GSettingsDesktopPicture::parseVariantString(QString::fromUtf8(result.output).trimmed())
                                  .value_or(QStringLiteral("?")));
        }
        return found;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // variantString puts the value into the quoted form the tool takes. A failed write ends
        // the whole test, since the comparisons below would be against values that were never set.
        for (auto it = c.own.cbegin(); it != c.own.cend(); ++it) {
            ASSERT_TRUE(gsettings
                            .run(QStringLiteral("gsettings"), {QStringLiteral("set"), c.setting.schema, it.key(),
                                                               GSettingsDesktopPicture::variantString(it.value())})
                            .succeeded());
        }
        GSettingsDesktopPicture backend(gsettings, c.setting);
        // Backend and Focus are new for each row but the preferences are shared, so a record left
        // by one desktop would be taken up by the next.
        Focus desktopFocus(desktop, backend, preferences, queues);

        setWallpaper(desktopFocus, mode);
        EXPECT_EQ(described(values(c.setting, c.own.keys())), described(c.mode));
        setWallpaper(desktopFocus, std::nullopt);

        EXPECT_EQ(described(values(c.setting, c.own.keys())), described(c.own));
        EXPECT_TRUE(remembered().isEmpty());
    }
}

} // namespace
