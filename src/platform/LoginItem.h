#pragma once

#include <QString>

#include <optional>

// Starting the program when the user logs in: an XDG autostart entry (a desktop entry in
// "$XDG_CONFIG_HOME/autostart") that the session manager reads and runs at log-in. Nothing is
// cached: every question reads the file again, so a change made outside the program (a
// desktop's start-up settings, a deleted file) shows at the next question. Plain synchronous
// file work; main thread.
class LoginItem {
public:
    // `entryPath`: the autostart file (DataPaths::autostartEntry()); `program`: the executable
    // the entry starts, an absolute path (the running program's).
    LoginItem(QString entryPath, QString program);

    const QString& entryPath() const { return m_entryPath; }
    const QString& program() const { return m_program; }

    // True exactly when the entry exists, reads as a desktop entry, is not hidden
    // (Hidden=true) and its command starts `program`; an entry that names another program (a
    // copy of the program that was moved, say) does not count.
    bool isEnabled() const;

    // Writes the entry (atomically, creating its folder when missing) or removes it; removing
    // an entry that is not there succeeds. False when the file could not be written or
    // removed; what was there before is then left as it was.
    bool setEnabled(bool on);

    // The Exec value that runs `program` without arguments, as written in the file: quoted
    // whole, with the characters the Desktop Entry rules reserve inside quotes escaped, "%"
    // doubled, then escaped as a key-file string, so that any path (blanks, quotes, "$",
    // backslashes, "%", line breaks) reaches the session manager unchanged. A path with "%" is
    // started through /usr/bin/env, which GIO-based session managers need (see the source).
    static QString execValue(const QString& program);

    // The program a command starts, for an Exec value as a key-file reader returns it (string
    // escapes already undone): field codes expanded to nothing ("%%" to "%"), then split into
    // arguments by the quoting rules; a command run through /usr/bin/env gives the program env
    // starts. Nothing when the command does not parse or is empty.
    static std::optional<QString> commandProgram(const QString& exec);

private:
    QString m_entryPath;
    QString m_program;
};
