#include "ui/Alert.h"

#include "core/Localized.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace {

// The message and the informative text as plain text: both may hold names from outside.
void setPlainTexts(QMessageBox& box, const QString& message, const QString& informativeText)
{
    box.setText(message);
    box.setInformativeText(informativeText);
    box.setTextFormat(Qt::PlainText);
    // The box leaves its informative text's label to guess the format, and a file name may look
    // like markup.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (!informativeText.isEmpty() && label->text() == informativeText)
            label->setTextFormat(Qt::PlainText);
    }
}

} // namespace

void showAlert(const QString& message, const QString& informativeText, AlertLook look)
{
    auto box = std::make_unique<QMessageBox>();
    if (look.warning)
        box->setIcon(QMessageBox::Warning);
    setPlainTexts(*box, message, informativeText);
    box->setStandardButtons(QMessageBox::Ok);
    if (look.warning)
        box->setDefaultButton(QMessageBox::Ok);
    if (!look.modal) {
        // Outlives this call; OK closes it, which deletes it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
    }
    if (look.inFront || !look.modal)
        box->show();
    if (look.inFront) {
        box->raise();
        box->activateWindow();
    }
    if (look.modal)
        box->exec();
    else
        box.release();
}

bool askDestructive(const QString& message, const QString& informativeText, const QString& action)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Warning);
    setPlainTexts(box, message, informativeText);
    QPushButton* chosen = box.addButton(action, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(localized(QStringLiteral("Cancel")), QMessageBox::RejectRole);
    box.setDefaultButton(chosen);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    return box.clickedButton() == chosen;
}
