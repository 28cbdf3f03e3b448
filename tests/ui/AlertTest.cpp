/*
 * Opens the program's alert and question boxes for real and inspects them through the list of
 * top-level windows. The modeless test looks at the box after the call has returned. The question
 * blocks until it is answered, so its checks and its answering click are queued on the event loop
 * beforehand and run inside the call. Both tests rely on one box being open at a time.
 */
#include "support/TestApplication.h"

#include "ui/Alert.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "core/Localized.h"

namespace {

QMessageBox* openBox()
{
    // The first visible box wins, so a box left open by an earlier step would be taken for the new
    // one. Hidden boxes are passed over.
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

    // The guarded pointer turns null when the box is deleted, which the last check of this test
    // relies on.
    QPointer<QMessageBox> box = openBox();
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("<i>Can't</i>"));
    EXPECT_EQ(box->informativeText(), names);
    // The getters above return the given string whether it is drawn as plain or as rich text, so
    // only the label's format shows that tags are not interpreted. Labels without text are
    // skipped.
    for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }

    box->button(QMessageBox::Ok)->click();
    // The deletion is a posted event and no event loop is running here, so it has to be delivered
    // by hand before the pointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(box);
}

// The question answers true only for its action; the action comes first, Return takes it and
// Escape cancels; outside names show as they are.
TEST(Alert, ADestructiveQuestionIsTrueOnlyForItsAction)
{
    ensureApplication();
    struct Case {
        const char* name;
        bool chooseAction;
    };
    for (const Case c : {Case{"action", true}, Case{"cancel", false}}) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Delete “<b>Work</b> & play”?");
        QStringList buttons;
        bool defaultIsAction = false;
        bool escapeIsCancel = false;
        bool plain = true;
        // Queued before the question is asked and fired by the question's own event loop. The
        // captured locals are filled in there and checked after the call returns.
        QTimer::singleShot(0, [&] {
            QMessageBox* box = openBox();
            ASSERT_TRUE(box);
            EXPECT_TRUE(box->isModal());
            EXPECT_EQ(box->text(), name);
            for (QLabel* label : box->findChildren<QLabel*>())
                plain = plain && (label->text().isEmpty() || label->textFormat() == Qt::PlainText);
            for (QAbstractButton* button : box->buttons())
                buttons.append(button->text());
            const QList<QAbstractButton*> all = box->buttons();
            QAbstractButton* action = nullptr;
            for (QAbstractButton* button : all) {
                if (box->buttonRole(button) == QMessageBox::DestructiveRole)
                    action = button;
            }
            ASSERT_TRUE(action);
            defaultIsAction = box->defaultButton() == action;
            // A missing escape button fails here as well as one that is the action itself.
            escapeIsCancel = box->escapeButton() != nullptr && box->escapeButton() != action;
            (c.chooseAction ? action : box->escapeButton())->click();
        });
        EXPECT_EQ(askDestructive(name, QStringLiteral("This can't be undone."), QStringLiteral("Delete")),
                  c.chooseAction);
        EXPECT_TRUE(buttons.contains(QStringLiteral("Delete")));
        EXPECT_TRUE(buttons.contains(localized(QStringLiteral("Cancel"))));
        EXPECT_TRUE(defaultIsAction);
        EXPECT_TRUE(escapeIsCancel);
        EXPECT_TRUE(plain);
        // No box may stay visible, or the next round would find it instead of its own.
        EXPECT_EQ(openBox(), nullptr);
    }
}

} // namespace
