#include "ui/Alert.h"

#include <QLabel>
#include <QMessageBox>

#include <memory>

void showAlert(const QString& message, const QString& informativeText, AlertLook look)
{
    auto box = std::make_unique<QMessageBox>();
    if (look.warning)
        box->setIcon(QMessageBox::Warning);
    box->setText(message);
    box->setInformativeText(informativeText);
    box->setTextFormat(Qt::PlainText);
    // The box leaves its informative text's label to guess the format, and a file name may look
    // like markup.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!informativeText.isEmpty() && label->text() == informativeText)
            label->setTextFormat(Qt::PlainText);
    }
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
