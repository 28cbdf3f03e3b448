// A release signed the way a maker signs it, with the openssl tool, and checked the way the
// program checks it.

#include "services/ReleaseSignature.h"
#include "support/ReleaseKit.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs `command` in `folder` through the shell, as a maker types it; its standard output.
QByteArray shell(const QString& folder, const QString& command)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << command.toStdString() << "\n"
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

TEST(ReleaseSignature, TheMakersOpensslCommandsMakeAReleaseTheProgramTrusts)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        GTEST_SKIP() << "no openssl tool";
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("Quorvant.zip"));
    ASSERT_TRUE(ReleaseKit::writeZip(archive, ReleaseKit::bundle(QStringLiteral("Quorvant.app"), QStringLiteral("2.0"))));

    // The commands of README, "Releases".
    shell(dir.path(), QStringLiteral("openssl genpkey -algorithm ed25519 -out release-key.pem"));
    const QString publicKey = QString::fromLatin1(
        shell(dir.path(), QStringLiteral("openssl pkey -in release-key.pem -pubout -outform DER | base64 -w0")));
    shell(dir.path(), QStringLiteral("openssl dgst -sha256 -binary Quorvant.zip > Quorvant.zip.sha256"));
    shell(dir.path(), QStringLiteral("openssl pkeyutl -sign -inkey release-key.pem -rawin -in Quorvant.zip.sha256 "
                                     "-out Quorvant.zip.sig"));
    const QByteArray signature = TestFiles::readAll(dir.filePath(QStringLiteral("Quorvant.zip.sig")));

    EXPECT_TRUE(ReleaseSignature::isUsableKey(publicKey)) << publicKey.toStdString();
    EXPECT_EQ(ReleaseSignature::check(archive, signature, publicKey), std::nullopt);

    // One changed byte anywhere, another key, or another form of the key: refused.
    QByteArray bytes = TestFiles::readAll(archive);
    bytes[7] = char(bytes[7] ^ 0x40);
    const QString changed = dir.filePath(QStringLiteral("changed.zip"));
    QFile out(changed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    EXPECT_EQ(ReleaseSignature::check(changed, signature, publicKey),
              QStringLiteral("the signature does not match the archive"));
    ReleaseKit::SigningKey other;
    EXPECT_EQ(ReleaseSignature::check(archive, signature, other.publicKey()),
              QStringLiteral("the signature does not match the archive"));
    QByteArray flipped = signature;
    flipped[0] = char(flipped[0] ^ 1);
    EXPECT_TRUE(ReleaseSignature::check(archive, flipped, publicKey).has_value());
    const QString pem = QString::fromLatin1(shell(dir.path(), QStringLiteral("openssl pkey -in release-key.pem -pubout")));
    EXPECT_FALSE(ReleaseSignature::isUsableKey(pem)) << "the build takes the one-line base64 form only";
    EXPECT_FALSE(ReleaseSignature::isUsableKey(publicKey + QStringLiteral("AAAA"))) << "trailing bytes";
    EXPECT_FALSE(ReleaseSignature::isUsableKey(QString()));
    EXPECT_EQ(ReleaseSignature::check(dir.filePath(QStringLiteral("missing.zip")), signature, publicKey),
              QStringLiteral("%1 cannot be read").arg(dir.filePath(QStringLiteral("missing.zip"))));
}

} // namespace
