#pragma once

// Dialogs that answer what the test set and remember what they were asked.

#include "core/Dialogs.h"

#include <QStringList>

class FakeDialogs final : public Dialogs {
public:
    void alert(const QString&, const QString&) override {}
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QStringList&) override { return {}; }
    QString openPicture(const QString& folder) override
    {
        pictureFolders.append(folder);
        return picture;
    }
    QStringList openFilesAndFolders() override
    {
        ++itemDialogs;
        return items;
    }

    // The answers; empty: cancelled.
    QString picture;
    QStringList items;
    // What was asked.
    QStringList pictureFolders;
    int itemDialogs = 0;
};
