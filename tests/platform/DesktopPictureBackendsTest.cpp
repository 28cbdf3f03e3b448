/*
 * Checks how the desktop's picture is read and set on the supported desktops, mostly through the
 * commands that the backends hand to a CommandRunner. Fake runners record these commands and give
 * prepared answers, while two of the GSettings tests run the real gsettings in a DesktopSession. A
 * backend turns the index of a screen into the desktop's own key, monitor or script, and turns the
 * answer back into a path. SessionDesktopPicture sits above the backends and sends a picture to
 * the root window when the desktop does not take it.
 */
#include "platform/DesktopsOwnPicture.h"
#include "platform/GSettingsDesktopPicture.h"
#include "platform/LxqtDesktopPicture.h"
#include "platform/PlasmaDesktopPicture.h"
#include "platform/ProcessCommandRunner.h"
#include "platform/SessionDesktopPicture.h"
#include "platform/XfceDesktopPicture.h"
#include "support/DesktopSession.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Records every command and answers from a table keyed by the joined argument list.
class FakeRunner final : public CommandRunner {
public:
    // One command as it was run. The defaulted comparison lets a test compare the whole recorded
    // list with the expected one, order included.
    struct Call {
        QString program;
        QStringList arguments;
        bool operator==(const Call&) const = default;
    };

    Result run(const QString& program, const QStringList& arguments, int) override
    {
        calls.append(Call{program, arguments});
        // The program is not part of the key, so a test writes "get <schema> <key>" without
        // "gsettings" in front.
        const QString key = arguments.join(QLatin1Char(' '));
        // Failing commands are looked at before the answers, so a test can make a command fail
        // whose answer is still in the table.
        if (failing.contains(key))
            return Result{true, 1, {}};
        // A command without an answer succeeds with empty output. Commands that set something
        // therefore need no entry in the table, and a read without one looks like an empty value.
        return Result{true, 0, answers.value(key).toUtf8()};
    }

    QList<Call> calls;
    QHash<QString, QString> answers;
    QStringList failing;
};

const QString schema = QStringLiteral("org.gnome.desktop.background");

TEST(GSettingsDesktopPicture, SetsBothPictureKeysAsQuotedFileUris)
{
    FakeRunner runner;
    GSettingsDesktopPicture picture(runner, GSettingsDesktopPicture::gnome());

    EXPECT_TRUE(picture.setPicture(0, QStringLiteral("/home/u/My Pictures/it's.png")));

    // The path goes through two steps: as a URI its space becomes %20, and as quoted text for
    // gsettings its apostrophe gets a backslash. The doubled backslash here is C++ spelling for a
    // single one.
    const QString value = QStringLiteral("'file:///home/u/My%20Pictures/it\\'s.png'");
    const QList<FakeRunner::Call> expected = {
        {QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-uri"), value}},
        {QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-uri-dark"), value}},
    };
    EXPECT_EQ(runner.calls, expected);
}

TEST(GSettingsDesktopPicture, ReadsTheLightKeyAsAPath)
{
    FakeRunner runner;
    // The answer has the form gsettings prints: in single quotes and with a line end. Both have to
    // go before the URI is decoded, which turns "a%20b.jpg" into "a b.jpg".
    runner.answers.insert(QStringLiteral("get ") + schema + QStringLiteral(" picture-uri"),
                          QStringLiteral("'file:///usr/share/backgrounds/a%20b.jpg'\n"));
    GSettingsDesktopPicture picture(runner, GSettingsDesktopPicture::gnome());

    EXPECT_EQ(picture.picture(0), QStringLiteral("/usr/share/backgrounds/a b.jpg"));
    EXPECT_EQ(picture.picture(1), QStringLiteral("/usr/share/backgrounds/a b.jpg")); // one for all screens
    ASSERT_FALSE(runner.calls.isEmpty());
    EXPECT_EQ(runner.calls.first().arguments, (QStringList{QStringLiteral("get"), schema, QStringLiteral("picture-uri")}));
}

TEST(GSettingsDesktopPicture, UnknownWhenTheValueIsNoLocalFileOrTheToolFails)
{
    FakeRunner runner;
    const QString key = QStringLiteral("get ") + schema + QStringLiteral(" picture-uri");
    GSettingsDesktopPicture picture(runner, GSettingsDesktopPicture::gnome());

    // A remote picture has no path on this machine, so the result is an empty optional and not the
    // address.
    runner.answers.insert(key, QStringLiteral("'https://example.com/a.jpg'\n"));
    EXPECT_FALSE(picture.picture(0));
    runner.failing.append(key);
    EXPECT_FALSE(picture.picture(0));
}

TEST(GSettingsDesktopPicture, VariantStringsRoundTrip)
{
    for (const QString& text : {QStringLiteral("plain"), QStringLiteral("it's"), QStringLiteral("back\\slash"),
                                QStringLiteral("")}) {
        // The parser returns an optional, so the empty string has to come back as a value that is
        // present and empty; an unset optional would not compare equal to it.
        EXPECT_EQ(GSettingsDesktopPicture::parseVariantString(GSettingsDesktopPicture::variantString(text)), text)
            << text.toStdString();
    }
    // This is how gsettings prints an empty list of strings: a valid value, but not a string, so
    // there is nothing to return.
    EXPECT_FALSE(GSettingsDesktopPicture::parseVariantString(QStringLiteral("@as []")));
}

// HDMI-1 is listed before eDP-1, while the tests name the screens the other way round, so a match
// by position would pick the wrong monitor. The color-style and desktop-icons lines are there to
// be passed over.
const QString listing = QStringLiteral(
    "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
    "/backdrop/screen0/monitorHDMI-1/workspace1/last-image\n"
    "/backdrop/screen0/monitoreDP-1/workspace0/color-style\n"
    "/backdrop/screen0/monitoreDP-1/workspace0/last-image\n"
    "/desktop-icons/style\n");

// Asks for the list of properties in the desktop's channel. Joined with spaces, these arguments
// are also the key under which the fake runner keeps the listing.
QStringList listArguments()
{
    return {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")};
}

TEST(XfceDesktopPicture, SetsEveryWorkspaceOfTheScreensMonitor)
{
    FakeRunner runner;
    runner.answers.insert(listArguments().join(QLatin1Char(' ')), listing);
    // The function gives the output names in the order of the screen indexes: screen 0 is eDP-1
    // and screen 1 is HDMI-1.
    XfceDesktopPicture picture(runner, [] { return QStringList{QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")}; });

    EXPECT_TRUE(picture.setPicture(1, QStringLiteral("/pics/sea.png")));

    auto set = [](const QString& property) {
        return FakeRunner::Call{QStringLiteral("xfconf-query"),
                                {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), property,
                                 QStringLiteral("-s"), QStringLiteral("/pics/sea.png")}};
    };
    // First the listing, then one command for each last-image property of HDMI-1, in the order
    // listed. The properties of eDP-1 must not be touched.
    const QList<FakeRunner::Call> expected = {
        {QStringLiteral("xfconf-query"), listArguments()},
        set(QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image")),
        set(QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace1/last-image")),
    };
    EXPECT_EQ(runner.calls, expected);
}

TEST(XfceDesktopPicture, ReadsTheScreensFirstWorkspace)
{
    FakeRunner runner;
    runner.answers.insert(listArguments().join(QLatin1Char(' ')), listing);
    // Only the property of eDP-1 has an answer. Reading HDMI-1 succeeds with empty output, which
    // has to count as no picture known.
    runner.answers.insert(QStringLiteral("-c xfce4-desktop -p /backdrop/screen0/monitoreDP-1/workspace0/last-image"),
                          QStringLiteral("/usr/share/backgrounds/xfce/blue.png\n"));
    XfceDesktopPicture picture(runner, [] { return QStringList{QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")}; });

    EXPECT_EQ(picture.picture(0), QStringLiteral("/usr/share/backgrounds/xfce/blue.png"));
    EXPECT_FALSE(picture.picture(1)); // no answer for HDMI-1: empty value
}

TEST(XfceDesktopPicture, NumberedMonitorsAndUnknownScreens)
{
    FakeRunner runner;
    runner.answers.insert(listArguments().join(QLatin1Char(' ')),
                          QStringLiteral("/backdrop/screen0/monitor0/image-path\n"
                                         "/backdrop/screen0/monitor0/workspace0/last-image\n"
                                         "/backdrop/screen0/monitor1/workspace0/last-image\n"));
    // "Virtual-1" matches neither monitor0 nor monitor1, so the index of the screen has to be used
    // as the number instead.
    XfceDesktopPicture picture(runner, [] { return QStringList{QStringLiteral("Virtual-1")}; });

    // Older releases number the monitors.
    EXPECT_TRUE(picture.setPicture(1, QStringLiteral("/p.png")));
    // The arguments are "-c", the channel, "-p" and then the property, which makes it number 3
    // counted from zero.
    EXPECT_EQ(runner.calls.last().arguments.at(3), QStringLiteral("/backdrop/screen0/monitor1/workspace0/last-image"));

    // A screen matching no monitor sets them all.
    runner.calls.clear();
    EXPECT_TRUE(picture.setPicture(5, QStringLiteral("/p.png")));
    EXPECT_EQ(runner.calls.size(), 3);
}

// monitor() names a monitor only when the screen really matches one, by output name or by number.
// Where it finds none it gives an empty string, although setPicture() still sets all monitors in
// that case.
TEST(XfceDesktopPicture, EachScreenIsNamedAfterTheMonitorItReadsAndSets)
{
    const QString numbered = QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image\n"
                                            "/backdrop/screen0/monitor1/workspace0/last-image\n");
    const struct {
        const char* what;
        QString listing;
        QStringList screenNames;
        int screen;
        QString monitor;
    } cases[] = {
        {"by output name", listing, {QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")}, 1, QStringLiteral("monitorHDMI-1")},
        {"the first by output name", listing, {QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")}, 0, QStringLiteral("monitoreDP-1")},
        {"numbered by older releases", numbered, {QStringLiteral("Virtual-1")}, 1, QStringLiteral("monitor1")},
        {"an output XFCE does not list", listing, {QStringLiteral("DP-3")}, 0, QString()},
        {"a screen past every monitor", numbered, {}, 5, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeRunner runner;
        runner.answers.insert(listArguments().join(QLatin1Char(' ')), c.listing);
        // The lambda holds its own copy of the names, so it does not depend on the table's row.
        const QStringList names = c.screenNames;
        XfceDesktopPicture picture(runner, [names] { return names; });
        EXPECT_EQ(picture.monitor(c.screen), c.monitor);
    }
}

TEST(XfceDesktopPicture, RelativePathsBecomeAbsoluteSoTheyAreNeverOptions)
{
    FakeRunner runner;
    runner.answers.insert(listArguments().join(QLatin1Char(' ')), listing);
    XfceDesktopPicture picture(runner, [] { return QStringList{QStringLiteral("eDP-1")}; });

    picture.setPicture(0, QStringLiteral("-rf.png"));
    // The picture's path follows "-s" as the last argument. With a slash in front it can't be read
    // as another option, and the file name itself stays as it was.
    const QString value = runner.calls.last().arguments.last();
    EXPECT_TRUE(value.startsWith(QLatin1Char('/'))) << value.toStdString();
    EXPECT_TRUE(value.endsWith(QLatin1String("/-rf.png")));
}

TEST(XfceDesktopPicture, NothingToSetWhenTheChannelHasNoPictures)
{
    FakeRunner runner;
    // With no answers in the table the listing succeeds but is empty. It is the lack of a
    // last-image property, not a failed tool, that makes all three calls below report nothing.
    XfceDesktopPicture picture(runner, [] { return QStringList{QStringLiteral("eDP-1")}; });
    EXPECT_FALSE(picture.setPicture(0, QStringLiteral("/p.png")));
    EXPECT_FALSE(picture.picture(0));
    EXPECT_FALSE(XfceDesktopPicture::available(runner));
}

// Builds the expected URI with all special characters encoded: "it's #1.png" becomes
// "it's%20%231.png". An unencoded "#" would begin a fragment and cut the path short.
QString fileUri(const QString& path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// What gsettings holds under the key, as the string it prints.
QString stored(DesktopSession& session, const QString& settingsSchema, const QString& key)
{
    const CommandRunner::Result result =
        session.run(QStringLiteral("gsettings"), {QStringLiteral("get"), settingsSchema, key});
    // The question mark stands for output that is no string at all. An empty string would not do,
    // because a test below expects exactly that when no picture is set.
    return GSettingsDesktopPicture::parseVariantString(QString::fromUtf8(result.output).trimmed()).value_or(QStringLiteral("?"));
}

// gsettings as each desktop has it: the schemas installed, the values kept by dconf.
TEST(GSettingsDesktopPicture, EachDesktopsKeysTakeThePictureInTheirFormAndGiveBackTheOneBefore)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Takes the place of the fake runner: it is handed to the backends as their CommandRunner, but
    // runs the real tool.
    DesktopSession gsettings;
    ASSERT_TRUE(gsettings.isRunning()) << gsettings.problem().toStdString();
    const QString own = QStringLiteral("/usr/share/backgrounds/own.png");
    // The space, the apostrophe and the "#" make both the quoting and the URI encoding count.
    // Nothing here creates the file; only its path is stored and read back.
    const QString picture = folder.filePath(QStringLiteral("My Pictures/it's #1.png"));
    const struct {
        const char* what;
        GSettingsDesktopPicture::Setting setting;
        QString stored; // the value as gsettings gives it
    } cases[] = {
        {"MATE: a path", GSettingsDesktopPicture::mate(), picture},
        {"Cinnamon: a file URI", GSettingsDesktopPicture::cinnamon(), fileUri(picture)},
        {"GNOME: file URIs, light and dark", GSettingsDesktopPicture::gnome(), fileUri(picture)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without its schema a desktop's settings can't be read or written, so the test stops here
        // and names the missing schema instead of failing at each later step.
        ASSERT_TRUE(GSettingsDesktopPicture::available(gsettings, c.setting))
            << c.setting.schema.toStdString() << " is not installed (scripts/debian-packages-test)";
        GSettingsDesktopPicture backend(gsettings, c.setting);
        // Puts a known picture in place first, which the end of the loop then restores, as a
        // caller would after a temporary change.
        EXPECT_TRUE(backend.setPicture(0, own));
        EXPECT_EQ(backend.picture(0), own);

        EXPECT_TRUE(backend.setPicture(0, picture));
        // A desktop without a dark key has one value to check. For GNOME the dark key is added, as
        // setPicture() must have written the same URI to both.
        QStringList keys{c.setting.key};
        if (!c.setting.darkKey.isEmpty())
            keys.append(c.setting.darkKey);
        // Reads the raw value past the backend. Reading through the backend alone would not show a
        // wrong stored form if it made the same mistake in both directions.
        for (const QString& key : keys)
            EXPECT_EQ(stored(gsettings, c.setting.schema, key).toStdString(), c.stored.toStdString()) << key.toStdString();
        EXPECT_EQ(backend.picture(0), picture);
        EXPECT_EQ(backend.picture(1), picture); // one for all screens

        EXPECT_TRUE(backend.setPicture(0, own));
        EXPECT_EQ(backend.picture(0), own);
    }
}

TEST(GSettingsDesktopPicture, NoPictureAndGnomesDarkPictureAreReadAndSetAsTheyAre)
{
    DesktopSession gsettings;
    ASSERT_TRUE(gsettings.isRunning()) << gsettings.problem().toStdString();
    const QString light = QStringLiteral("/usr/share/backgrounds/own.png");
    const QString dark = QStringLiteral("/usr/share/backgrounds/own-dark.png");

    // A plain colour: the key is empty.
    for (const GSettingsDesktopPicture::Setting& setting :
         {GSettingsDesktopPicture::mate(), GSettingsDesktopPicture::cinnamon(), GSettingsDesktopPicture::gnome()}) {
        SCOPED_TRACE(setting.schema.toStdString());
        GSettingsDesktopPicture backend(gsettings, setting);
        // Sets a picture first, so that the empty value below is seen to replace something and is
        // not just the state at the start.
        ASSERT_TRUE(backend.setPicture(0, light));
        EXPECT_TRUE(backend.setPicture(0, QString()));
        EXPECT_EQ(stored(gsettings, setting.schema, setting.key), QString());
        // An empty string means that the desktop shows no picture, which differs from an unset
        // optional, meaning that the picture is unknown. A caller can thus set "no picture" again
        // later.
        EXPECT_EQ(backend.picture(0), QString());
    }

    GSettingsDesktopPicture gnome(gsettings, GSettingsDesktopPicture::gnome());
    // This writes the light and the dark key alike, so the next step has to change the dark one on
    // its own.
    ASSERT_TRUE(gnome.setPicture(0, light));
    EXPECT_TRUE(gnome.setDarkPicture(dark));
    // Reading goes by the light key, so a change of the dark picture must not show here, neither
    // now nor after it is emptied below.
    EXPECT_EQ(gnome.picture(0), light);
    EXPECT_EQ(gnome.darkPicture(), dark);
    EXPECT_TRUE(gnome.setDarkPicture(QString()));
    EXPECT_EQ(gnome.darkPicture(), QString());
    EXPECT_EQ(gnome.picture(0), light);

    // MATE and Cinnamon keep no dark picture apart.
    GSettingsDesktopPicture mate(gsettings, GSettingsDesktopPicture::mate());
    // Without a dark key the read gives an unset optional and the set is refused, rather than
    // changing the desktop's one picture.
    EXPECT_FALSE(mate.darkPicture());
    EXPECT_FALSE(mate.setDarkPicture(dark));
}

TEST(GSettingsDesktopPicture, APathKeyHoldingNoAbsolutePathIsUnknown)
{
    FakeRunner runner;
    const QString key = QStringLiteral("get org.mate.background picture-filename");
    GSettingsDesktopPicture picture(runner, GSettingsDesktopPicture::mate());

    // MATE's key holds a plain path, so a file URI is not decoded here: it does not begin with a
    // slash and counts as unknown.
    runner.answers.insert(key, QStringLiteral("'file:///usr/share/a.png'\n"));
    EXPECT_FALSE(picture.picture(0));
    // Inserting under the same key replaces the answer above, and the same backend has to give the
    // new value.
    runner.answers.insert(key, QStringLiteral("'/usr/share/backgrounds/mate/desktop/Stripes.png'\n"));
    EXPECT_EQ(picture.picture(0), QStringLiteral("/usr/share/backgrounds/mate/desktop/Stripes.png"));
}

// Answers a command by the first of its answers whose key the command line begins with, and
// says which it was asked to run.
class ToolsRunner final : public CommandRunner {
public:
    Result run(const QString& program, const QStringList& arguments, int) override
    {
        // Here the program is part of the text, unlike in FakeRunner, so an answer can be given
        // for a whole tool or for a single D-Bus destination.
        const QString command = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
        asked.append(command);
        // The first match wins, so where one beginning contains another the longer one has to
        // stand first. "gsettings" alone answers its commands for any schema, reading or setting.
        for (const auto& [begin, answer] : answers) {
            if (command.startsWith(begin))
                return Result{true, 0, answer.toUtf8()};
        }
        // No answer fits: the result has false and -1 where an answered command has true and 0, so
        // the backends take the tool as not answering.
        return Result{false, -1, {}};
    }

    // A list of pairs and not a hash, because the keys are compared as beginnings and their order
    // counts.
    QList<std::pair<QString, QString>> answers;
    QStringList asked;
};

const QString plasmaShell = QStringLiteral("dbus-send --session --print-reply=literal --dest=org.kde.plasmashell");

TEST(DesktopsOwnPicture, EachSessionGetsItsDesktopsOwnSetting)
{
    ToolsRunner tools;
    // The gsettings answer lists the keys of all three desktops at once, so each finds its own.
    // Plasma's answer is an empty list of screens, which is enough to show that its shell answers.
    tools.answers = {
        {QStringLiteral("gsettings"), QStringLiteral("picture-filename\npicture-uri\npicture-uri-dark\n")},
        {QStringLiteral("xfconf-query"), listing},
        {plasmaShell, QStringLiteral("   []\n")},
        {QStringLiteral("dbus-send --session --print-reply=literal --dest=org.pcmanfm.PCManFM"),
         QStringLiteral("   variant       boolean true\n")},
        {QStringLiteral("pcmanfm-qt"), {}},
    };
    const struct {
        const char* session; // $XDG_CURRENT_DESKTOP
        const char* name;
        const char* tool; // how the backend begins to set a picture; "" for the root window
    } cases[] = {
        {"ubuntu:GNOME", "GNOME", "gsettings set org.gnome.desktop.background picture-uri "},
        {"MATE", "MATE", "gsettings set org.mate.background picture-filename "},
        {"X-Cinnamon", "Cinnamon", "gsettings set org.cinnamon.desktop.background picture-uri "},
        {"XFCE", "Xfce", "xfconf-query"},
        {"KDE", "KDE Plasma", "dbus-send"},
        {"kde", "KDE Plasma", "dbus-send"},
        {"LXQt", "LXQt", "pcmanfm-qt --set-wallpaper"},
        {"i3", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        // Splits the variable as sessions write it: "ubuntu:GNOME" gives two names, of which the
        // second is known here. The empty value gives an empty list and not a list with one empty
        // name.
        const QStringList desktops = QString::fromLatin1(c.session).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        EXPECT_EQ(ownPictureDesktop(desktops), QLatin1String(c.name));
        const std::unique_ptr<DesktopPicture> backend = desktopsOwnPicture(desktops, tools);
        // An empty tool in the table means that no backend is expected. The assertion also stops
        // the test before a missing backend could be used.
        ASSERT_EQ(backend != nullptr, *c.tool != '\0');
        if (!backend)
            continue;
        // Choosing the backend has already asked the tools whether they answer. Those commands are
        // dropped, so that the first one left comes from setPicture().
        tools.asked.clear();
        backend->setPicture(0, QStringLiteral("/p.png"));
        // value(0) gives an empty string when nothing was asked, so the check fails instead of
        // reading past the end of the list. For Xfce this first command is the listing, hence only
        // the program's name in the table.
        EXPECT_TRUE(tools.asked.value(0).startsWith(QString::fromLatin1(c.tool))) << tools.asked.value(0).toStdString();
    }
}

TEST(DesktopsOwnPicture, NothingWhileTheDesktopsToolDoesNotAnswer)
{
    ToolsRunner tools;
    tools.answers = {
        // pcmanfm-qt runs as a file manager only.
        {QStringLiteral("dbus-send --session --print-reply=literal --dest=org.pcmanfm.PCManFM"),
         QStringLiteral("   variant       boolean false\n")},
    };
    // KDE and MATE have no answer at all, while LXQt has one that says false. Both must lead to no
    // backend, so a reply alone is not enough.
    for (const char* session : {"KDE", "LXQt", "MATE"}) {
        SCOPED_TRACE(session);
        EXPECT_FALSE(desktopsOwnPicture({QString::fromLatin1(session)}, tools));
    }
}

// The root window's picture, as SessionDesktopPicture's fallback: keeps what it is given unless
// it refuses.
class RootWindow final : public DesktopPicture {
public:
    QString monitor(int) override { return {}; }
    std::optional<QString> picture(int) override { return shown; }
    // A refusal leaves the picture shown before as it was, so a test can tell it from a picture
    // that was taken.
    bool setPicture(int, const QString& path) override
    {
        if (!refuses)
            shown = path;
        return !refuses;
    }

    // Unset until a picture is taken, which lets a test check that the root window was never used.
    std::optional<QString> shown;
    bool refuses = false;
};

// MATE's gsettings as far as SessionDesktopPicture needs it; the real one is tried elsewhere.
// These are the failures: it may not answer, or take a picture without keeping it.
class MateTools final : public CommandRunner {
public:
    Result run(const QString& program, const QStringList& arguments, int) override
    {
        // Both another program and a silent gsettings give the result of a tool that can't be run.
        if (program != QLatin1String("gsettings") || !answers)
            return Result{false, -1, {}};
        if (arguments.value(0) == QLatin1String("list-keys"))
            return Result{true, 0, "picture-filename\n"};
        // The arguments are "set", the schema, the key and the value, so the value is number 3.
        // With keeps unset the command still reports success, and only a later "get" shows that
        // the old value stayed.
        if (arguments.value(0) == QLatin1String("set") && keeps)
            value = arguments.value(3);
        return Result{true, 0, arguments.value(0) == QLatin1String("get") ? value.toUtf8() + '\n' : QByteArray()};
    }

    bool answers = true;
    bool keeps = true;
    // Kept in the quoted form in which gsettings takes and prints it, so the checks on it include
    // the quotes.
    QString value = QStringLiteral("'/own.png'");
};

TEST(SessionDesktopPicture, WhatTheDesktopDoesNotTakeGoesToTheRootWindowAndTheLogSaysSo)
{
    MateTools mate;
    auto owned = std::make_unique<RootWindow>();
    // Ownership moves to the SessionDesktopPicture in the next line. The reference stays valid as
    // long as that object lives, and gives the test a view of the root window.
    RootWindow& root = *owned;
    SessionDesktopPicture picture({QStringLiteral("MATE")}, mate, std::move(owned));
    QStringList log;
    picture.setLog([&log](const QString& line) { log.append(line); });

    // Taken and read back: nothing to say.
    picture.prepareChange();
    EXPECT_TRUE(picture.setPicture(0, QStringLiteral("/a.png")));
    // The new value has arrived in the desktop's own setting, and the root window below was not
    // touched.
    EXPECT_EQ(mate.value, QStringLiteral("'/a.png'"));
    EXPECT_FALSE(root.shown);
    EXPECT_EQ(log, QStringList());

    // Answered but not kept: the root window shows it, and does for the rest of the change.
    mate.keeps = false;
    // The command succeeds but the value read back is still /a.png, which is how the failure is
    // noticed. The result is true nevertheless, because the root window took the picture.
    EXPECT_TRUE(picture.setPicture(0, QStringLiteral("/b.png")));
    EXPECT_EQ(root.shown, QStringLiteral("/b.png"));
    // Reads follow the fallback as well: MATE would still answer /a.png here, which is not what
    // was set last.
    EXPECT_EQ(picture.picture(1), QStringLiteral("/b.png"));
    EXPECT_EQ(log, QStringList{QStringLiteral("desktop picture: MATE did not take /b.png; it goes to the X root window")});

    // The next change asks the desktop again.
    mate.keeps = true;
    // Ends the fallback, so the read below goes to MATE again. It gives /a.png, since /b.png was
    // never kept there.
    picture.prepareChange();
    EXPECT_EQ(picture.picture(0), QStringLiteral("/a.png"));

    // Not answering, and a root window that refuses too.
    mate.answers = false;
    root.refuses = true;
    log.clear();
    picture.prepareChange();
    // False only now that neither place took the picture. The log gets one line for each of the
    // two, in the order they were tried.
    EXPECT_FALSE(picture.setPicture(0, QStringLiteral("/c.png")));
    EXPECT_EQ(log, (QStringList{QStringLiteral("desktop picture: MATE does not answer; /c.png goes to the X root window"),
                                QStringLiteral("desktop picture: the X root window did not take /c.png")}));
}

TEST(SessionDesktopPicture, OnADesktopWithoutAPictureOfItsOwnTheRootWindowIsNoFallback)
{
    MateTools tools;
    auto owned = std::make_unique<RootWindow>();
    RootWindow& root = *owned;
    // "i3" leads to no backend, although these tools would answer for MATE: the session's name
    // decides.
    SessionDesktopPicture picture({QStringLiteral("i3")}, tools, std::move(owned));
    QStringList log;
    picture.setLog([&log](const QString& line) { log.append(line); });

    picture.prepareChange();
    EXPECT_TRUE(picture.setPicture(0, QStringLiteral("/a.png")));
    EXPECT_EQ(root.shown, QStringLiteral("/a.png"));
    // The root window is the normal place for the picture here, so using it is no failure and
    // nothing is logged.
    EXPECT_EQ(log, QStringList());
}

// Plasma's shell as dbus-send reaches it: a read script is answered with the screens' desktops
// as the script prints them; other scripts are kept and succeed, unless the widgets are locked.
class PlasmaShell final : public CommandRunner {
public:
    Result run(const QString& program, const QStringList& arguments, int) override
    {
        // The expected call has six arguments: three options, then the object, the method and the
        // script. Any other call, or a locked shell, gets exit code 1 and no output.
        if (program != QLatin1String("dbus-send") || arguments.size() != 6 || locked)
            return Result{true, 1, {}};
        // dbus-send wants the type in front of an argument, so the script begins after "string:".
        const QString script = arguments.last().mid(QStringLiteral("string:").size());
        // Scripts that read are told by their use of readConfig and are not recorded, so calls
        // holds just the scripts that change something. The blanks and the line end around the
        // JSON are there for the backend to cope with.
        if (script.contains(QLatin1String("readConfig")))
            return Result{true, 0, QByteArrayLiteral("   ") + QJsonDocument(screens).toJson(QJsonDocument::Compact) + '\n'};
        calls.append(arguments);
        return Result{true, 0, QByteArrayLiteral("   \n")};
    }

    // Still has "string:" in front, so the tests look for parts of the script and do not compare
    // it as a whole.
    QString lastScript() const { return calls.isEmpty() ? QString() : calls.last().last(); }

    QJsonArray screens;
    bool locked = false;
    QList<QStringList> calls;
};

// One screen in the form the read script prints. The plugin tells the kind of wallpaper, and the
// default is the one that shows an image.
QJsonObject plasmaScreen(int number, const QRect& geometry, const QString& image,
                         const QString& plugin = QStringLiteral("org.kde.image"))
{
    return QJsonObject{{QStringLiteral("screen"), number}, {QStringLiteral("x"), geometry.x()}, {QStringLiteral("y"), geometry.y()}, {QStringLiteral("width"), geometry.width()}, {QStringLiteral("height"), geometry.height()}, {QStringLiteral("plugin"), plugin}, {QStringLiteral("image"), image}};
}

const QRect left(0, 0, 1920, 1080);
const QRect right(1920, 0, 2560, 1440);
// Qt reports this screen, but plasmaOn() gives Plasma none at that place, which makes it the case
// of an unknown screen.
const QRect elsewhere(5000, 0, 800, 600);

PlasmaDesktopPicture plasmaOn(PlasmaShell& shell)
{
    // Plasma numbers the right screen first (it is primary); Qt lists the left one first.
    shell.screens = {plasmaScreen(2, left, QStringLiteral("/pics/left.png")),
                     plasmaScreen(0, right, QStringLiteral("file:///pics/right%20one.png"))};
    // The picture asks the shell again on each read, so a test may change shell.screens
    // afterwards. The shell has to outlive the picture, hence it is declared first in the tests.
    return PlasmaDesktopPicture(shell, [] { return QList<QRect>{left, right, elsewhere}; });
}

TEST(PlasmaDesktopPicture, EachScreenIsThePlasmaScreenOfTheSameGeometry)
{
    PlasmaShell shell;
    PlasmaDesktopPicture picture = plasmaOn(shell);

    // Matched by geometry and not by index: Qt's screen 0 lies at 0,0 with 1920x1080, which Plasma
    // calls number 2.
    EXPECT_EQ(picture.monitor(0), QStringLiteral("screen2"));
    EXPECT_EQ(picture.monitor(1), QStringLiteral("screen0"));
    EXPECT_EQ(picture.monitor(2), QString());
    // The image may be stored as a plain path, as here, or as a file URI, as on the right screen,
    // where %20 is decoded. For the unknown screen below, Plasma's first is the one numbered 0,
    // although it comes second in the list.
    EXPECT_EQ(picture.picture(0), QStringLiteral("/pics/left.png"));
    EXPECT_EQ(picture.picture(1), QStringLiteral("/pics/right one.png"));
    // A screen Plasma does not show reads Plasma's first.
    EXPECT_EQ(picture.picture(2), QStringLiteral("/pics/right one.png"));

    // A desktop with another kind of wallpaper, or a remote one, has no picture to read.
    shell.screens = {plasmaScreen(0, left, QStringLiteral("/pics/left.png"), QStringLiteral("org.kde.color")),
                     plasmaScreen(1, right, QStringLiteral("https://example.com/a.jpg"))};
    // The image entry still holds a path, but the plugin shows a colour, so that path is not what
    // is on the screen.
    EXPECT_FALSE(picture.picture(0));
    EXPECT_FALSE(picture.picture(1));
}

TEST(PlasmaDesktopPicture, AWallpaperPackageIsThePictureItShowsOnThatScreen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString package = folder.filePath(QStringLiteral("Next"));
    // The files hold no real image, just a few letters, so the size has to come from the file
    // name.
    for (const char* name : {"1920x1080.png", "3840x2160.png", "1280x1024.png"})
        ASSERT_TRUE(TestFiles::writeAll(package + QStringLiteral("/contents/images/") + QLatin1String(name), "png"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Empty/contents/images"))));
    PlasmaShell shell;
    PlasmaDesktopPicture picture = plasmaOn(shell);
    // Replaces the screens that plasmaOn() has filled in, so it has to come after that call. The
    // package is named once as a URI with a slash at the end and once as a plain path, and both
    // must be understood.
    shell.screens = {plasmaScreen(0, left, QUrl::fromLocalFile(package + QLatin1Char('/')).toString()),
                     plasmaScreen(1, right, package),
                     plasmaScreen(2, elsewhere, folder.filePath(QStringLiteral("Empty")))};

    EXPECT_EQ(picture.picture(0), package + QStringLiteral("/contents/images/1920x1080.png")); // made for it
    // The right screen is 2560x1440 and no file has that size, so the largest one is taken, not
    // the 1920x1080 that matches the other screen.
    EXPECT_EQ(picture.picture(1), package + QStringLiteral("/contents/images/3840x2160.png")); // the largest
    // A package without images has no picture to give; the folder itself must not be returned as
    // one.
    EXPECT_FALSE(picture.picture(2));
}

TEST(PlasmaDesktopPicture, SetsThatScreensDesktopOrEveryScreenWhenItIsUnknown)
{
    PlasmaShell shell;
    PlasmaDesktopPicture picture = plasmaOn(shell);

    EXPECT_TRUE(picture.setPicture(0, QStringLiteral("/pics/sea.png")));
    // One script was recorded: whatever the backend read to find the screen is not kept by the
    // shell.
    ASSERT_EQ(shell.calls.size(), 1);
    const QString image = PlasmaDesktopPicture::scriptString(QStringLiteral("file:///pics/sea.png"));
    EXPECT_TRUE(shell.lastScript().contains(QStringLiteral("var image = ") + image + QLatin1Char(';')));
    // The script gets Plasma's own number of the screen, 2, and not Qt's index 0. For Qt's screen
    // 1 it is 0 in the same way.
    EXPECT_TRUE(shell.lastScript().contains(QLatin1String("var only = 2;")));
    EXPECT_TRUE(shell.lastScript().contains(QLatin1String("desktop.writeConfig(\"Image\", image)")));

    EXPECT_TRUE(picture.setPicture(1, QStringLiteral("/pics/sea.png")));
    EXPECT_TRUE(shell.lastScript().contains(QLatin1String("var only = 0;")));
    EXPECT_TRUE(picture.setPicture(2, QStringLiteral("/pics/sea.png")));
    // The third screen has no counterpart in Plasma, and -1 stands for all of them.
    EXPECT_TRUE(shell.lastScript().contains(QLatin1String("var only = -1;")));
}

TEST(PlasmaDesktopPicture, NoPathCanChangeTheScript)
{
    // Paths with characters that mean something in JavaScript: quotes, a backslash, line ends
    // (U+2028 and U+2029 among them), placeholders and letters outside ASCII.
    const QString hostile[] = {
        QStringLiteral("/pics/\"; desktops().forEach(function(d) { d.remove(); }); \".png"),
        QStringLiteral("/pics/it's \\\".png"),
        QStringLiteral("/pics/line\nbreak\r.png"),
        QStringLiteral("/pics/sep\u2028arator\u2029.png"),
        QStringLiteral("/pics/%1 %2 ${x} `t`.png"),
        QStringLiteral("/pics/gr\u00fcn \U0001F305.png"),
    };
    for (const QString& path : hostile) {
        SCOPED_TRACE(path.toStdString());
        const QString literal = PlasmaDesktopPicture::scriptString(path);
        // Nothing but the quotes and plain characters: the literal cannot end early.
        static const QRegularExpression plain(QStringLiteral("^\"([A-Za-z0-9/._-]|\\\\u[0-9a-f]{4})*\"$"));
        EXPECT_TRUE(plain.match(literal).hasMatch()) << literal.toStdString();
        // And it stands for the path itself (a JSON string is read as JavaScript reads it).
        const QJsonDocument read = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(literal).toUtf8());
        // The literal was put in an array so that it forms a whole JSON document. Reading it back
        // shows that the escapes changed only the spelling and lost nothing of the path.
        EXPECT_EQ(read.array().at(0).toString(), path);

        PlasmaShell shell;
        PlasmaDesktopPicture picture = plasmaOn(shell);
        EXPECT_TRUE(picture.setPicture(0, path));
        // The script holds the file URI and not the bare path, so the expected literal is built
        // from the URI with the same escaping.
        EXPECT_TRUE(shell.lastScript().contains(PlasmaDesktopPicture::scriptString(QUrl::fromLocalFile(path).toString())));
    }
}

TEST(PlasmaDesktopPicture, ALockedShellTellsNothingAndTakesNothing)
{
    PlasmaShell shell;
    PlasmaDesktopPicture picture = plasmaOn(shell);
    // Locked only after the screens are filled in, so the empty results below come from the
    // refused calls and not from a lack of screens.
    shell.locked = true;

    EXPECT_FALSE(PlasmaDesktopPicture::available(shell));
    EXPECT_EQ(picture.monitor(0), QString());
    EXPECT_FALSE(picture.picture(0));
    EXPECT_FALSE(picture.setPicture(0, QStringLiteral("/pics/sea.png")));
}

TEST(LxqtDesktopPicture, HandsThePictureToPcmanfmQtAndReadsItBackFromItsSettings)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString settings = folder.filePath(QStringLiteral("settings.conf"));
    FakeRunner runner;
    LxqtDesktopPicture picture(runner, settings);

    EXPECT_FALSE(picture.picture(0)); // no settings yet
    EXPECT_TRUE(picture.setPicture(0, QStringLiteral("/pics/a, b.png")));
    // A relative name that looks like an option; only the command it leads to matters, so the
    // result is not used.
    picture.setPicture(0, QStringLiteral("-rf.png"));
    // Two commands for two calls of setPicture(): the read before them ran none, as the picture is
    // read from the settings file. The comma does not split the path, which stays one argument.
    ASSERT_EQ(runner.calls.size(), 2);
    EXPECT_EQ(runner.calls.first(),
              (FakeRunner::Call{QStringLiteral("pcmanfm-qt"), {QStringLiteral("--set-wallpaper"), QStringLiteral("/pics/a, b.png")}}));
    // Absolute, so the picture is never taken for an option.
    EXPECT_TRUE(runner.calls.last().arguments.last().startsWith(QLatin1Char('/')));

    const struct {
        const char* what;
        QByteArray file;
        // An empty Wallpaper gives an unset optional here, unlike an empty gsettings key, which
        // gives an empty string. The path with a comma is in quotes because Qt's settings format
        // would otherwise read it as a list.
        std::optional<QString> picture;
    } cases[] = {
        {"as pcmanfm-qt writes it",
         "[Desktop]\nBgColor=#000000\nWallpaper=/usr/share/lxqt/wallpapers/waves.png\nWallpaperMode=stretch\n",
         QStringLiteral("/usr/share/lxqt/wallpapers/waves.png")},
        {"a path with a comma, quoted", "[Desktop]\nWallpaper=\"/pics/a, b.png\"\n", QStringLiteral("/pics/a, b.png")},
        {"no picture", "[Desktop]\nWallpaper=\nWallpaperMode=none\n", std::nullopt},
        {"another section's", "[System]\nWallpaper=/pics/x.png\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(settings);
        // Starts each case without the file of the one before, so that no line of it can be left
        // over.
        QFile::remove(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
        // Closing writes out what QFile still holds in its buffer; before that the picture could
        // read an incomplete file.
        file.close();
        // The same object serves all cases, so it has to read the file again each time instead of
        // keeping an earlier value.
        EXPECT_EQ(picture.picture(0), c.picture);
        EXPECT_EQ(picture.picture(1), c.picture); // one for all screens
    }
}

// The profile of the running desktop, whose settings hold its picture, is read from its command
// line as pcmanfm-qt reads it, after Qt took its own options out.
TEST(LxqtDesktopPicture, TellsTheProfileFromPcmanfmQtsCommandLine)
{
    // The profile may follow as a separate argument, after "=" or directly after "-p", and in
    // "-dp" the last letter takes it. When it is given twice, the last one counts. Qt's options
    // have to go first, since "-platform" would otherwise read as "-p" with the value "latform".
    const struct {
        QStringList arguments; // after the program
        // "default" applies when no profile is named. Unset means that the name given is no single
        // folder name: it is empty, ".", ".." or holds a slash, and a path built from it would
        // lead elsewhere.
        std::optional<QString> profile;
    } cases[] = {
        {{QStringLiteral("--desktop")}, QStringLiteral("default")},
        {{QStringLiteral("--desktop"), QStringLiteral("--profile=lxqt")}, QStringLiteral("lxqt")},
        {{QStringLiteral("--desktop"), QStringLiteral("--profile"), QStringLiteral("openbox")}, QStringLiteral("openbox")},
        {{QStringLiteral("--desktop"), QStringLiteral("-p"), QStringLiteral("openbox")}, QStringLiteral("openbox")},
        {{QStringLiteral("--desktop"), QStringLiteral("-popenbox")}, QStringLiteral("openbox")},
        {{QStringLiteral("--desktop"), QStringLiteral("-p=openbox")}, QStringLiteral("openbox")},
        {{QStringLiteral("--desktop"), QStringLiteral("-dp"), QStringLiteral("openbox")}, QStringLiteral("openbox")},
        {{QStringLiteral("-p"), QStringLiteral("lxqt"), QStringLiteral("--desktop"), QStringLiteral("--profile"),
          QStringLiteral("openbox")},
         QStringLiteral("openbox")},
        // A file to open.
        {{QStringLiteral("--desktop"), QStringLiteral("--"), QStringLiteral("-popenbox")}, QStringLiteral("default")},
        // The picture's file.
        {{QStringLiteral("--desktop"), QStringLiteral("-w"), QStringLiteral("-p")}, QStringLiteral("default")},
        // Qt's own options.
        {{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--desktop")}, QStringLiteral("default")},
        {{QStringLiteral("-p"), QStringLiteral("openbox"), QStringLiteral("--desktop"), QStringLiteral("-display"),
          QStringLiteral(":0")},
         QStringLiteral("openbox")},
        {{QStringLiteral("--desktop"), QStringLiteral("-stylesheet=/pics/plain.qss")}, QStringLiteral("default")},
        // No single folder.
        {{QStringLiteral("--desktop"), QStringLiteral("--profile=")}, std::nullopt},
        {{QStringLiteral("--desktop"), QStringLiteral("-p"), QStringLiteral("..")}, std::nullopt},
        {{QStringLiteral("--desktop"), QStringLiteral("-p.")}, std::nullopt},
        {{QStringLiteral("--desktop"), QStringLiteral("--profile=../lxqt")}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // The function expects the whole command line, so the program's name is put in front of
        // the arguments.
        EXPECT_EQ(LxqtDesktopPicture::profile(QStringList{QStringLiteral("pcmanfm-qt")} + c.arguments), c.profile);
    }
    // Without even a program's name nothing is known about the desktop, so the result is not
    // "default", as it is for a command line that names no profile.
    EXPECT_EQ(LxqtDesktopPicture::profile({}), std::nullopt); // a command line that could not be read
}

} // namespace
