#pragma once

// Release archives and signatures for the updater's tests: zip archives written entry by
// entry (also the bad ones no packer would make), and an Ed25519 release key of the test's own.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace ReleaseKit {

struct Entry {
    enum class Kind {
        file,
        folder,
        link,
    };
    QString path{}; // as written into the archive
    Kind kind = Kind::file;
    QByteArray data{};    // a file's bytes
    QString sourceFile{}; // or a file's bytes, read from here as they are written
    QString target{};     // a link's target
    int mode = 0644;
};

// Writes a zip archive of `entries`, in order; false on failure.
bool writeZip(const QString& zipPath, const QList<Entry>& entries);

// The files, folders and links below `folder`, named `prefix` + "/" + their relative path,
// with their permissions; file contents are read from the folder when the archive is written.
QList<Entry> entriesOf(const QString& folder, const QString& prefix);

// A small bundle "<name>/" holding Info.json (naming this program, at `version`) and an
// executable bin/quorvant.
QList<Entry> bundle(const QString& name, const QString& version);

// Every file, folder and link below `root` with its permissions and a digest of its bytes, one
// line each in sorted order: equal trees give equal texts.
QString treeOf(const QString& root);

// A release key made for one test.
class SigningKey {
public:
    SigningKey();
    ~SigningKey();
    SigningKey(const SigningKey&) = delete;
    SigningKey& operator=(const SigningKey&) = delete;

    // Base64 of the DER public key, as the build takes it.
    QString publicKey() const;
    // The detached signature of the file's SHA-256 digest; empty on failure.
    QByteArray sign(const QString& file) const;

private:
    struct Key;
    std::unique_ptr<Key> m_key;
};

} // namespace ReleaseKit
