#include "support/TestApplication.h"

#include "ui/Alert.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace {

QMessageBox* openBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// A modeless alert returns at once, leaves no modal widget behind (which would hold hot keys),
// shows outside text as it is, and is gone once closed.
TEST(Alert, AModelessAlertHoldsNothingBackAndShowsTextsAsTheyAre)
{
    ensureApplication();
    const QString names = QStringLiteral("Choose one.\n\n<b>bold</b>.quorvant\na &amp; b.quorvant");
    showAlert(QStringLiteral("<i>Can't</i>"), names, AlertLook{.warning = false, .inFront = false, .modal = false});

    QPointer<QMessageBox> box = openBox();
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("<i>Can't</i>"));
    EXPECT_EQ(box->informativeText(), names);
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }

    box->button(QMessageBox::Ok)->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box);
}

} // namespace
