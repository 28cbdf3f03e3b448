#include "ui/WidgetDialogs.h"

#include "ui/Alert.h"
#include "ui/QuestionView.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>

namespace {

// Runs a file dialog in front of the other programs; the chosen files, or none.
QStringList runFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Shown before exec() (to raise it), so exec() would no longer make it modal.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QString firstOf(const QStringList& files)
{
    return files.isEmpty() ? QString() : files.constFirst();
}

// Qt's dialog picks either files or one folder. This one takes files and folders together:
// "Open" accepts whatever is selected, folders included, while a double click still opens a
// folder to look inside.
class FilesAndFoldersDialog final : public QFileDialog {
public:
    FilesAndFoldersDialog()
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::ExistingFiles); // several at once
    }

    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (chosen.isEmpty())
            return;
        for (const QString& path : chosen) {
            if (!QFileInfo::exists(path))
                return;
        }
        QDialog::accept();
    }
};

} // namespace

void WidgetDialogs::alert(const QString& message, const QString& informativeText)
{
    showAlert(message, informativeText, AlertLook{.warning = true, .inFront = true});
}

bool WidgetDialogs::ask(const QString& message, const QString& informativeText, const QString& action,
                        const QString& decline)
{
    QuestionView question(message, informativeText, action, decline);
    question.setWindowModality(Qt::ApplicationModal);
    question.show();
    question.raise();
    question.activateWindow();
    return question.exec() == QDialog::Accepted;
}

QString WidgetDialogs::saveFile(const QString& proposedFileName, const QString& suffix, const QString& message)
{
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("*.") + suffix);
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(proposedFileName);
    // The message goes below the dialog's own controls, as plain text.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* label = new QLabel(message, &dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    return firstOf(runFileDialog(dialog));
}

QString WidgetDialogs::openFile(const QStringList& suffixes)
{
    QStringList patterns;
    for (const QString& suffix : suffixes)
        patterns.append(QStringLiteral("*.") + suffix);
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(patterns.join(QLatin1Char(' ')));
    return firstOf(runFileDialog(dialog));
}

QString WidgetDialogs::openPicture(const QString& folder)
{
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(suffix));
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(patterns.join(QLatin1Char(' ')));
    dialog.setDirectory(QFileInfo(folder).isDir() ? folder : QDir::homePath());
    return firstOf(runFileDialog(dialog));
}

QStringList WidgetDialogs::openFilesAndFolders()
{
    FilesAndFoldersDialog dialog;
    return runFileDialog(dialog);
}
