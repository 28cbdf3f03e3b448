#include "ui/Alert.h"

#include <QMessageBox>

void showAlert(const QString& message, const QString& informativeText, AlertLook look)
{
    QMessageBox box;
    if (look.warning)
        box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(informativeText);
    box.setStandardButtons(QMessageBox::Ok);
    if (look.warning)
        box.setDefaultButton(QMessageBox::Ok);
    if (look.inFront) {
        box.show();
        box.raise();
        box.activateWindow();
    }
    box.exec();
}
