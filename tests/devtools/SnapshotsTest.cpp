/*
 * Checks the snapshot run both in process and as a separate program. The in-process tests look at
 * the sample modes and at the early return when the variable is unset. The fixture fills a home
 * folder, records its contents and starts the program on an output folder; each of its tests then
 * compares the home with that record. One list of screens drives the expected file names and the
 * picture checks, so a new screen belongs there, and in the size table too if a dimension is
 * fixed.
 */
#include "ProgramRun.h"
#include "support/TestApplication.h"

#include "devtools/Snapshots.h"
#include "settings/SettingsView.h"
#include "support/DesktopTestKit.h"
#include "support/ReleaseKit.h"
#include "support/Renders.h"
#include "support/TestFiles.h"
#include "ui/Appearance.h"
#include "ui/OnboardingView.h"
#include "ui/PaletteView.h"
#include "ui/PopoverView.h"
#include "ui/QuestionView.h"
#include "ui/ReportView.h"
#include "ui/SaveModeView.h"
#include "ui/ScreenSpace.h"
#include "ui/TemplateGalleryView.h"
#include "ui/UpdateView.h"
#include "ui/WeeklyReportView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

using ReleaseKit::treeOf;
using TestFiles::readAll;
using TestFiles::writeAll;

TEST(SnapshotSamples, AreTheThreeModesWithFreshIdentitiesInsideTheScreens)
{
    // Qt knows its screens only once an application object exists, so this comes before they are
    // asked for.
    ensureApplication();
    const QList<Mode> first = Snapshots::sampleModes(qtScreens());
    const QList<Mode> second = Snapshots::sampleModes(qtScreens());
    ASSERT_EQ(first.size(), 3);
    QStringList names;
    for (const Mode& mode : first)
        names.append(mode.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Coding"), QStringLiteral("Meeting"), QStringLiteral("Desain")}));
    EXPECT_EQ(first[1].layoutTemplate, LayoutTemplate::split70);
    EXPECT_EQ(first[0].appCount(), 3);
    EXPECT_EQ(first[1].appCount(), 2);

    const QRectF bounds = ScreenSpace::bounds(qtScreens());
    // Both lists share one set: 3 + 3 identities leave 6 only if none repeats within a call or
    // between the calls. Identities fixed per mode would leave 3.
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].name.toStdString());
        ids.insert(first[i].id);
        ids.insert(second[i].id);
        EXPECT_TRUE(first[i].hideOtherApps);
        EXPECT_TRUE(first[i].launchMissingApps);
        for (const WindowSnapshot& window : first[i].windows) {
            EXPECT_TRUE(bounds.contains(window.frame())) << window.appName.toStdString();
            // QRectF::contains() normalises a negative size before comparing, so the check above
            // does not prove the size positive.
            EXPECT_GT(window.width, 0);
            EXPECT_GT(window.height, 0);
        }
    }
    EXPECT_EQ(ids.size(), 6) << "every call makes new identities";
}

TEST(SnapshotRun, WithoutItsVariableNothingIsTouched)
{
    ensureApplication();
    // The shell that starts the tests may have the variable set, which would turn this into a real
    // run.
    qunsetenv("QUORVANT_SNAPSHOT_DIR");
    bool reached = false;
    // The flag is needed beside the throw: if the run caught the exception, only the flag would
    // show that the callback was called. The return type is spelled out because a body that only
    // throws would be deduced as void.
    EXPECT_FALSE(Snapshots::runIfRequested([&reached]() -> SnapshotSources {
        reached = true;
        throw std::logic_error("the run reached the program's services");
    }));
    EXPECT_FALSE(reached) << "the mode list would have been read";
}

// The screens of the run in its order, each drawn in both looks.
const QStringList screens{QStringLiteral("popover"), QStringLiteral("save"), QStringLiteral("welcome"),
                          QStringLiteral("hud"), QStringLiteral("settings"), QStringLiteral("settings-time"),
                          QStringLiteral("time"), QStringLiteral("palette"), QStringLiteral("templates"),
                          QStringLiteral("report"), QStringLiteral("weekly"), QStringLiteral("settings-general"),
                          QStringLiteral("settings-about"), QStringLiteral("update"), QStringLiteral("move")};

// The fixed size of a screen's picture; a zero height when only the width is fixed.
QSize fixedSize(const QString& screen)
{
    static const QHash<QString, QSize> sizes{
        {QStringLiteral("popover"), QSize(PopoverView::fixedWidth, 0)},
        {QStringLiteral("save"), QSize(SaveModeView::width, 0)},
        {QStringLiteral("welcome"), QSize(OnboardingView::width, 0)},
        {QStringLiteral("settings"), QSize(SettingsView::width, SettingsView::height)},
        {QStringLiteral("settings-time"), QSize(SettingsView::width, SettingsView::height)},
        {QStringLiteral("time"), QSize(580, 420)},
        {QStringLiteral("palette"), QSize(PaletteView::width, PaletteView::height)},
        {QStringLiteral("templates"), QSize(TemplateGalleryView::width, TemplateGalleryView::height)},
        {QStringLiteral("weekly"), QSize(WeeklyReportView::windowWidth, 0)},
        {QStringLiteral("settings-general"), QSize(SettingsView::width, SettingsView::height)},
        {QStringLiteral("settings-about"), QSize(SettingsView::width, SettingsView::height)},
        {QStringLiteral("update"), QSize(UpdateView::width, 0)},
        {QStringLiteral("move"), QSize(QuestionView::width, 0)},
    };
    // A screen missing from the table, such as "hud" or "report", yields a default QSize of -1 by
    // -1, so the caller's "greater than zero" tests skip both dimensions.
    return sizes.value(screen);
}

// Averages the grey value of the pixels, from 0 for black to 255 for white: one black and one
// white pixel give 127.5.
double meanLightness(const QImage& image)
{
    // The loop reads each line as 32-bit QRgb values, which is only valid after this conversion; a
    // PNG may load in another pixel layout.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            sum += qGray(line[x]);
    }
    // The cast comes before the multiplication, so the pixel count is computed as a double and
    // cannot overflow an int.
    return sum / (double(rgb.width()) * rgb.height());
}

// The program itself, with the user's folders holding a mode list, a time log and preferences
// of the user's own. The program is started with a display toolkit asked for, no display and a
// scale factor: the run must draw offscreen on its own fixed screen anyway.
class SnapshotRunOfTheProgram : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so no program is started on a
    // half-filled home.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        Mode own;
        own.id = QUuid::createUuid();
        own.name = QStringLiteral("Mine");
        own.windows = {WindowSnapshot{QStringLiteral("org.example.Mine"), QStringLiteral("Mine"), QString(), 0, 10, 20, 300, 200}};
        // Indented by hand: a store that rewrote it would change its bytes.
        ASSERT_TRUE(writeAll(home.modesFile(), QJsonDocument(Mode::toJsonArray({own})).toJson(QJsonDocument::Indented)));
        // The pieces join to an object that maps a day to an object with this mode's id and 600,
        // so the log entry refers to the mode stored above.
        ASSERT_TRUE(writeAll(home.path(QStringLiteral("data/Quorvant/usage.json")),
                             R"({"2026-01-05": {")" + Mode::idText(own.id).toUtf8() + R"(": 600}})"));
        ASSERT_TRUE(writeAll(home.path(QStringLiteral("config/Quorvant/preferences.json")), "{\"onboarded\": true}\n"));
        // Taken last, since a file written after it would look like a change made by the program.
        userFiles = treeOf(home.path());
    }

    // Starts from the home's own environment and overrides three variables in it; insert()
    // replaces a value that is already there.
    ProgramRun run(const QString& folder)
    {
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
        environment.insert(QStringLiteral("QUORVANT_SNAPSHOT_DIR"), folder);
        return runProgram(environment, 120000);
    }

    // Members are built in declaration order and destroyed in reverse, so this one is ready before
    // the home and outlives it. Keep it first.
    ApplicationFirst applicationFirst;
    ProgramHome home;
    QString userFiles;
};

TEST_F(SnapshotRunOfTheProgram, DrawsEveryScreenLightThenDarkAndWritesNothingElse)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // An image of an earlier run is replaced.
    ASSERT_TRUE(writeAll(out.filePath(QStringLiteral("popover-light.png")), "old"));
    const ProgramRun drawn = run(out.path());
    EXPECT_TRUE(drawn.endedWith(0)) << drawn.why();
    EXPECT_TRUE(drawn.output.isEmpty()) << drawn.output.toStdString();
    EXPECT_EQ(treeOf(home.path()).toStdString(), userFiles.toStdString()) << "the user's files were written";

    QStringList expected;
    for (const QString& screen : screens) {
        expected << screen + QStringLiteral("-light.png") << screen + QStringLiteral("-dark.png");
    }
    // The directory is listed by name, while the loop appends light before dark:
    // "popover-dark.png" has to move ahead of "popover-light.png".
    expected.sort();
    // Hidden files are listed too, so a leftover temporary file with a leading dot also fails the
    // comparison with the 30 names.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);

    for (const QString& screen : screens) {
        SCOPED_TRACE(screen.toStdString());
        QImage pictures[2];
        for (const auto& [scheme, word] :
             {std::pair{Appearance::Scheme::light, "light"}, std::pair{Appearance::Scheme::dark, "dark"}}) {
            const QString name = screen + QLatin1Char('-') + QLatin1String(word) + QStringLiteral(".png");
            QImage& image = pictures[scheme == Appearance::Scheme::dark ? 1 : 0];
            // The "old" text planted above is no PNG, so loading fails if the run left that file
            // in place.
            ASSERT_TRUE(image.load(out.filePath(name), "PNG")) << name.toStdString();
            // QFile::copy() refuses to overwrite, so the copy of an earlier test run goes first.
            // Copying before the checks keeps the picture for inspection when one fails, as the
            // temporary folder is deleted.
            QFile::remove(QDir(artefactsDir()).filePath(name));
            QFile::copy(out.filePath(name), QDir(artefactsDir()).filePath(name));
            // The corner lies outside every view's card: the look's window colour.
            EXPECT_EQ(image.pixelColor(1, 1), Appearance::palette(scheme).color(QPalette::Window)) << word;
            const QSize fixed = fixedSize(screen);
            if (fixed.width() > 0) {
                // Widths are in pixels, so the requested scale factor of 2 must have no effect:
                // "time" has to be 580 wide, not 1160.
                EXPECT_EQ(image.width(), fixed.width()) << word;
            }
            if (fixed.height() > 0) {
                EXPECT_EQ(image.height(), fixed.height()) << word;
            }
        }
        EXPECT_EQ(pictures[0].size(), pictures[1].size()) << "both looks show the same screen";
        // Only the order of the two means matters, so the palettes can change without a threshold
        // to adjust.
        EXPECT_LT(meanLightness(pictures[1]), meanLightness(pictures[0])) << "the dark picture is not darker";
    }
}

TEST_F(SnapshotRunOfTheProgram, AMissingFolderIsNotMadeAndTheRunStillEndsNormally)
{
    // Lying inside the home, the folder is also covered by the tree comparison below, which would
    // show pictures written there or beside it.
    const QString folder = home.path(QStringLiteral("no such folder"));
    const ProgramRun drawn = run(folder);
    EXPECT_TRUE(drawn.endedWith(0)) << drawn.why();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(treeOf(home.path()).toStdString(), userFiles.toStdString());
}

} // namespace
