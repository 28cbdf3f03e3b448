#pragma once

#include <QString>
#include <QStringList>

class Clock;
class Desktop;

// "diagnostics.txt" in the data folder: a few facts about this run, rewritten at every
// launch and read by nobody but a person looking into a problem. One item a line, ended by a
// line feed; written atomically; every failure is silent.
//
//   time: 2026-03-02 08:15:42 +0000
//   program: /home/ana/Applications/Quorvant.app/bin/quorvant
//   version: 0.1.0
//   pid: 4242
//   trusted: true
//   window manager: Openbox
//   read file manager windows (org.gnome.Nautilus): ok
//
// The window manager's line is there when one runs and names itself. The last line is a
// test read of another application's window list, present only while a file manager runs; a
// failed read ends in " (not trusted)" when windows cannot be read at all.
class DiagnosticsFile {
public:
    struct Program {
        QString path; // the running executable
        QString version;
        qint64 pid = 0;
    };

    DiagnosticsFile(QString folderPath, Clock& clock, Desktop& desktop, Program program);

    // This process: its executable, the build's version and its process id.
    static Program thisProgram();

    QString filePath() const;
    // The lines as they are now (asks the desktop).
    QStringList lines() const;
    // Creates the folder when needed and replaces the file with lines(), once what earlier
    // writes cut short left beside it is removed.
    void write() const;

private:
    QString m_folderPath;
    Clock& m_clock;
    Desktop& m_desktop;
    Program m_program;
};
