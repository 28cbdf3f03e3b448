#include "platform/GnomeDesktopPicture.h"
#include "platform/XfceDesktopPicture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Records every command and answers from a table keyed by the joined argument list.
class FakeRunner final : public CommandRunner {
public:
    struct Call {
        QString program;
        QStringList arguments;
        bool operator==(const Call&) const = default;
    };

    Result run(const QString& program, const QStringList& arguments, int) override
    {
        calls.append(Call{program, arguments});
        const QString key = arguments.join(QLatin1Char(' '));
        if (failing.contains(key))
            return Result{true, 1, {}};
        return Result{true, 0, answers.value(key).toUtf8()};
    }

    QList<Call> calls;
    QHash<QString, QString> answers;
    QStringList failing;
};

const QString schema = QStringLiteral("org.gnome.desktop.background");

TEST(GnomeDesktopPicture, SetsBothPictureKeysAsQuotedFileUris)
{
    FakeRunner runner;
    GnomeDesktopPicture picture(runner);

    EXPECT_TRUE(picture.setPicture(0, QStringLiteral("/home/u/My Pictures/it's.png")));

    const QString value = QStringLiteral("'file:///home/u/My%20Pictures/it\\'s.png'");
    const QList<FakeRunner::Call> expected = {
        {QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-uri"), value}},
        {QStringLiteral("gsettings"), {QStringLiteral("set"), schema, QStringLiteral("picture-uri-dark"), value}},
    };
    EXPECT_EQ(runner.calls, expected);
}

TEST(GnomeDesktopPicture, ReadsTheLightKeyAsAPath)
{
    FakeRunner runner;
    runner.answers.insert(QStringLiteral("get ") + schema + QStringLiteral(" picture-uri"),
                          QStringLiteral("'file:///usr/share/backgrounds/a%20b.jpg'\n"));
    GnomeDesktopPicture picture(runner);

    EXPECT_EQ(picture.picture(0), QStringLiteral("/usr/share/backgrounds/a b.jpg"));
    EXPECT_EQ(picture.picture(1), QStringLiteral("/usr/share/backgrounds/a b.jpg")); // one for all screens
    ASSERT_FALSE(runner.calls.isEmpty());
    EXPECT_EQ(runner.calls.first().arguments, (QStringList{QStringLiteral("get"), schema, QStringLiteral("picture-uri")}));
}

TEST(GnomeDesktopPicture, UnknownWhenTheValueIsNoLocalFileOrTheToolFails)
{
    FakeRunner runner;
    const QString key = QStringLiteral("get ") + schema + QStringLiteral(" picture-uri");
    GnomeDesktopPicture picture(runner);

    runner.answers.insert(key, QStringLiteral("''\n"));
    EXPECT_FALSE(picture.picture(0));
    runner.answers.insert(key, QStringLiteral("'https://example.com/a.jpg'\n"));
    EXPECT_FALSE(picture.picture(0));
    runner.failing.append(key);
    EXPECT_FALSE(picture.picture(0));
}

TEST(GnomeDesktopPicture, VariantStringsRoundTrip)
{
    for (const QString& text : {QStringLiteral("plain"), QStringLiteral("it's"), QStringLiteral("back\\slash"),
                                QStringLiteral("")}) {
        EXPECT_EQ(GnomeDesktopPicture::parseVariantString(GnomeDesktopPicture::variantString(text)), text)
            << text.toStdString();
    }
    EXPECT_FALSE(GnomeDesktopPicture::parseVariantString(QStringLiteral("@as []")));
}

const QString listing = QStringLiteral(
    "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
    "/backdrop/screen0/monitorHDMI-1/workspace1/last-image\n"
    "/backdrop/screen0/monitoreDP-1/workspace0/color-style\n"
    "/backdrop/screen0/monitoreDP-1/workspace0/last-image\n"
    "/desktop-icons/style\n");

QStringList listArguments()
{
    return {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-l")};
}

TEST(XfceDesktopPicture, SetsEveryWorkspaceOfTheScreensMonitor)
{
    FakeRunner runner;
    runner.answers.insert(listArguments().join(QLatin1Char(' ')), listing);
    XfceDesktopPicture picture(runner, [] { return QStringList{QStringLiteral("eDP-1"), QStringLiteral("HDMI-1")}; });

    EXPECT_TRUE(picture.setPicture(1, QStringLiteral("/pics/sea.png")));

    auto set = [](const QString& property) {
        return FakeRunner::Call{QStringLiteral("xfconf-query"),
                                {QStringLiteral("-c"), QStringLiteral("xfce4-desktop"), QStringLiteral("-p"), property,
                                 QStringLiteral("-s"), QStringLiteral("/pics/sea.png")}};
    };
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
    XfceDesktopPicture picture(runner, [] { return QStringList{QStringLiteral("Virtual-1")}; });

    // Older releases number the monitors.
    EXPECT_TRUE(picture.setPicture(1, QStringLiteral("/p.png")));
    EXPECT_EQ(runner.calls.last().arguments.at(3), QStringLiteral("/backdrop/screen0/monitor1/workspace0/last-image"));

    // A screen matching no monitor sets them all.
    runner.calls.clear();
    EXPECT_TRUE(picture.setPicture(5, QStringLiteral("/p.png")));
    EXPECT_EQ(runner.calls.size(), 3);
}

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
    const QString value = runner.calls.last().arguments.last();
    EXPECT_TRUE(value.startsWith(QLatin1Char('/'))) << value.toStdString();
    EXPECT_TRUE(value.endsWith(QLatin1String("/-rf.png")));
}

TEST(XfceDesktopPicture, NothingToSetWhenTheChannelHasNoPictures)
{
    FakeRunner runner;
    XfceDesktopPicture picture(runner, [] { return QStringList{QStringLiteral("eDP-1")}; });
    EXPECT_FALSE(picture.setPicture(0, QStringLiteral("/p.png")));
    EXPECT_FALSE(picture.picture(0));
    EXPECT_FALSE(XfceDesktopPicture::available(runner));
}

} // namespace
