#include "services/ProblemReport.h"

#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "shell/Translations.h"

#include "support/TestApplication.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using std::chrono::milliseconds;

const QString offeredAtKey = QStringLiteral("reportOfferedAt");

struct Offer {
    QString title;
    QString note;
};

class ProblemReportTest : public ::testing::Test {
protected:
    ProblemReportTest() { report = makeReport(); }

    std::unique_ptr<ProblemReport> makeReport()
    {
        auto made = std::make_unique<ProblemReport>(clock, preferences);
        made->setReportOpener([this](const QString& title, const QString& note) {
            offers.push_back({title, note});
        });
        return made;
    }

    // Moves the clock to `offset` after the start and reports a failure there.
    void failAt(milliseconds offset, const QString& what = QStringLiteral("Left half"))
    {
        clock.setNow(start.addMSecs(offset.count()));
        report->shortcutFailed(what);
    }

    static milliseconds seconds(qint64 value) { return milliseconds{value * 1000}; }

    const QDateTime start{QDate(2026, 3, 2), QTime(8, 0), Qt::UTC};
    FakeClock clock{start};
    QTemporaryDir dir;
    Preferences preferences{dir.filePath(QStringLiteral("preferences.json"))};
    std::unique_ptr<ProblemReport> report;
    std::vector<Offer> offers;
};

} // namespace

TEST_F(ProblemReportTest, ThreeFailuresWithinTwoMinutesOfferTheReport)
{
    const struct {
        const char* what;
        std::vector<milliseconds> failures;
        size_t offers;
    } cases[] = {
        {"two failures", {seconds(0), seconds(10)}, 0},
        {"three in a row", {seconds(0), seconds(10), seconds(20)}, 1},
        {"the first aged out", {seconds(0), seconds(50), seconds(130)}, 0},
        {"a fourth makes three again", {seconds(0), seconds(50), seconds(130), seconds(140)}, 1},
        {"exactly 120 seconds old is dropped", {seconds(0), seconds(1), seconds(120)}, 0},
        {"just under 120 seconds still counts", {seconds(0), seconds(1), milliseconds{119'999}}, 1},
        {"a second burst the same day", {seconds(0), seconds(1), seconds(2), seconds(3), seconds(4), seconds(5)}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        preferences.remove(offeredAtKey);
        report = makeReport();
        offers.clear();

        for (const milliseconds at : c.failures)
            failAt(at);

        EXPECT_EQ(offers.size(), c.offers);
        EXPECT_EQ(preferences.contains(offeredAtKey), c.offers > 0);
    }
}

TEST_F(ProblemReportTest, TheOfferIsTitledAndNamesWhatFailed)
{
    ensureApplication();
    failAt(seconds(0));
    failAt(seconds(1));
    failAt(seconds(2), QStringLiteral("Left half"));

    ASSERT_EQ(offers.size(), 1U);
    EXPECT_EQ(offers[0].title, QStringLiteral("Report a problem"));
    EXPECT_EQ(offers[0].note, QStringLiteral("Shortcuts didn't work several times in a row (Left half)."));
    EXPECT_EQ(preferences.date(offeredAtKey), start.addSecs(2));

    const Translations indonesian(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    ASSERT_TRUE(indonesian.isInstalled());
    clock.setNow(start.addDays(2));
    for (int k = 0; k < 3; ++k)
        report->shortcutFailed(QStringLiteral("beralih mode"));
    ASSERT_EQ(offers.size(), 2U);
    EXPECT_EQ(offers[1].title, QStringLiteral("Laporkan masalah"));
    EXPECT_EQ(offers[1].note, QStringLiteral("Pintasan gagal beberapa kali berturut-turut (beralih mode)."));
}

TEST_F(ProblemReportTest, OffersAtMostOncePerDayAndStillEmptiesTheListWhenHeldBack)
{
    failAt(seconds(0));
    failAt(seconds(1));
    failAt(seconds(2));
    ASSERT_EQ(offers.size(), 1U);
    const QDateTime firstOffer = start.addSecs(2);

    // The third failure lands 86,399 seconds after the offer: held back, list emptied.
    failAt(seconds(2 + 86'397));
    failAt(seconds(2 + 86'398));
    failAt(seconds(2 + 86'399));
    EXPECT_EQ(offers.size(), 1U);
    EXPECT_EQ(preferences.date(offeredAtKey), firstOffer);

    // Had the list kept those failures, this one alone would make three.
    failAt(seconds(2 + 86'400));
    EXPECT_EQ(offers.size(), 1U);

    failAt(seconds(2 + 86'401));
    failAt(seconds(2 + 86'402));
    EXPECT_EQ(offers.size(), 2U);
    EXPECT_EQ(preferences.date(offeredAtKey), start.addSecs(2 + 86'402));
}

TEST_F(ProblemReportTest, TheStoredOfferTimeDecidesAcrossLaunches)
{
    const struct {
        const char* what;
        std::function<void(Preferences&)> store;
        bool offers;
    } cases[] = {
        {"never offered", [](Preferences& p) { p.remove(offeredAtKey); }, true},
        {"offered exactly a day ago", [this](Preferences& p) { p.setDate(offeredAtKey, start.addSecs(-86'400)); }, true},
        {"offered an hour ago", [this](Preferences& p) { p.setDate(offeredAtKey, start.addSecs(-3600)); }, false},
        {"offered in the future", [this](Preferences& p) { p.setDate(offeredAtKey, start.addDays(3)); }, false},
        {"a text is not a date", [](Preferences& p) { p.setText(offeredAtKey, QStringLiteral("2026-03-02T07:00:00Z")); }, true},
        {"a number is not a date", [this](Preferences& p) { p.setNumber(offeredAtKey, double(start.toSecsSinceEpoch())); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.store(preferences);
        // A new launch: the stored time is read from the file, the failure list starts empty.
        Preferences reloaded(preferences.filePath());
        ProblemReport launched(clock, reloaded);
        int opened = 0;
        launched.setReportOpener([&opened](const QString&, const QString&) { ++opened; });

        clock.setNow(start);
        for (int k = 0; k < 3; ++k)
            launched.shortcutFailed(QStringLiteral("switching modes"));

        EXPECT_EQ(opened, c.offers ? 1 : 0);
        if (c.offers) {
            EXPECT_EQ(reloaded.date(offeredAtKey), start);
        }
    }
}

TEST_F(ProblemReportTest, AnOfferNothingCanShowIsNotUsedUp)
{
    // The report window is connected only later: the first three failures open nothing.
    report = std::make_unique<ProblemReport>(clock, preferences);
    failAt(seconds(0));
    failAt(seconds(1));
    failAt(seconds(2));
    EXPECT_FALSE(preferences.contains(offeredAtKey));

    int opened = 0;
    report->setReportOpener([&opened](const QString&, const QString&) { ++opened; });
    // The list was still emptied: one more failure alone offers nothing.
    failAt(seconds(3));
    EXPECT_EQ(opened, 0);

    // The first offer that can be shown is not held back by the one that could not.
    failAt(seconds(4));
    failAt(seconds(5));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(preferences.date(offeredAtKey), start.addSecs(5));
}
