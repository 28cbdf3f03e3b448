// The program itself on a private display with a window manager, its clock set by libfaketime
// to just before Monday 08:00 and running ten times as fast: with last week holding two hours,
// the report "Your week" opens by itself at the first tick from 08:00 on, seen from outside,
// without taking the keyboard from the window the user types in. "Don't show weekly reports"
// keeps it from opening the week after.

#include "support/PrivateDesktop.h"
#include "support/ProcessControl.h"
#include "support/Renders.h"
#include "support/TestFiles.h"

#include "modes/Mode.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

constexpr int giveUpMs = 30000;

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = giveUpMs)
{
    return ProcessControl::waitUntil(condition, timeoutMs);
}

using ProcessControl::stop;
const QString title = QStringLiteral("Your week");
const QString typingTitle = QStringLiteral("Typing here");

// Where Debian's libfaketime keeps its library for programs with threads.
QString fakeTimeLibrary()
{
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
                             "/usr/lib/aarch64-linux-gnu/faketime/libfaketimeMT.so.1", "/usr/lib/faketime/libfaketimeMT.so.1"}) {
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return {};
}

class WeeklyReportOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrivateDesktop::widgetApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        library = fakeTimeLibrary();
        if (library.isEmpty())
            GTEST_SKIP() << "libfaketime is not installed (scripts/debian-packages-test lists it)";
        ASSERT_TRUE(home.isValid());
        QDir root(home.path());
        for (const char* sub : {"config/Quorvant", "data/Quorvant", "cache", "runtime"})
            ASSERT_TRUE(root.mkpath(QString::fromLatin1(sub)));
        ASSERT_TRUE(QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        ASSERT_TRUE(TestFiles::writeAll(preferencesFile(), "{\"onboarded\": true}\n"));

        Mode mode;
        mode.id = QUuid::createUuid();
        mode.name = QStringLiteral("Deep work");
        mode.windows = {WindowSnapshot{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), QString(), 0, 40,
                                       60, 800, 600}};
        modeId = Mode::idText(mode.id);
        ASSERT_TRUE(TestFiles::writeAll(home.filePath(QStringLiteral("data/Quorvant/modes.json")), Mode::encodeList({mode})));
    }

    void TearDown() override
    {
        stop(program);
        stop(typing);
    }

    QString preferencesFile() const { return home.filePath(QStringLiteral("config/Quorvant/preferences.json")); }

    QJsonObject preferences() const { return QJsonDocument::fromJson(TestFiles::readAll(preferencesFile())).object(); }

    // Two hours on the Wednesday of the week before `monday`.
    void writeLastWeek(const QDate& monday) const
    {
        const QJsonObject days{{monday.addDays(-5).toString(Qt::ISODate), QJsonObject{{modeId, 7200.0}}}};
        ASSERT_TRUE(TestFiles::writeAll(home.filePath(QStringLiteral("data/Quorvant/usage.json")), QJsonDocument(days).toJson()));
    }

    // The program with its clock starting at `start` (UTC) and running ten times as fast.
    void startProgram(const QDateTime& start, const QString& log)
    {
        QProcessEnvironment environment = display.environment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        environment.insert(QStringLiteral("LD_PRELOAD"), library);
        environment.insert(QStringLiteral("FAKETIME"),
                           start.toString(QStringLiteral("'@'yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" x10"));
        // A sanitizer's runtime wants to come first among the loaded libraries; here the clock's does.
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan + (asan.isEmpty() ? QString() : QStringLiteral(":")) + QStringLiteral("verify_asan_link_order=0"));
        program.setProcessEnvironment(environment);
        program.setStandardInputFile(QProcess::nullDevice());
        program.setStandardOutputFile(home.filePath(log));
        program.setStandardErrorFile(home.filePath(log));
        program.start(QStringLiteral(QUORVANT_PROGRAM), {});
        ASSERT_TRUE(program.waitForStarted(giveUpMs));
    }

    QString programLog(const QString& log) const { return QString::fromUtf8(TestFiles::readAll(home.filePath(log))); }

    // The visible windows titled exactly `name`.
    QStringList windowsTitled(const QString& name) const
    {
        return display
            .run(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QLatin1Char('^') + name + QLatin1Char('$')})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A picture of the whole display, for people to look at.
    void picture(const QString& name) const
    {
        QProcess shot;
        shot.setProcessEnvironment(display.environment());
        shot.start(QStringLiteral(QUORVANT_SCREENSHOT), {QDir(artefactsDir()).filePath(name)});
        shot.waitForFinished(giveUpMs);
    }

    QString activeWindow() const
    {
        return display.run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed();
    }

    // A terminal the user types in, made the active window.
    QString startTyping()
    {
        typing.setProcessEnvironment(display.environment());
        typing.start(QStringLiteral("xterm"), {QStringLiteral("-T"), typingTitle});
        EXPECT_TRUE(typing.waitForStarted(giveUpMs));
        QString window;
        EXPECT_TRUE(waitUntil([&] {
            const QStringList found = windowsTitled(typingTitle);
            window = found.value(0);
            return !window.isEmpty();
        }));
        display.run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        EXPECT_TRUE(waitUntil([&] { return activeWindow() == window; }));
        return window;
    }

    PrivateDesktop display;
    QTemporaryDir home;
    QString library;
    QString modeId;
    QProcess program;
    QProcess typing;
};

TEST_F(WeeklyReportOnX11, OpensOnMondayAtEightWithoutTakingTheKeyboardAndCanBeSwitchedOff)
{
    const QDate monday(2026, 3, 9);
    writeLastWeek(monday);
    const QString typingWindow = startTyping();

    // Ticks at 07:59:40 (too early) and 08:00:40, six real seconds apart.
    startProgram(QDateTime(monday, QTime(7, 58, 40), Qt::UTC), QStringLiteral("first.log"));
    ASSERT_TRUE(waitUntil([&] { return preferences().contains(QStringLiteral("weeklyReportShown")); }, 60000))
        << "the week was never handled\n"
        << programLog(QStringLiteral("first.log")).toStdString();
    EXPECT_EQ(preferences().value(QStringLiteral("weeklyReportShown")).toString(), QStringLiteral("2026-03-09"));
    QStringList report;
    ASSERT_TRUE(waitUntil([&] { return !(report = windowsTitled(title)).isEmpty(); }))
        << "no window \"" << title.toStdString() << "\"\n"
        << display.run(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).toStdString();
    ASSERT_EQ(report.size(), 1);
    // Give the window manager time to hand the focus over, if it were going to.
    QThread::msleep(1000);
    EXPECT_EQ(activeWindow(), typingWindow) << "the report took the keyboard";
    EXPECT_TRUE(display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), report.first()}).contains(QLatin1String("IsViewable")));
    picture(QStringLiteral("weekly-on-desktop.png"));

    // "Don't show weekly reports" sits at the bottom left, inside the window's padding.
    const QString geometry = display.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), report.first()});
    const auto field = [&](const char* name) {
        const QRegularExpression pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return pattern.match(geometry).captured(1).toInt();
    };
    const int x = field("Absolute upper-left X") + 22 + 30;
    const int y = field("Absolute upper-left Y") + field("Height") - 22 - 19;
    display.run(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return preferences().value(QStringLiteral("weeklyReportOff")).toBool(); }))
        << "the click at " << x << "," << y << " in " << geometry.toStdString() << " switched nothing off";
    EXPECT_TRUE(waitUntil([&] { return windowsTitled(title).isEmpty(); })) << "the report stayed open";
    stop(program);

    // The next Monday, with two hours in the week before: nothing opens and nothing is marked.
    const QDate next = monday.addDays(7);
    writeLastWeek(next);
    startProgram(QDateTime(next, QTime(8, 0), Qt::UTC), QStringLiteral("second.log"));
    // Three ticks' worth of fake time.
    QThread::msleep(20000);
    EXPECT_EQ(program.state(), QProcess::Running) << programLog(QStringLiteral("second.log")).toStdString();
    EXPECT_TRUE(windowsTitled(title).isEmpty());
    EXPECT_EQ(preferences().value(QStringLiteral("weeklyReportShown")).toString(), QStringLiteral("2026-03-09"));
}

} // namespace
