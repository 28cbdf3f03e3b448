#include "services/UpdateFeed.h"

#include <gtest/gtest.h>

namespace {

TEST(UpdateFeed, ComparesVersionsNumberByNumber)
{
    const struct {
        const char* candidate;
        const char* reference;
        bool newer;
    } cases[] = {
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"1.0", "1", false},
        {"1", "1.0", false},
        {"2.0-beta", "2.0", false},
        {"2.0-beta", "0.1.0", true},
        {"1.2", "1.2.1", false},
        {"1.2.1", "1.2", true},
        {"+3", "2", true},
        {"-1", "0", false},
        {"1..2", "1.1", true},
        {"x.5", "0.4", true},
        {"1.0", "1.0", false},
        {"99999999999999999999", "1", false}, // overflows: counts as 0
        {"0.1.0", "0", true},
        {"", "0", false},
        {"1 .2", "1.1", false},
        {"10", "9.9.9", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateFeed::isNewer(QString::fromUtf8(c.candidate), QString::fromUtf8(c.reference)), c.newer)
            << c.candidate << " against " << c.reference;
    }
}

TEST(UpdateFeed, WithoutABundleTheRunningVersionIsTheBuilds)
{
    const QString built = UpdateFeed::versionOf(std::nullopt);
    EXPECT_EQ(built, QStringLiteral(QUORVANT_VERSION));
    // A run from the build tree is not offered an older release as an update.
    EXPECT_FALSE(UpdateFeed::isNewer(QStringLiteral("0.0.1"), built));
    EXPECT_FALSE(UpdateFeed::isNewer(built, built));
}

TEST(UpdateFeed, ArchiveAddressesStayOnTheFeedsHostAndScheme)
{
    const struct {
        const char* what;
        const char* feed;
        const char* url;
        const char* accepted; // nullptr: refused
    } cases[] = {
        {"same host", "https://up.example/feed.json", "https://up.example/r/Q.zip", "https://up.example/r/Q.zip"},
        {"another host moves onto the feed's", "https://up.example:8443/feed.json", "https://cdn.example/r/Q.zip?x=1#f",
         "https://up.example:8443/r/Q.zip?x=1#f"},
        {"another host without the feed's port", "https://up.example/feed.json", "http://cdn.example:81/Q.zip",
         "https://up.example/Q.zip"},
        {"same host but plain http", "https://up.example/feed.json", "http://up.example/Q.zip", nullptr},
        {"127.0.0.1 keeps plain http", "http://127.0.0.1:9000/feed.json", "http://cdn.example/Q.zip",
         "http://127.0.0.1:9000/Q.zip"},
        {"localhost keeps plain http", "http://localhost:9000/feed.json", "http://cdn.example/Q.zip",
         "http://localhost:9000/Q.zip"},
        {"::1 keeps plain http", "http://[::1]:9000/feed.json", "http://cdn.example/Q.zip", "http://[::1]:9000/Q.zip"},
        {"user info on the feed's host", "https://up.example/feed.json", "https://me@up.example/Q.zip", nullptr},
        {"localhost with https on localhost", "http://localhost:9000/feed.json", "https://localhost/Q.zip",
         "https://localhost/Q.zip"},
        {"a relative address lands on the feed", "https://up.example/feed.json", "/r/Q.zip", "https://up.example/r/Q.zip"},
    };
    for (const auto& c : cases) {
        const std::optional<QUrl> address =
            UpdateFeed::downloadAddress(QUrl(QString::fromUtf8(c.url)), QUrl(QString::fromUtf8(c.feed)));
        if (!c.accepted) {
            EXPECT_FALSE(address.has_value()) << c.what << ": " << address->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(address.has_value()) << c.what;
        EXPECT_EQ(address->toString(), QString::fromUtf8(c.accepted)) << c.what;
    }
}

TEST(UpdateFeed, ReadsAnswersAndTheNotesInTheUsersLanguage)
{
    const QUrl feed(QStringLiteral("https://up.example/feed.json"));
    const QByteArray notes = R"("notes": {"en": "Faster", "id": "Lebih cepat"})";
    const struct {
        const char* what;
        QByteArray body;
        const char* language;
        std::optional<UpdateRelease> release;
    } cases[] = {
        {"a full answer in Indonesian", R"({"version": "2.0", "url": "https://up.example/Q.zip", )" + notes + "}", "id",
         UpdateRelease{QStringLiteral("2.0"), QUrl(QStringLiteral("https://up.example/Q.zip")), QStringLiteral("Lebih cepat")}},
        {"the same in English", R"({"version": "2.0", "url": "https://up.example/Q.zip", )" + notes + "}", "en",
         UpdateRelease{QStringLiteral("2.0"), QUrl(QStringLiteral("https://up.example/Q.zip")), QStringLiteral("Faster")}},
        {"no Indonesian notes: English", R"({"version": "2", "url": "https://up.example/Q.zip", "notes": {"en": "E"}})",
         "id", UpdateRelease{QStringLiteral("2"), QUrl(QStringLiteral("https://up.example/Q.zip")), QStringLiteral("E")}},
        {"neither: no notes", R"({"version": "2", "url": "https://up.example/Q.zip", "notes": {"fr": "F"}})", "id",
         UpdateRelease{QStringLiteral("2"), QUrl(QStringLiteral("https://up.example/Q.zip")), QString()}},
        {"notes with a number: none", R"({"version": "2", "url": "https://up.example/Q.zip", "notes": {"en": "E", "x": 1}})",
         "en", UpdateRelease{QStringLiteral("2"), QUrl(QStringLiteral("https://up.example/Q.zip")), QString()}},
        {"notes as a text: none", R"({"version": "2", "url": "https://up.example/Q.zip", "notes": "E"})", "en",
         UpdateRelease{QStringLiteral("2"), QUrl(QStringLiteral("https://up.example/Q.zip")), QString()}},
        {"a numeric version", R"({"version": 2, "url": "https://up.example/Q.zip"})", "en", std::nullopt},
        {"no url", R"({"version": "2"})", "en", std::nullopt},
        {"an empty url", R"({"version": "2", "url": ""})", "en", std::nullopt},
        {"a url that does not parse", R"({"version": "2", "url": "https://up.example:99999/"})", "en", std::nullopt},
        {"a url on plain http", R"({"version": "2", "url": "http://up.example/Q.zip"})", "en", std::nullopt},
        {"an array", R"(["2", "https://up.example/Q.zip"])", "en", std::nullopt},
        {"not JSON", "<html>503</html>", "en", std::nullopt},
    };
    for (const auto& c : cases) {
        const UpdateFeed::Answer answer = UpdateFeed::parse(c.body, feed, QString::fromUtf8(c.language));
        EXPECT_EQ(answer.release, c.release) << c.what;
        EXPECT_EQ(answer.refusal.isEmpty(), c.release.has_value()) << c.what << ": every refusal says why";
    }
}

TEST(UpdateFeed, IndonesianOnlyWhenItIsTheFirstPreferredLanguage)
{
    EXPECT_EQ(UpdateFeed::language({QStringLiteral("id-ID"), QStringLiteral("en-US")}), QStringLiteral("id"));
    EXPECT_EQ(UpdateFeed::language({QStringLiteral("id")}), QStringLiteral("id"));
    EXPECT_EQ(UpdateFeed::language({QStringLiteral("en-US"), QStringLiteral("id-ID")}), QStringLiteral("en"));
    EXPECT_EQ(UpdateFeed::language({}), QStringLiteral("en"));
}

} // namespace
