#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// The user's shortcuts: the executable files in "$XDG_DATA_HOME/Quorvant/Shortcuts".
//
// A shortcut name is a plain file name in that folder. A name that is empty, ".", "..", or
// contains "/" (or a NUL character) is refused, so no stored or imported name can run a program
// elsewhere. A link the user placed in the folder is their choice and is followed.
//
// Lives on the main thread; listing reads the folder on a worker thread.
class ShortcutsFolder : public QObject {
    Q_OBJECT
public:
    // Reads the names of the executable regular files of a folder, in any order.
    using Lister = std::function<QStringList(const QString& folder)>;

    static constexpr std::chrono::milliseconds defaultTimeout{3000};

    // `lister` replaces the directory scan (tests); empty: the real scan.
    explicit ShortcutsFolder(QString folder, Lister lister = {},
                             std::chrono::milliseconds timeout = defaultTimeout, QObject* parent = nullptr);

    // DataPaths::dataFolder() + "/Shortcuts".
    static QString defaultFolder();

    const QString& folder() const { return m_folder; }

    // Whether a name may be run (a plain file name).
    static bool isValidName(const QString& name);

    // Lists the shortcuts on a worker thread and calls `done` exactly once on this object's
    // thread with the names sorted in plain code-point order; an empty list when the folder
    // is missing or the listing did not end within the time-out. Not called when this object
    // is gone by then.
    void list(std::function<void(const QStringList&)> done);

    // Starts the shortcut detached, without arguments, its output discarded; does not wait.
    // False when the name is refused or the program could not be started.
    bool run(const QString& name) const;

    // The real scan: executable regular files (links followed), unsorted.
    static QStringList scan(const QString& folder);

private:
    QString m_folder;
    Lister m_lister;
    std::chrono::milliseconds m_timeout;
};
