#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Fresh XDG data folders for a test that reads the installed desktop entries: `home`, which
// has no "applications" folder yet (a fresh account), and `system`, which is empty, so no real
// entry is found.
class TemporaryDataFolders {
public:
    TemporaryDataFolders() = default;
    // Gives the variables their earlier values (or their absence) back.
    ~TemporaryDataFolders();
    TemporaryDataFolders(const TemporaryDataFolders&) = delete;
    TemporaryDataFolders& operator=(const TemporaryDataFolders&) = delete;

    bool isValid() const { return home.isValid() && system.isValid(); }

    // Points XDG_DATA_HOME at `home` and XDG_DATA_DIRS at `system` until the object goes. Only
    // once the application object and the displays have started: they take the system's
    // themes and icons from the same variables.
    void makeCurrent();
    // `home`'s applications folder, created when missing.
    QString homeApplications() const;

    // Installs the desktop entry `id` in `home` as a package would: written aside and renamed
    // into place. `body` follows the "[Desktop Entry]" and "Type=Application" lines.
    bool install(const QString& id, const QByteArray& body) const;
    bool uninstall(const QString& id) const;

    QTemporaryDir home;
    QTemporaryDir system;

private:
    struct Saved {
        QByteArray value;
        bool set = false;
    };
    bool m_current = false;
    Saved m_home;
    Saved m_dirs;
};
