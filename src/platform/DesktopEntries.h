#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// One installed application as its desktop entry describes it.
struct DesktopEntry {
    QString id;              // the file name without ".desktop"; the application's identity
    QString name;            // localized display name
    QString startupWMClass;  // the WM_CLASS its windows carry, when the entry says so
    QString icon;            // icon name or path, as written in the entry
    QString path;            // the .desktop file
    bool launchable = false; // has something to run, and its TryExec program exists

    bool operator==(const DesktopEntry&) const = default;
};

// The installed desktop entries (applications only), as one reading of the XDG data folders
// found them (CurrentDesktopEntries holds the latest reading).
// The files are read directly rather than through GIO's application cache: that cache is
// filled once per process and watches the folders asynchronously, so it misses folders set up
// later (tests point XDG_DATA_DIRS at temporary folders) and answers differently depending on
// the main loop. The object never changes after construction, so any thread may read it.
class DesktopEntries {
public:
    // Reads "applications/" (and its sub-folders) under each data folder; for an ID found in
    // several folders the first folder wins, and an entry marked Hidden there removes it.
    explicit DesktopEntries(const QStringList& dataDirs);

    // $XDG_DATA_HOME (default ~/.local/share), then $XDG_DATA_DIRS (default
    // /usr/local/share:/usr/share).
    static QStringList dataDirsFromEnvironment();

    // Every entry, sorted by ID.
    QList<DesktopEntry> entries() const;
    std::optional<DesktopEntry> entry(const QString& id) const;

    // The identity of a window with this WM_CLASS: the class, then the instance, each compared
    // without regard to case with the entries' StartupWMClass and then with their IDs. Nothing
    // when no entry matches.
    std::optional<QString> identityForWindowClass(const QString& wmClass, const QString& instance) const;

private:
    std::optional<QString> identityForName(const QString& name) const;

    QHash<QString, DesktopEntry> m_entries;       // by ID
    QHash<QString, QStringList> m_byStartupClass; // lower-case StartupWMClass -> IDs
    QHash<QString, QString> m_byLowerId;          // lower-case ID -> ID
};
