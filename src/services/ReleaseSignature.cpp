/*
 * Checks that a file's SHA-256 digest carries an Ed25519 signature, through libcrypto functions
 * looked up at run time. Both public functions first ask for the function table and give up when
 * there is none; the key decoder and the deleters rely on that having succeeded. A check then
 * tests the key, the signature's length, the file and last the signature itself. The first step
 * that fails ends it with its reason, and an empty result means that the signature matched.
 */
#include "services/ReleaseSignature.h"

#include "platform/LazyLibrary.h"

#include <QCryptographicHash>
#include <QFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// The functions of libcrypto a check uses. The library is opened at the first check, so that
// the program's start does not load it.
struct LibCrypto {
    // The types come from the OpenSSL headers, so calls through the table are checked by the
    // compiler, while decltype alone makes no link-time reference to the library.
    decltype(&::d2i_PUBKEY) d2i_PUBKEY = nullptr;
    decltype(&::EVP_PKEY_get_base_id) EVP_PKEY_get_base_id = nullptr;
    decltype(&::EVP_PKEY_free) EVP_PKEY_free = nullptr;
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new = nullptr;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free = nullptr;
    decltype(&::EVP_DigestVerifyInit) EVP_DigestVerifyInit = nullptr;
    decltype(&::EVP_DigestVerify) EVP_DigestVerify = nullptr;
    decltype(&::ERR_clear_error) ERR_clear_error = nullptr;
};

// Stops at the first name that cannot be resolved. A function added to the table needs its line
// here too, or its pointer stays null.
bool resolveAll(QLibrary& library, LibCrypto& table)
{
    return QUORVANT_LAZY_RESOLVE(library, table, d2i_PUBKEY)
        && QUORVANT_LAZY_RESOLVE(library, table, EVP_PKEY_get_base_id)
        && QUORVANT_LAZY_RESOLVE(library, table, EVP_PKEY_free)
        && QUORVANT_LAZY_RESOLVE(library, table, EVP_MD_CTX_new)
        && QUORVANT_LAZY_RESOLVE(library, table, EVP_MD_CTX_free)
        && QUORVANT_LAZY_RESOLVE(library, table, EVP_DigestVerifyInit)
        && QUORVANT_LAZY_RESOLVE(library, table, EVP_DigestVerify)
        && QUORVANT_LAZY_RESOLVE(library, table, ERR_clear_error);
}

LazyLibrary<LibCrypto>& cryptoLibrary()
{
    static LazyLibrary<LibCrypto> library(QStringLiteral("crypto"), 3, resolveAll);
    return library;
}

// A unique_ptr calls its deleter only for a non-null pointer, and such a key can only have come
// out of the table, so functions() is not tested again.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { cryptoLibrary().functions()->EVP_PKEY_free(key); }
};
struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { cryptoLibrary().functions()->EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestFree>;

// A failed call leaves its reasons in the thread's error queue; nothing reads them.
struct ClearErrors {
    // Callers create this before any key or context, so it is destroyed after them and clears the
    // queue last.
    const LibCrypto& crypto;
    ~ClearErrors() { crypto.ERR_clear_error(); }
};

Key ed25519Key(const LibCrypto& crypto, const QString& publicKey)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(publicKey.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty text decodes without an error to no bytes, hence the second test.
    if (!decoded || decoded.decoded.isEmpty())
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    // d2i_PUBKEY moves the cursor past what it parsed, so the start is kept for comparison. A
    // 44-byte Ed25519 key followed by 2 stray bytes leaves the cursor at 44 instead of 46 and is
    // refused.
    const unsigned char* cursor = bytes;
    Key key(crypto.d2i_PUBKEY(nullptr, &cursor, long(decoded.decoded.size())));
    // The whole text must be the key, and the key an Ed25519 one.
    if (!key || cursor != bytes + decoded.decoded.size() || crypto.EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        return nullptr;
    return key;
}

std::optional<QByteArray> sha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read in pieces, never whole.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result();
}

} // namespace

// False also when libcrypto cannot be used, so it does not prove that the text itself is bad.
bool ReleaseSignature::isUsableKey(const QString& publicKey)
{
    const LibCrypto* crypto = cryptoLibrary().functions();
    if (!crypto)
        return false;
    const ClearErrors clearErrors{*crypto};
    return ed25519Key(*crypto, publicKey) != nullptr;
}

std::optional<QString> ReleaseSignature::check(const QString& archivePath, const QByteArray& signature,
                                               const QString& publicKey)
{
    const LibCrypto* crypto = cryptoLibrary().functions();
    if (!crypto)
        return QStringLiteral("libcrypto cannot be used: %1").arg(cryptoLibrary().problem());
    const ClearErrors clearErrors{*crypto};
    const Key key = ed25519Key(*crypto, publicKey);
    if (!key)
        return QStringLiteral("no usable release key in this build");
    // Tested before the archive is read, so a signature of 63 bytes is refused without hashing a
    // large file.
    if (signature.size() != signatureSize)
        return QStringLiteral("the signature has %1 bytes, not %2").arg(signature.size()).arg(signatureSize);
    const std::optional<QByteArray> digest = sha256(archivePath);
    if (!digest)
        return QStringLiteral("%1 cannot be read").arg(archivePath);

    DigestContext context(crypto->EVP_MD_CTX_new());
    // Ed25519 hashes by itself: no digest is named here.
    if (!context || crypto->EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return QStringLiteral("the signature cannot be checked");
    // The signed message is the 32-byte digest, not the archive. Ed25519 works only through this
    // one-shot call, not through update and final steps. Only 1 means a match; 0 and negative
    // results are treated alike.
    const int verified =
        crypto->EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                                 size_t(signature.size()), reinterpret_cast<const unsigned char*>(digest->constData()),
                                 size_t(digest->size()));
    if (verified != 1)
        return QStringLiteral("the signature does not match the archive");
    return std::nullopt;
}
