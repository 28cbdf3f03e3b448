#pragma once

// Dialogs that answer what the test set and remember what they were asked.

#include "core/Dialogs.h"

#include <QStringList>

#include <functional>

class FakeDialogs final : public Dialogs {
public:
    void alert(const QString&, const QString&) override {}
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QStringList&) override { return {}; }
    QString openPicture(const QString& folder) override
    {
        pictureFolders.append(folder);
        if (whileOpen)
            whileOpen();
        return picture;
    }
    QStringList openFilesAndFolders() override
    {
        ++itemDialogs;
        if (whileOpen)
            whileOpen();
        return items;
    }

    // The answers; empty: cancelled.
    QString picture;
    QStringList items;
    // Runs while a file dialog is open (as the user acting elsewhere in the meantime).
    std::function<void()> whileOpen;
    // What was asked.
    QStringList pictureFolders;
    int itemDialogs = 0;
};
