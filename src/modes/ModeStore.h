#pragma once

#include "modes/LayoutTemplate.h"
#include "modes/Mode.h"
#include "modes/ModeListText.h"
#include "modes/WindowSnapshot.h"
#include "platform/StoredFile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

class Clock;
class Preferences;
class WindowService;

// The user's modes and the little switch state that goes with them. The list lives in the
// mode-list file and is written whole, atomically, at every assignment: there is no separate
// save step anywhere. Only the modes that changed are encoded again for it, so a save after
// one edit costs one mode's encoding; the writing itself is done by the file's own thread
// (StoredFile::saveLater), so that typing in a long list never waits for the disk. A list
// assigned while an earlier one still waits to be written replaces it there. The file is read
// once, when the store is created.
//
// A file that cannot be decoded is copied aside and the store starts empty; the next change
// replaces the broken file. When that copy cannot be made completely, the broken file is the
// user's only copy, so the store never writes over it in this run and keeps changes in
// memory only; the same goes for a file that cannot be read at all (see StoredFile).
//
// Main thread only.
class ModeStore final : public QObject {
    Q_OBJECT

public:
    // A larger mode-list file is not read; real ones stay far below.
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;

    // Whether the store writes its file. A store made with saving off only reads it: the file
    // is neither rewritten in the store's own form nor copied aside when it cannot be decoded,
    // its folder is not created, and persist() is false from the start (developer runs that
    // work on sample modes beside the user's own).
    enum class Saving {
        on,
        off
    };

    // `filePath` is the mode-list file; its folder is created when missing, and what saves cut
    // short left beside the file is removed (StoredFile::removeLeftovers). `windows` captures
    // for updateLayout() and its desktop's screens name the current display set. `reporter`
    // hears what happens to the file, from the read in this constructor on.
    ModeStore(QString filePath, Preferences& preferences, Clock& clock, WindowService& windows,
              StoredFile::Reporter reporter = {}, Saving saving = Saving::on, QObject* parent = nullptr);

    // The program's store (the application object's).
    static ModeStore& shared();

    const QString& filePath() const { return m_file.path(); }

    // The modes in display and hot-key order (positions 1 to 9 are the digits).
    const QList<Mode>& modes() const { return m_modes; }
    // One assignment: announces the new list and, while persist() is on, rewrites the file.
    void setModes(const QList<Mode>& modes);
    // Replaces the first mode with the same id: one assignment, one save. False (and
    // nothing happens) when no mode has that id.
    bool updateMode(const Mode& mode);
    // Replaces the mode at `index`: one assignment, one save. False (and nothing happens)
    // when the index is out of range.
    bool setMode(qsizetype index, const Mode& mode);

    // The id of the mode switched to last (the active mode); never saved.
    const std::optional<QUuid>& lastApplied() const { return m_lastApplied; }
    void setLastApplied(const std::optional<QUuid>& id);

    // True once a mode was switched with a hot key. Every assignment writes the preference,
    // whether or not the value changed.
    bool usedShortcut() const { return m_usedShortcut; }
    void setUsedShortcut(bool used);

    // The windows captured just before the last switch, for undo; never saved.
    const std::optional<QList<WindowSnapshot>>& layoutBeforeSwitch() const { return m_layoutBeforeSwitch; }
    void setLayoutBeforeSwitch(const std::optional<QList<WindowSnapshot>>& windows);

    // True when the latest assignment's list is not in the file: its save failed, or the file
    // is left alone (see StoredFile). The list is then kept in memory only, and a command must
    // not say it was saved. Never when persist() was off at that assignment. Waits for the
    // write to end (finishSaving()).
    bool lastSaveFailed();

    // Waits until the latest list is written or its write has failed, and reports what is
    // still to be reported. For the end of the run and for whoever reads the file next. The
    // destructor waits the same way but reports nothing.
    void finishSaving() { m_file.finishSaving(); }
    // True while a list waits to be written, is being written, or the outcome of its write is
    // not yet reported (which a later turn of the event loop does).
    bool saving() const { return m_file.saving(); }

    // While false nothing is written to the file (sample data of self-tests and snapshots).
    bool persist() const { return m_persist; }
    void setPersist(bool persist) { m_persist = persist; }

    // Appends a new mode with a fresh id that hides other applications and launches missing
    // ones, its windows also kept as the layout of the current display set.
    void addMode(const QString& name, const QList<WindowSnapshot>& windows,
                 const std::optional<LayoutTemplate>& layoutTemplate);
    // Replaces the mode's windows (and its layout for the current display set) with the
    // windows its applications show now. Nothing changes when the id is unknown or none of
    // its applications has a window to capture.
    void updateLayout(const QUuid& id);
    // Removes every mode with this id and saves, also when none was removed. When it was the
    // active mode, there is no active mode any more. The id is a copy: a caller may name it
    // from the list itself, which the removal replaces.
    void deleteMode(QUuid id);

Q_SIGNALS:
    void modesChanged();
    void lastAppliedChanged();
    void usedShortcutChanged();
    void layoutBeforeSwitchChanged();

private:
    void load();
    void save();
    QString currentSignature() const;

    StoredFile m_file;
    ModeListText m_text;
    Preferences& m_preferences;
    Clock& m_clock;
    WindowService& m_windows;

    QList<Mode> m_modes;
    std::optional<QUuid> m_lastApplied;
    bool m_usedShortcut = false;
    bool m_persist = true;
    bool m_latestForFile = false; // whether the latest assignment was handed to the file
    std::optional<QList<WindowSnapshot>> m_layoutBeforeSwitch;
};
