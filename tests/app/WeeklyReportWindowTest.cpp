// The weekly report through the program's own application object on the simulated platform:
// the time log's tick opens the window "weekly" without activating it, the Time page's button
// opens it activated, and the window's buttons close it or switch the automatic report off.

#include "support/SimCommandServices.h"
#include "support/TestApplication.h"
#include "support/UsageFile.h"

#include "core/Localized.h"
#include "core/PreferenceKeys.h"
#include "core/WindowIds.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/TimePage.h"
#include "timelog/TimeLog.h"
#include "timelog/WeeklyReport.h"
#include "ui/WeeklyReportView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class WeeklyReportWindow : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // The program over a log whose last week (before Monday 9 March 2026) holds `seconds`.
    void start(double seconds)
    {
        services.reset(); // one application object at a time
        services = std::make_unique<SimCommandServices>();
        ASSERT_TRUE(services->folder.isValid());
        Mode mode;
        mode.id = QUuid::createUuid();
        mode.name = QStringLiteral("Deep work");
        services->store.setModes({mode});
        ASSERT_TRUE(writeUsageFile(services->folder.filePath(QStringLiteral("usage.json")),
                                   {{QStringLiteral("2026-03-04"), {{Mode::idText(mode.id), seconds}}}}));
    }

    WeeklyReportView* content() const
    {
        return dynamic_cast<WeeklyReportView*>(services->host.content(WindowIds::weekly));
    }

    QWidget* window() const { return services->host.window(WindowIds::weekly); }

    std::unique_ptr<SimCommandServices> services;
};

TEST_F(WeeklyReportWindow, TheTickOpensItWithoutTheKeyboardAndItsButtonsCloseIt)
{
    start(7200);
    // Monday before eight: not due yet.
    services->clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(7, 59)));
    TimeLog& log = services->application.timeLog();
    log.tick();
    EXPECT_EQ(window(), nullptr);

    services->clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
    log.tick();
    ASSERT_NE(content(), nullptr);
    EXPECT_EQ(window()->windowTitle(), localized(QStringLiteral("Your week")));
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->testAttribute(Qt::WA_ShowWithoutActivating)) << "opened by the schedule";
    EXPECT_EQ(content()->report().total, 7200);

    // Escape closes the window; it is kept for the next showing.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(content()->closeButton(), &escape);
    EXPECT_FALSE(window()->isVisible());

    // Opened by the user: activated, and "Don't show weekly reports" switches the schedule off.
    services->application.weeklyReport().show(services->application.weeklyReport().lastWeek());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(window()->testAttribute(Qt::WA_ShowWithoutActivating));
    content()->switchOffButton()->click();
    EXPECT_FALSE(window()->isVisible());
    EXPECT_TRUE(PreferenceKeys::weeklyReportOff.read(services->preferences));
}

TEST_F(WeeklyReportWindow, TheSettingsWindowsTimePageOpensLastWeek)
{
    start(60);
    services->clock.setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    SettingsState& state = services->application.settings();
    state.setTab(SettingsTab::time);
    services->application.actions().openSettings(SettingsTab::time);
    QWidget* settings = services->host.content(WindowIds::settings);
    ASSERT_NE(settings, nullptr);
    TimePage* page = nullptr;
    for (QWidget* child : settings->findChildren<QWidget*>()) // the page has no meta-object of its own
        page = page ? page : dynamic_cast<TimePage*>(child);
    ASSERT_NE(page, nullptr);
    page->showLastWeekButton()->click();
    ASSERT_NE(content(), nullptr);
    EXPECT_EQ(content()->report().total, 60) << "any total opens on request";
    EXPECT_FALSE(services->preferences.contains(PreferenceKeys::weeklyReportShown.key));
}

} // namespace
