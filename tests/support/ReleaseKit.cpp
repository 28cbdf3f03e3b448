/*
 * Makes the material for release tests: zip archives, snapshots of file trees and signatures.
 * Lists of entries come from entriesOf() or bundle() and go to writeZip(), which passes them one
 * by one to writeEntry(). Files named as a source are opened only there, so they must stay in
 * place until the archive is written. A SigningKey makes a new Ed25519 key pair when constructed,
 * so its signatures only match the publicKey() of the same object.
 */
#include "support/ReleaseKit.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <sys/stat.h>
#include <unistd.h>

namespace ReleaseKit {

namespace {

bool writeEntry(archive* writer, const Entry& entry)
{
    archive_entry* header = archive_entry_new();
    archive_entry_copy_pathname(header, entry.path.toUtf8().constData());
    archive_entry_set_perm(header, entry.mode);
    // One fixed time for all entries, so the archive does not depend on when it was made.
    archive_entry_set_mtime(header, 1700000000, 0);
    std::unique_ptr<QFile> source;
    qint64 size = 0;
    switch (entry.kind) {
    case Entry::Kind::folder:
        archive_entry_set_filetype(header, AE_IFDIR);
        break;
    case Entry::Kind::link:
        archive_entry_set_filetype(header, AE_IFLNK);
        archive_entry_copy_symlink(header, entry.target.toUtf8().constData());
        break;
    case Entry::Kind::file:
        archive_entry_set_filetype(header, AE_IFREG);
        // A source file takes precedence over `data`. Either way the size must be known here, as
        // it goes into the header ahead of the content.
        if (!entry.sourceFile.isEmpty()) {
            source = std::make_unique<QFile>(entry.sourceFile);
            if (!source->open(QIODevice::ReadOnly)) {
                archive_entry_free(header);
                return false;
            }
            size = source->size();
        } else {
            size = entry.data.size();
        }
        archive_entry_set_size(header, size);
        break;
    }
    bool ok = archive_write_header(writer, header) == ARCHIVE_OK;
    archive_entry_free(header);
    // Folders and links consist of their header alone.
    if (!ok || entry.kind != Entry::Kind::file)
        return ok;
    // archive_write_data returns the number of bytes it took, so a short write counts as failure,
    // while empty data gives 0 on both sides and succeeds.
    if (!source)
        return archive_write_data(writer, entry.data.constData(), size_t(entry.data.size())) == entry.data.size();
    // Reads 1 MiB at a time, so a large program need not fit into memory.
    while (!source->atEnd()) {
        const QByteArray piece = source->read(1024 * 1024);
        if (archive_write_data(writer, piece.constData(), size_t(piece.size())) != piece.size())
            return false;
    }
    return true;
}

} // namespace

bool writeZip(const QString& zipPath, const QList<Entry>& entries)
{
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    bool ok = archive_write_open_filename(writer, QFile::encodeName(zipPath).constData()) == ARCHIVE_OK;
    for (const Entry& entry : entries) {
        if (!ok)
            break;
        ok = writeEntry(writer, entry);
    }
    // Closing writes the zip's directory and can fail by itself. It stands left of && so that it
    // also runs after an entry has failed.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

QList<Entry> entriesOf(const QString& folder, const QString& prefix)
{
    // The walk below leaves out the folder itself, so it is added here, with mode 0755 whatever
    // its own mode is.
    QList<Entry> entries{Entry{prefix, Entry::Kind::folder, {}, {}, {}, 0755}};
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QFileInfo info(path);
        struct stat status {};
        ::lstat(QFile::encodeName(path).constData(), &status);
        Entry entry;
        // With the prefix "P", "/a/bin/x" below the folder "/a" becomes "P/bin/x".
        entry.path = prefix + QLatin1Char('/') + QDir(folder).relativeFilePath(path);
        entry.mode = int(status.st_mode & 07777);
        // Asked before isDir(), which follows links: a link to a folder would otherwise be stored
        // as a folder.
        if (info.isSymLink()) {
            entry.kind = Entry::Kind::link;
            char target[4096];
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            // readlink does not terminate the text, so its length is needed; a failure (-1) gives
            // an empty target.
            entry.target = QString::fromUtf8(target, length > 0 ? length : 0);
        } else if (info.isDir()) {
            entry.kind = Entry::Kind::folder;
        } else {
            entry.sourceFile = path;
        }
        entries.append(entry);
    }
    return entries;
}

// The smallest bundle, with a script that just succeeds as its program. `version` goes into the
// JSON unescaped, so it must not hold quotes or backslashes.
QList<Entry> bundle(const QString& name, const QString& version)
{
    const QByteArray info = R"({"CFBundleIdentifier": "quorvant", "CFBundleShortVersionString": ")" + version.toUtf8()
                          + R"(", "QuorvantUpdatePublicKey": ""})";
    return {
        Entry{name, Entry::Kind::folder, {}, {}, {}, 0755},
        Entry{name + QStringLiteral("/Info.json"), Entry::Kind::file, info, {}, {}, 0644},
        Entry{name + QStringLiteral("/bin"), Entry::Kind::folder, {}, {}, {}, 0755},
        Entry{name + QStringLiteral("/bin/quorvant"), Entry::Kind::file, "#!/bin/sh\nexit 0\n", {}, {}, 0755},
    };
}

// Gives one line per path with its mode in octal, file type included ("100644" for a plain file),
// and its SHA-256. What is not a regular file gets the digest of no data.
QString treeOf(const QString& root)
{
    QStringList lines;
    QDirIterator walk(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        struct stat status {};
        ::lstat(QFile::encodeName(path).constData(), &status);
        QCryptographicHash digest(QCryptographicHash::Sha256);
        QFile file(path);
        if (S_ISREG(status.st_mode) && file.open(QIODevice::ReadOnly))
            digest.addData(&file);
        lines.append(QDir(root).relativeFilePath(path) + QStringLiteral(" %1 ").arg(status.st_mode, 0, 8)
                     + QString::fromLatin1(digest.result().toHex()));
    }
    // A directory is listed in no fixed order; sorting lets two snapshots be compared as plain
    // strings.
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

// Keeps the OpenSSL type in this source file; the class reaches it only through m_key.
struct SigningKey::Key {
    EVP_PKEY* key = nullptr;
};

SigningKey::SigningKey()
    : m_key(std::make_unique<Key>())
{
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    // qFatal ends the program, so a constructed SigningKey does have a key.
    if (!context || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_keygen(context, &m_key->key) != 1)
        qFatal("cannot make a test key");
    EVP_PKEY_CTX_free(context);
}

SigningKey::~SigningKey()
{
    EVP_PKEY_free(m_key->key);
}

QString SigningKey::publicKey() const
{
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the buffer itself, which is why it is released
    // with OPENSSL_free after the copy.
    const int length = i2d_PUBKEY(m_key->key, &der);
    if (length <= 0)
        return {};
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    return QString::fromLatin1(bytes.toBase64());
}

// Signs the 32 bytes of the file's SHA-256, not the file itself, so whoever verifies must hash the
// file first. An empty result means failure.
QByteArray SigningKey::sign(const QString& file) const
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&input))
        return {};
    const QByteArray digest = hash.result();
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    QByteArray signature(64, Qt::Uninitialized);
    size_t length = size_t(signature.size());
    // Ed25519 hashes internally and takes no digest name, hence the null arguments; it signs in a
    // single call and gives 64 bytes.
    const bool ok = context && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key->key) == 1
                 && EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                                   reinterpret_cast<const unsigned char*>(digest.constData()), size_t(digest.size()))
                        == 1;
    EVP_MD_CTX_free(context);
    return ok ? signature.left(qsizetype(length)) : QByteArray();
}

} // namespace ReleaseKit
