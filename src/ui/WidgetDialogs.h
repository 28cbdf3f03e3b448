#pragma once

#include "core/Dialogs.h"

// The dialogs as windows: a warning alert, a question in the program's look and Qt's own (not the desktop's) file dialogs, each
// brought in front of the other programs.
class WidgetDialogs final : public Dialogs {
public:
    void alert(const QString& message, const QString& informativeText) override;
    bool ask(const QString& message, const QString& informativeText, const QString& action,
             const QString& decline) override;
    QString saveFile(const QString& proposedFileName, const QString& suffix, const QString& message) override;
    QString openFile(const QStringList& suffixes) override;
    QString openPicture(const QString& folder) override;
    QStringList openFilesAndFolders() override;
};
