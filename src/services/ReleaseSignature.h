#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The signature of a release archive: Ed25519 (OpenSSL) over the SHA-256 digest of the
// archive's bytes, 64 bytes in a file of its own beside the archive. The archive is read in
// small pieces, never held whole. A maker signs with
//
//     openssl dgst -sha256 -binary Quorvant.zip > Quorvant.zip.sha256
//     openssl pkeyutl -sign -inkey release-key.pem -rawin -in Quorvant.zip.sha256 -out Quorvant.zip.sig
//
// and builds with the public key as `publicKey` reads it (README, "Releases").
//
// Any thread.
namespace ReleaseSignature {

constexpr qsizetype signatureSize = 64;

// Whether `publicKey` (base64 of the DER public key, as
// `openssl pkey -in release-key.pem -pubout -outform DER | base64 -w0` prints it) is an Ed25519 key.
bool isUsableKey(const QString& publicKey);

// None when the file at `archivePath` carries `signature` by `publicKey`; otherwise why not
// (an unusable key, an unreadable file, a signature that does not match), for the log. Every
// failure counts as "not signed".
std::optional<QString> check(const QString& archivePath, const QByteArray& signature, const QString& publicKey);

} // namespace ReleaseSignature
