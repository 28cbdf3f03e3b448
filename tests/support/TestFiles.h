#pragma once

#include <QByteArray>
#include <QString>

// Plain file reading and writing for fixtures; the program's own writes go through its
// stored-file code, never through these.
namespace TestFiles {

// The whole file, or nothing when it cannot be read.
QByteArray readAll(const QString& path);
// Writes `bytes` to `path`, making its folders first; false when that fails.
bool writeAll(const QString& path, const QByteArray& bytes);

} // namespace TestFiles
