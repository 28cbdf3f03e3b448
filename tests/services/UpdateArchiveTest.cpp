#include "services/UpdateArchive.h"
#include "support/ReleaseKit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Entry = ReleaseKit::Entry;

TEST(UpdateArchive, LinksMustResolveInsideTheFolderAlsoThroughOtherLinks)
{
    const struct {
        const char* what;
        QMap<QString, QString> links;
        std::optional<QString> leaving;
    } cases[] = {
        {"a sibling", {{QStringLiteral("a/lib.so"), QStringLiteral("lib.so.1")}}, std::nullopt},
        {"up and down again", {{QStringLiteral("a/b/c"), QStringLiteral("../../d/e")}}, std::nullopt},
        {"the folder itself", {{QStringLiteral("a/here"), QStringLiteral("..")}}, std::nullopt},
        {"one level too far", {{QStringLiteral("a/up"), QStringLiteral("../..")}}, QStringLiteral("a/up")},
        {"absolute", {{QStringLiteral("a/etc"), QStringLiteral("/etc")}}, QStringLiteral("a/etc")},
        {"empty", {{QStringLiteral("a/nothing"), QString()}}, QStringLiteral("a/nothing")},
        {"lexically inside, out through another link",
         {{QStringLiteral("t/s"), QStringLiteral("..")}, {QStringLiteral("l"), QStringLiteral("t/s/../..")}},
         QStringLiteral("l")},
        {"through a link to a deeper folder and back",
         {{QStringLiteral("s"), QStringLiteral("d1/d2")}, {QStringLiteral("l"), QStringLiteral("s/../x")}},
         std::nullopt},
        {"a loop", {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("b"), QStringLiteral("a")}}, QStringLiteral("a")},
        {"a chain to the outside",
         {{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("b"), QStringLiteral("c")}, {QStringLiteral("c"), QStringLiteral("../x")}},
         QStringLiteral("a")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateArchive::linkLeavingFolder(c.links), c.leaving) << c.what;
}

TEST(UpdateArchive, HarmlessPathsAreCleanedAndARefusalWritesNothing)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("a.zip"));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(ReleaseKit::writeZip(zip, {Entry{QStringLiteral("./Quorvant.app//Info.json"), Entry::Kind::file, "{}"},
                                           Entry{QStringLiteral("Quorvant.app/./bin/x"), Entry::Kind::file, "x"}}));
    EXPECT_EQ(UpdateArchive::unpack(zip, out, {}), std::nullopt);
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/Quorvant.app/Info.json")).isFile());
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/Quorvant.app/bin/x")).isFile());

    // A good entry first, a bad one after it: the good one is not written either.
    const QString second = dir.filePath(QStringLiteral("second"));
    ASSERT_TRUE(QDir().mkpath(second));
    QFile::remove(zip);
    ASSERT_TRUE(ReleaseKit::writeZip(zip, {Entry{QStringLiteral("Quorvant.app/Info.json"), Entry::Kind::file, "{}"},
                                           Entry{QStringLiteral("Quorvant.app/../x"), Entry::Kind::file, "x"}}));
    const std::optional<UpdateArchive::Failure> refused = UpdateArchive::unpack(zip, second, {});
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->why, QStringLiteral("the entry \"Quorvant.app/../x\" leaves the folder"));
    EXPECT_FALSE(refused->here);
    EXPECT_TRUE(QDir(second).isEmpty());
}

} // namespace
