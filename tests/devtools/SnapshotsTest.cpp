#include "support/TestApplication.h"

#include "app/Application.h"
#include "devtools/Snapshots.h"
#include "modes/ModeStore.h"
#include "platform/sim/SimPlatform.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "support/DesktopTestKit.h"
#include "support/Renders.h"
#include "support/TestFiles.h"
#include "timelog/TimeLog.h"
#include "ui/Appearance.h"
#include "ui/PaletteView.h"
#include "ui/PopoverView.h"
#include "ui/ReportView.h"
#include "ui/ScreenSpace.h"
#include "ui/UpdateView.h"
#include "ui/WeeklyReportView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

namespace {

using TestFiles::readAll;
using TestFiles::writeAll;

TEST(SnapshotSamples, AreTheThreeModesWithFreshIdentitiesInsideTheScreens)
{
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
    QSet<QUuid> ids;
    for (qsizetype i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].name.toStdString());
        ids.insert(first[i].id);
        ids.insert(second[i].id);
        EXPECT_TRUE(first[i].hideOtherApps);
        EXPECT_TRUE(first[i].launchMissingApps);
        for (const WindowSnapshot& window : first[i].windows) {
            EXPECT_TRUE(bounds.contains(window.frame())) << window.appName.toStdString();
            EXPECT_GT(window.width, 0);
            EXPECT_GT(window.height, 0);
        }
    }
    EXPECT_EQ(ids.size(), 6) << "every call makes new identities";
}

// The run uses the program's shared services, which exist once per process: one test runs it.
TEST(SnapshotRun, TouchesNothingWithoutItsFolderAndDrawsEveryScreenInBothLooksWithIt)
{
    ensureApplication();
    // The user's folders, with a mode list and a time log of their own. The mode list is
    // indented by hand: creating the store rewrites such a file in its own compact form.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    const QString modesFile = home.filePath(QStringLiteral("data/Quorvant/modes.json"));
    const QString usageFile = home.filePath(QStringLiteral("data/Quorvant/usage.json"));
    Mode own;
    own.id = QUuid::createUuid();
    own.name = QStringLiteral("Mine");
    const QByteArray modesBytes = QJsonDocument(Mode::toJsonArray({own})).toJson(QJsonDocument::Indented);
    const QByteArray usageBytes = R"({"2026-01-05": {")" + Mode::idText(own.id).toUtf8() + R"(": 600}})";
    ASSERT_TRUE(writeAll(modesFile, modesBytes));
    ASSERT_TRUE(writeAll(usageFile, usageBytes));

    // The program over a simulated desktop, in the folders above.
    SimPlatform platform;
    Application application(platform);
    const auto sources = [&application] { return application.snapshotSources(); };

    qunsetenv("QUORVANT_SNAPSHOT_DIR");
    EXPECT_FALSE(Snapshots::runIfRequested(sources));
    EXPECT_EQ(readAll(modesFile).toStdString(), modesBytes.toStdString()) << "the mode store must not be created";

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // An image of an earlier run is replaced.
    ASSERT_TRUE(writeAll(out.filePath(QStringLiteral("popover-light.png")), "old"));
    qputenv("QUORVANT_SNAPSHOT_DIR", QFile::encodeName(out.path()));
    EXPECT_TRUE(Snapshots::runIfRequested(sources));
    qunsetenv("QUORVANT_SNAPSHOT_DIR");

    // Sample data in memory only, "Coding" active, sample hours in the log.
    ModeStore& store = ModeStore::shared();
    EXPECT_FALSE(store.persist());
    ASSERT_EQ(store.modes().size(), 3);
    EXPECT_EQ(store.modes()[0].name, QStringLiteral("Coding"));
    EXPECT_EQ(store.lastApplied(), store.modes()[0].id);
    EXPECT_GT(TimeLog::shared().today(store.modes()[0].id), 0);
    const std::optional<QList<Mode>> saved = Mode::decodeList(readAll(modesFile));
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(*saved == QList<Mode>{own}) << "the user's mode list keeps the user's modes, not "
                                            << saved->value(0).name.toStdString();
    EXPECT_EQ(readAll(usageFile).toStdString(), usageBytes.toStdString());

    const QStringList prefixes{QStringLiteral("popover"), QStringLiteral("save"), QStringLiteral("welcome"),
                               QStringLiteral("hud"), QStringLiteral("settings-time"), QStringLiteral("time"),
                               QStringLiteral("palette"), QStringLiteral("templates"), QStringLiteral("report"),
                               QStringLiteral("weekly"), QStringLiteral("settings-general"),
                               QStringLiteral("settings-about"), QStringLiteral("update")};
    QStringList expected;
    for (const QString& prefix : prefixes) {
        expected.append(prefix + QStringLiteral("-light.png"));
        expected.append(prefix + QStringLiteral("-dark.png"));
    }
    expected.sort();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);

    for (const auto& [scheme, word] :
         {std::pair{Appearance::Scheme::light, "light"}, std::pair{Appearance::Scheme::dark, "dark"}}) {
        const QColor window = Appearance::palette(scheme).color(QPalette::Window);
        for (const QString& prefix : prefixes) {
            const QString name = prefix + QLatin1Char('-') + QLatin1String(word) + QStringLiteral(".png");
            SCOPED_TRACE(name.toStdString());
            const QImage image(out.filePath(name));
            ASSERT_FALSE(image.isNull());
            QFile::remove(QDir(artefactsDir()).filePath(name));
            QFile::copy(out.filePath(name), QDir(artefactsDir()).filePath(name));
            // The corner lies outside every view's card: the look's window colour.
            EXPECT_EQ(image.pixelColor(1, 1), window);
        }
        const QImage popover(out.filePath(QStringLiteral("popover-") + QLatin1String(word) + QStringLiteral(".png")));
        EXPECT_EQ(popover.width(), PopoverView::fixedWidth);
        const QImage palette(out.filePath(QStringLiteral("palette-") + QLatin1String(word) + QStringLiteral(".png")));
        EXPECT_EQ(palette.size(), QSize(PaletteView::width, PaletteView::height));
        const QImage time(out.filePath(QStringLiteral("time-") + QLatin1String(word) + QStringLiteral(".png")));
        EXPECT_EQ(time.size(), QSize(580, 420));
        const QImage weekly(out.filePath(QStringLiteral("weekly-") + QLatin1String(word) + QStringLiteral(".png")));
        EXPECT_EQ(weekly.width(), WeeklyReportView::windowWidth);
        const QImage report(out.filePath(QStringLiteral("report-") + QLatin1String(word) + QStringLiteral(".png")));
        EXPECT_EQ(report.width(), ReportView::width);
        for (const char* page : {"settings-time-", "settings-general-", "settings-about-"}) {
            const QImage settings(out.filePath(QLatin1String(page) + QLatin1String(word) + QStringLiteral(".png")));
            EXPECT_EQ(settings.size(), QSize(SettingsView::width, SettingsView::height)) << page;
        }
        const QImage update(out.filePath(QStringLiteral("update-") + QLatin1String(word) + QStringLiteral(".png")));
        EXPECT_EQ(update.width(), UpdateView::width);
    }
    EXPECT_EQ(SettingsState::shared().tab(), SettingsTab::about) << "the run set the page it drew";
}

} // namespace
