#pragma once

// Dialogs that answer what the test set and remember what they were asked.

#include "core/Dialogs.h"

#include <QStringList>

#include <functional>

class FakeDialogs final : public Dialogs {
public:
    void alert(const QString& message, const QString& informativeText) override
    {
        alerts.append(message + u'\n' + informativeText);
    }
    bool ask(const QString& message, const QString& informativeText, const QString& action,
             const QString& decline) override
    {
        questions.append(QStringList{message, informativeText, action, decline});
        return answer;
    }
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
    bool answer = false;
    QString picture;
    QStringList items;
    // Runs while a file dialog is open (as the user acting elsewhere in the meantime).
    std::function<void()> whileOpen;
    // What was asked: each alert's two texts on two lines, each question's texts and answers.
    QStringList alerts;
    QList<QStringList> questions;
    QStringList pictureFolders;
    int itemDialogs = 0;
};
