#include "services/ReleaseSignature.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace {

constexpr qint64 pieceSize = 64 * 1024;

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestFree>;

Key ed25519Key(const QString& publicKey)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(publicKey.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    const unsigned char* cursor = bytes;
    Key key(d2i_PUBKEY(nullptr, &cursor, long(decoded.decoded.size())));
    // The whole text must be the key, and the key an Ed25519 one.
    if (!key || cursor != bytes + decoded.decoded.size() || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

std::optional<QByteArray> sha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    QByteArray piece(pieceSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), pieceSize);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        if (EVP_DigestUpdate(context.get(), piece.constData(), size_t(read)) != 1)
            return std::nullopt;
    }
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char*>(digest.data()), &length) != 1)
        return std::nullopt;
    digest.resize(length);
    return digest;
}

} // namespace

bool ReleaseSignature::isUsableKey(const QString& publicKey)
{
    const bool usable = ed25519Key(publicKey) != nullptr;
    ERR_clear_error();
    return usable;
}

std::optional<QString> ReleaseSignature::check(const QString& archivePath, const QByteArray& signature,
                                               const QString& publicKey)
{
    // A failed call leaves its reasons in the thread's error queue; nothing reads them.
    struct ClearErrors {
        ~ClearErrors() { ERR_clear_error(); }
    } clearErrors;
    const Key key = ed25519Key(publicKey);
    if (!key)
        return QStringLiteral("no usable release key in this build");
    if (signature.size() != signatureSize)
        return QStringLiteral("the signature has %1 bytes, not %2").arg(signature.size()).arg(signatureSize);
    const std::optional<QByteArray> digest = sha256(archivePath);
    if (!digest)
        return QStringLiteral("%1 cannot be read").arg(archivePath);

    DigestContext context(EVP_MD_CTX_new());
    // Ed25519 hashes by itself: no digest is named here.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return QStringLiteral("the signature cannot be checked");
    const int verified = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                          size_t(signature.size()),
                                          reinterpret_cast<const unsigned char*>(digest->constData()), size_t(digest->size()));
    if (verified != 1)
        return QStringLiteral("the signature does not match the archive");
    return std::nullopt;
}
