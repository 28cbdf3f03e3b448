#include "ui/WidgetDialogs.h"

#include "ui/Alert.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace {

// Runs a file dialog in front of the other programs; the chosen file, or nothing.
QString runFileDialog(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void WidgetDialogs::alert(const QString& message, const QString& informativeText)
{
    showAlert(message, informativeText, AlertLook{.warning = true, .inFront = true});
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
    return runFileDialog(dialog);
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
    return runFileDialog(dialog);
}
