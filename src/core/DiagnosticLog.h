#pragma once

#include <QString>

#include <mutex>

class Clock;

// The program's one diagnostic log, "hotkeys.log": one dated line per event from the hot
// keys, the commands and the window engine. Nothing shows it; problem reports send its
// tail. Lines are only ever appended to a regular file (a pipe, a device or a folder under
// the log's name is left alone, and opening never blocks). A line that cannot be written is
// lost; the first such loss of a run is told on standard error. Safe to call from any thread:
// appends are serialised, so each line is written whole and one thread's lines keep their
// order.
class DiagnosticLog {
public:
    // A file larger than this is deleted before the next line is written.
    static constexpr qint64 sizeLimit = 100000;

    DiagnosticLog(QString folderPath, Clock& clock);

    QString filePath() const;

    // Appends "<UTC date> <message>\n", e.g. "2026-03-02 08:15:42 +0000 Registered 9 keys".
    // The message is written as it is (not translated, not escaped).
    void append(const QString& message);

private:
    QString m_folderPath;
    Clock& m_clock;
    std::mutex m_mutex;
    bool m_lossTold = false; // guarded by m_mutex
};
