#pragma once

#include "core/SettingsTab.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

// The files the desktop hands to the program (its arguments, or a later start's hand-over),
// imported one at a time in the order they came. Main thread only.
class HandedFiles : public QObject {
    Q_OBJECT

public:
    // What importing a file uses. An empty member does nothing; an empty import imports
    // nothing.
    struct Import {
        // The number of modes added from the file; nothing when it cannot be imported.
        std::function<std::optional<int>(const QString& path)> importFile;
        // The banner's subtitle for the file just imported; empty member: where to find the modes.
        std::function<QString()> importedNote;
        // An alert. It may return at once or once it is dismissed; files handed over before it
        // returns wait their turn.
        std::function<void(const QString& message, const QString& informativeText)> alert;
        std::function<void(const QString& title, const QString& subtitle)> banner;
        // The banner for what went wrong, shown also while the user has turned the notices off.
        std::function<void(const QString& title, const QString& subtitle)> failureBanner;
        // Right after a file's modes were added: the mode-list file when they could not be
        // written to it (they are kept in memory only), which the failure banner then says in
        // place of the import's success; nothing when they were written.
        std::function<std::optional<QString>()> unsavedFile;
        std::function<void(SettingsTab tab)> openSettings;
    };

    explicit HandedFiles(Import steps);

    // Returns at once; in a later turn each transfer file among `paths` (extension "quorvant"
    // in any letter case) is imported, in order, and confirmed by the banner (the failure
    // banner says instead when the modes could not be saved) and the settings window's Modes
    // page. The
    // files of one call that cannot be imported share one alert, given after the others are
    // imported, which names them when there are several. Other files are skipped without a
    // word. Files handed over while an import's alert is open wait their turn.
    void open(const QStringList& paths);

    // Names listed in the alert for several files; the rest are counted.
    static constexpr qsizetype namesShown = 5;

    // The files among the program's arguments (its name first): every later argument that is
    // not an option. Qt has taken out the options it handles; whatever else starts with "-"
    // is an option meant for someone else.
    static QStringList fileArguments(const QStringList& arguments);

private:
    void importPending();

    Import m_import;
    // Handed-over files waiting for their import, in the order they came, one list per call:
    // a list's failures share an alert.
    std::deque<QStringList> m_pending;
    // The import is under way (its alert may be pumping events): files that arrive meanwhile
    // join the queue instead of starting a second import inside the first.
    bool m_importing = false;
};
