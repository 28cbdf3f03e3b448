/*
 * Checks how a program finds the application folder it runs from and how values are read from that
 * folder's Info.json. The layout tests build a small tree in a temporary folder and ask for the
 * bundle around an executable path. The remaining tests read Info.json through a Bundle made
 * directly from a path.
 */
#include "platform/Bundle.h"

#include "support/TestApplication.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Creates missing parent folders first. A failed ASSERT only leaves this function, so the calling
// test is marked as failed but carries on.
void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// One folder tree and the bundle expected from it. The contents come last with a default, so only
// the rows that test the identifier need to give them.
struct Layout {
    const char* name;
    const char* executable;                                         // relative to the temporary folder
    const char* info;                                               // where Info.json is written, or nullptr
    const char* bundle;                                             // the expected bundle, or nullptr for none
    const char* contents = R"({"CFBundleIdentifier": "quorvant"})"; // of Info.json
};

class BundleLayoutTest : public ::testing::TestWithParam<Layout> {};

} // namespace

TEST_P(BundleLayoutTest, TheBundleIsTheAppFolderAboveBinThatHoldsInfoJson)
{
    const Layout layout = GetParam();
    QTemporaryDir dir;
    const QString executable = dir.filePath(QString::fromUtf8(layout.executable));
    // The file only has to exist at this path; the test never runs it.
    writeFile(executable, "#!/bin/sh\n");
    if (layout.info)
        writeFile(dir.filePath(QString::fromUtf8(layout.info)), layout.contents);

    const std::optional<Bundle> bundle = Bundle::containing(executable);
    if (!layout.bundle) {
        EXPECT_FALSE(bundle.has_value());
        return;
    }
    ASSERT_TRUE(bundle.has_value());
    // Expected paths are cleaned, so the comparison is made with a normalized path.
    const QString expected = QDir::cleanPath(dir.filePath(QString::fromUtf8(layout.bundle)));
    EXPECT_EQ(bundle->path(), expected);
    EXPECT_EQ(bundle->executable(), expected + QStringLiteral("/bin/quorvant"));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BundleLayoutTest,
    ::testing::Values(
        Layout{"Installed", "Quorvant.app/bin/quorvant", "Quorvant.app/Info.json", "Quorvant.app"},
        Layout{"RenamedBundle", "Downloads/Quorvant 2.app/bin/quorvant", "Downloads/Quorvant 2.app/Info.json",
               "Downloads/Quorvant 2.app"},
        Layout{"NoInfoJson", "Quorvant.app/bin/quorvant", nullptr, nullptr},
        Layout{"InfoJsonIsAFolder", "Quorvant.app/bin/quorvant", "Quorvant.app/Info.json/x", nullptr},
        Layout{"NotAnAppFolder", "Quorvant/bin/quorvant", "Quorvant/Info.json", nullptr},
        Layout{"NotInBin", "Quorvant.app/quorvant", "Quorvant.app/Info.json", nullptr},
        Layout{"BuildTree", "build/src/quorvant", "build/Info.json", nullptr},
        Layout{"InfoJsonOfNoProgram", "Quorvant.app/bin/quorvant", "Quorvant.app/Info.json", nullptr, "{}"},
        Layout{"InfoJsonOfAnotherProgram", "Quorvant.app/bin/quorvant", "Quorvant.app/Info.json", nullptr,
               R"({"CFBundleIdentifier": "quorvant-helper"})"},
        Layout{"IdentifierOfAnotherType", "Quorvant.app/bin/quorvant", "Quorvant.app/Info.json", nullptr,
               R"({"CFBundleIdentifier": ["quorvant"]})"}),
    [](const ::testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });

TEST(Bundle, ATestProgramInItsBuildTreeRunsFromNoBundle)
{
    ensureApplication(); // the executable's path comes from the application object
    EXPECT_FALSE(Bundle::running().has_value());
}

TEST(Bundle, InfoJsonTextsAreReadAndEverythingElseIsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Quorvant.app"));
    writeFile(path + QStringLiteral("/Info.json"), R"({
        "CFBundleShortVersionString": "1.4.2",
        "QuorvantUpdateURL": "https://quorvant.example/feed.json https://mirror.example/feed.json",
        "QuorvantReportServer": 8080,
        "QuorvantHelpURL": ["https://quorvant.example/help/"],
        "QuorvantUpdatePublicKey": "MCowBQYDK2VwAyEA"
    })");

    // Constructing from a path does not demand the full layout: this folder has no bin and its
    // Info.json has no identifier, yet values can be read.
    const Bundle bundle(path);
    EXPECT_EQ(bundle.version(), QStringLiteral("1.4.2"));
    EXPECT_EQ(bundle.updateURL(), QStringLiteral("https://quorvant.example/feed.json https://mirror.example/feed.json"));
    EXPECT_EQ(bundle.updatePublicKey(), QStringLiteral("MCowBQYDK2VwAyEA"));
    // Values of another type read as empty, like missing ones.
    EXPECT_TRUE(bundle.reportServer().isEmpty());
    // The address is inside an array, and the array is not unwrapped.
    EXPECT_TRUE(bundle.helpURL().isEmpty());
    EXPECT_TRUE(bundle.text(QStringLiteral("CFBundleIdentifier")).isEmpty());
}

TEST(Bundle, AnInfoJsonThatIsNotAJsonObjectGivesNoValues)
{
    // In turn an object cut off after its first value, an array, a bare string and an empty file.
    // The first does not parse as JSON, the next two are not objects.
    for (const QByteArray& contents : {QByteArray(R"({"CFBundleShortVersionString": "1.0",)"),
                                       QByteArray(R"(["CFBundleShortVersionString", "1.0"])"),
                                       QByteArray(R"("1.0")"), QByteArray()}) {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("Info.json")), contents);
        EXPECT_TRUE(Bundle(dir.path()).version().isEmpty()) << contents.constData();
    }
    // No Info.json at all gives the same empty result as one that cannot be used.
    QTemporaryDir empty;
    EXPECT_TRUE(Bundle(empty.path()).version().isEmpty());
}
