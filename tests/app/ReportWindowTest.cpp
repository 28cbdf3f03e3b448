// The problem-report window through the program's own application object on the simulated
// platform: the About page and the failure counter open it, a new opening replaces its report,
// and a send outlives the report it came from.

#include "support/SimCommandServices.h"
#include "support/TestApplication.h"
#include "support/TestHttpServer.h"

#include "core/WindowIds.h"
#include "settings/AboutTab.h"
#include "settings/SettingsPages.h"
#include "ui/Callout.h"
#include "ui/NBButton.h"
#include "ui/ReportModel.h"
#include "ui/ReportView.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The report service's addresses, for the life of one test.
class ReportServer {
public:
    explicit ReportServer(const QString& addresses)
        : m_had(qEnvironmentVariableIsSet(name))
        , m_before(qgetenv(name))
    {
        qputenv(name, addresses.toUtf8());
    }
    ~ReportServer()
    {
        if (m_had)
            qputenv(name, m_before);
        else
            qunsetenv(name);
    }

private:
    static constexpr const char* name = "QUORVANT_REPORT_SERVER";
    bool m_had;
    QByteArray m_before;
};

class ReportWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(services.folder.isValid()); }

    ReportView* content() const { return dynamic_cast<ReportView*>(services.host.content(WindowIds::report)); }
    QWidget* window() const { return services.host.window(WindowIds::report); }

    ApplicationFirst application;
    SimCommandServices services;
};

TEST_F(ReportWindow, TheAboutPageAndRepeatedFailuresOpenItAndEachOpeningIsAFreshReport)
{
    const std::unique_ptr<QWidget> built = services.application.settingsPages().build(SettingsTab::about);
    auto* about = dynamic_cast<AboutTab*>(built.get());
    ASSERT_NE(about, nullptr);

    about->reportButton()->click();
    ASSERT_NE(content(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Report a problem"));
    EXPECT_TRUE(content()->noteEditor()->toPlainText().isEmpty());
    content()->noteEditor()->setPlainText(QStringLiteral("half typed"));

    // Again while it is open: a new, empty report.
    about->reportButton()->click();
    EXPECT_TRUE(content()->noteEditor()->toPlainText().isEmpty());
    content()->closeButton()->click();
    EXPECT_FALSE(window()->isVisible());

    // Three failed snaps within two minutes: the window comes with the prepared note.
    for (int k = 0; k < 3; ++k) {
        services.clock.advance(std::chrono::seconds(10));
        services.problems.shortcutFailed(QStringLiteral("Left half"));
    }
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(content()->noteEditor()->toPlainText(),
              QStringLiteral("Shortcuts didn't work several times in a row (Left half)."));
    EXPECT_FALSE(content()->model().details().isEmpty());
}

TEST_F(ReportWindow, AReplyAfterTheReportWasReplacedTouchesNothing)
{
    TestHttpServer server;
    server.answer(QStringLiteral("/report"), {.body = R"({"ok": true, "id": "late"})", .delayMs = 400});
    const ReportServer configured(server.url(QString()).toString());

    services.problems.show(QStringLiteral("first"));
    const QPointer<ReportView> first = content();
    ASSERT_TRUE(first);
    first->sendButton()->click();
    ASSERT_TRUE(processEventsUntil([&server] { return !server.requests().isEmpty(); }));

    // The failure counter opens the window anew while the send is in flight: the old report and
    // its model are destroyed before the reply arrives.
    services.problems.show(QStringLiteral("second"));
    ReportView* second = content();
    ASSERT_NE(second, first.data());
    ASSERT_TRUE(processEventsUntil([&] { return !first && services.host.retiredCount() == 0; }));
    processEventsUntil([] { return false; }, 800);

    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(content(), second);
    EXPECT_EQ(second->model().note(), QStringLiteral("second"));
    EXPECT_FALSE(second->model().sending());
    EXPECT_FALSE(second->model().result().has_value());
    EXPECT_TRUE(second->resultCallout()->isHidden());
}

} // namespace
