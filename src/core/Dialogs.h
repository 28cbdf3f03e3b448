#pragma once

#include <QString>
#include <QStringList>

// The modal dialogs a service may need from the user, so that the service can be tested with
// recorded answers. Texts are already translated and shown as plain text. Each call returns
// once the dialog is closed. Main thread.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A warning with one OK button, brought in front of the other programs.
    virtual void alert(const QString& message, const QString& informativeText) = 0;
    // A question about the program itself, drawn as its windows are and brought in front of
    // the other programs: `action` is the default answer, `decline` the one Escape and closing
    // give. True when `action` was chosen.
    virtual bool ask(const QString& message, const QString& informativeText, const QString& action,
                     const QString& decline) = 0;
    // The file to write, proposing `proposedFileName` and showing `message` below the
    // controls; `suffix` is the only file type offered. Empty when cancelled.
    virtual QString saveFile(const QString& proposedFileName, const QString& suffix, const QString& message) = 0;
    // An existing file to read, offering the files ending in one of `suffixes`. Empty when
    // cancelled.
    virtual QString openFile(const QStringList& suffixes) = 0;
    // One picture file of a type the installed image readers can read, starting in `folder`.
    // Empty when cancelled.
    virtual QString openPicture(const QString& folder) = 0;
    // Files and folders, several at once, in the order the dialog gives them. Empty when
    // cancelled.
    virtual QStringList openFilesAndFolders() = 0;
};
