#include "platform/Bundle.h"
#include "services/ServiceAddresses.h"
#include "services/ServiceEndpoints.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList texts(const QList<QUrl>& urls)
{
    QStringList result;
    for (const QUrl& url : urls)
        result.append(url.toString());
    return result;
}

TEST(ServiceAddresses, KeepsSecureAndLoopbackAddressesInOrder)
{
    const struct {
        const char* what;
        QString text;
        QStringList kept;
    } cases[] = {
        {"two secure addresses, two spaces apart", QStringLiteral("https://a.example/feed  https://b.example/feed"), {QStringLiteral("https://a.example/feed"), QStringLiteral("https://b.example/feed")}},
        {"a line feed between them", QStringLiteral("https://a.example/\nhttps://b.example/"), {QStringLiteral("https://a.example/"), QStringLiteral("https://b.example/")}},
        {"https, localhost and ftp", QStringLiteral("https://a.example/x\nhttp://localhost:8080/feed ftp://a.example/x"), {QStringLiteral("https://a.example/x"), QStringLiteral("http://localhost:8080/feed")}},
        {"a carriage return and line feed keep one piece, which does not parse",
         QStringLiteral("https://a.example/x\r\nhttps://b.example/y"),
         {}},
        {"a tab is no separator", QStringLiteral("https://a.example/x\thttps://b.example/y"), {}},
        {"the loopback hosts with ports and paths",
         QStringLiteral("http://127.0.0.1:9000/f http://[::1]:9000/f http://localhost/f"),
         {QStringLiteral("http://127.0.0.1:9000/f"), QStringLiteral("http://[::1]:9000/f"),
          QStringLiteral("http://localhost/f")}},
        {"a host that only begins like a loopback address", QStringLiteral("http://127.0.0.1.example.net/feed"), {}},
        {"user info before a loopback-looking host", QStringLiteral("http://127.0.0.1@evil.example/feed"), {}},
        {"user info on a loopback host", QStringLiteral("http://user:secret@127.0.0.1/feed"), {}},
        {"an empty user before a secure host", QStringLiteral("https://@a.example/feed"), {}},
        {"user info on a secure host", QStringLiteral("https://user@a.example/feed"), {}},
        {"plain http to a network host", QStringLiteral("http://192.168.1.2/feed http://a.example/feed"), {}},
        {"the scheme in capitals", QStringLiteral("HTTPS://a.example/feed Http://127.0.0.1/feed"), {}},
        {"another loopback address", QStringLiteral("http://127.0.0.2/feed"), {}},
        {"no host", QStringLiteral("https:///feed https://"), {}},
        {"duplicates stay", QStringLiteral("https://a.example/ https://a.example/"), {QStringLiteral("https://a.example/"), QStringLiteral("https://a.example/")}},
        {"nothing", QString(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(ServiceAddresses::parse(c.text)), c.kept) << c.what;
}

TEST(ServiceAddresses, TheEnvironmentWinsEvenWhenEmptyThenTheBundle)
{
    QTemporaryDir dir;
    QFile info(dir.filePath(QStringLiteral("Info.json")));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write(R"({"QuorvantUpdateURL": "https://bundle.example/feed", "QuorvantReportServer": 8080})");
    info.close();
    const std::optional<Bundle> bundle = Bundle(dir.path());
    const QString variable = QStringLiteral("QUORVANT_UPDATE_URL");

    QProcessEnvironment environment;
    EXPECT_EQ(ServiceAddresses::configured(environment, variable, bundle, Bundle::updateURLKey()),
              QStringLiteral("https://bundle.example/feed"));
    EXPECT_EQ(ServiceAddresses::configured(environment, variable, std::nullopt, Bundle::updateURLKey()), QString());
    EXPECT_EQ(ServiceAddresses::configured(environment, variable, bundle, Bundle::reportServerKey()), QString())
        << "a value of another type counts as empty";
    environment.insert(variable, QString());
    EXPECT_EQ(ServiceAddresses::configured(environment, variable, bundle, Bundle::updateURLKey()), QString());
    environment.insert(variable, QStringLiteral("https://env.example/feed"));
    EXPECT_EQ(ServiceAddresses::configured(environment, variable, bundle, Bundle::updateURLKey()),
              QStringLiteral("https://env.example/feed"));
}

// The test program runs from the build tree, which has no bundle: only the variable counts.
TEST(ServiceEndpoints, TheReportServersAreSecureOrLoopbackAddressesFromTheVariable)
{
    const struct {
        const char* what;
        std::optional<QString> variable;
        QStringList kept;
    } cases[] = {
        {"not configured", std::nullopt, {}},
        {"present but empty", QString(), {}},
        {"two secure addresses, two spaces apart", QStringLiteral("https://a.example/api  https://b.example/"), {QStringLiteral("https://a.example/api"), QStringLiteral("https://b.example/")}},
        {"a line feed between them", QStringLiteral("https://a.example/\nhttps://b.example/"), {QStringLiteral("https://a.example/"), QStringLiteral("https://b.example/")}},
        {"a carriage return and line feed keep one piece", QStringLiteral("https://a.example/\r\nhttps://b.example/"), {}},
        {"loopback with a port and a path",
         QStringLiteral("http://127.0.0.1:8080/api http://localhost/reports http://[::1]:8080/"),
         {QStringLiteral("http://127.0.0.1:8080/api"), QStringLiteral("http://localhost/reports"),
          QStringLiteral("http://[::1]:8080/")}},
        {"a host that only begins like loopback", QStringLiteral("http://127.0.0.1.example.net"), {}},
        {"a host that only begins like localhost", QStringLiteral("http://localhost.example.net/"), {}},
        {"user info before another host", QStringLiteral("http://localhost@example.net"), {}},
        {"plain http to the local network", QStringLiteral("http://192.168.1.10/api"), {}},
        {"another scheme or capitals", QStringLiteral("ftp://a.example/ HTTPS://a.example/"), {}},
    };
    const QByteArray name("QUORVANT_REPORT_SERVER");
    const bool had = qEnvironmentVariableIsSet(name.constData());
    const QByteArray before = qgetenv(name.constData());
    for (const auto& c : cases) {
        if (c.variable)
            qputenv(name.constData(), c.variable->toUtf8());
        else
            qunsetenv(name.constData());
        EXPECT_EQ(texts(ServiceEndpoints::serverURLs()), c.kept) << c.what;
    }
    if (had)
        qputenv(name.constData(), before);
    else
        qunsetenv(name.constData());
}

TEST(ServiceEndpoints, TheMachineIdentifierIsADigestThatHidesTheIdentity)
{
    // Pinned: a changed prefix would give every computer a new identifier.
    EXPECT_EQ(ServiceEndpoints::digest(QStringLiteral("unknown-mac")),
              QStringLiteral("312bdc2f10352ca5b4efd00360c74f468b0554ee3fd406d6f2da823e02411bd6"));
    EXPECT_EQ(ServiceEndpoints::digest(QStringLiteral("0123456789abcdef0123456789abcdef")),
              QStringLiteral("ca407a07d32b0dcf9d2828d1de5e68536a6017b9778b2bbfbfa9e44601570596"));

    EXPECT_EQ(ServiceEndpoints::identity("0123456789abcdef", QStringLiteral("ana-laptop")),
              QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(ServiceEndpoints::identity({}, QStringLiteral("ana-laptop")), QStringLiteral("ana-laptop"));
    EXPECT_EQ(ServiceEndpoints::identity({}, QString()), QStringLiteral("unknown-mac"));

    const QString id = ServiceEndpoints::machineID();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_EQ(ServiceEndpoints::machineID(), id);
    const QByteArray machine = QSysInfo::machineUniqueId();
    if (!machine.isEmpty()) {
        EXPECT_FALSE(id.contains(QString::fromLatin1(machine)));
        EXPECT_EQ(id, ServiceEndpoints::digest(QString::fromLatin1(machine)));
    }
}

} // namespace
