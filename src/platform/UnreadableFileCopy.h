#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Keeps the bytes of a data file that could not be decoded before anything replaces it: they
// go next to the file as "<name>-unreadable-<seconds since 1970>.<suffix>" (for "modes.json",
// "modes-unreadable-1767225600.json"), written atomically. A copy counts only when it reads
// back byte for byte; without one the caller must leave the original alone.
class UnreadableFileCopy {
public:
    UnreadableFileCopy(const QString& originalPath, const QDateTime& moment);

    const QString& path() const { return m_path; }

    // True when the copy now holds exactly `bytes`. A different file already under that name
    // is never replaced (the copy then fails).
    bool write(const QByteArray& bytes) const;

private:
    QString m_path;
};
