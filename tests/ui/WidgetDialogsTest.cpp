#include "support/TestApplication.h"

#include "ui/Brand.h"
#include "ui/NBButton.h"
#include "ui/QuestionView.h"
#include "ui/WidgetDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// Acts on the file dialog once it is up (the call that shows it returns only when it closes).
void whenOpen(std::function<void(QFileDialog&)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        ASSERT_TRUE(processEventsUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
        act(*qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
    });
}

// Types the names into the dialog's file name field and presses its Open button.
void openTyped(QFileDialog& dialog, const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(QLatin1Char('"') + name + QLatin1Char('"'));
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(quoted.join(QLatin1Char(' ')));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(processEventsUntil([open] { return open->isEnabled(); }));
    open->click();
    // Should the dialog not take them, it goes after a while and the test fails instead of hanging.
    QTimer::singleShot(5000, &dialog, [&dialog] { dialog.reject(); });
}

class WidgetDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Reports")));
        QFile file(folder.filePath(QStringLiteral("plan.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir folder;
    WidgetDialogs dialogs;
};

// Qt's dialog chooses files or one folder; this one takes both together.
TEST_F(WidgetDialogsTest, FilesAndFoldersAreChosenTogether)
{
    whenOpen([this](QFileDialog& dialog) {
        dialog.setDirectory(folder.path());
        openTyped(dialog, {QStringLiteral("Reports"), QStringLiteral("plan.txt")});
    });
    const QStringList chosen = dialogs.openFilesAndFolders();
    EXPECT_EQ(chosen, (QStringList{folder.filePath(QStringLiteral("Reports")), folder.filePath(QStringLiteral("plan.txt"))}));

    whenOpen([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_TRUE(dialogs.openFilesAndFolders().isEmpty());
}

TEST_F(WidgetDialogsTest, APictureIsChosenAmongTheReadableImageTypesFromTheGivenFolder)
{
    QString folderShown;
    QStringList filters;
    whenOpen([&](QFileDialog& dialog) {
        folderShown = dialog.directory().absolutePath();
        filters = dialog.nameFilters();
        dialog.reject();
    });
    EXPECT_TRUE(dialogs.openPicture(folder.path()).isEmpty());
    EXPECT_EQ(folderShown, QDir(folder.path()).absolutePath());
    ASSERT_EQ(filters.size(), 1);
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        EXPECT_TRUE(filters.first().contains(QStringLiteral("*.") + QString::fromLatin1(format))) << format.toStdString();
    }

    // A folder that does not exist starts at home.
    whenOpen([&](QFileDialog& dialog) {
        folderShown = dialog.directory().absolutePath();
        dialog.reject();
    });
    dialogs.openPicture(folder.filePath(QStringLiteral("missing")));
    EXPECT_EQ(folderShown, QDir::home().absolutePath());
}

// A question is drawn as the program's windows are, not as Qt's stock message box: the
// program's icon and the texts as they are given, the action as the yellow button. Return
// takes the action; Escape and the other button decline.
TEST_F(WidgetDialogsTest, AQuestionIsDrawnInTheProgramsLookAndReturnTakesTheAction)
{
    struct Case {
        const char* name;
        std::function<void(QuestionView&)> answer;
        bool expected;
    };
    const auto press = [](int key) {
        return [key](QuestionView& view) {
            QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(&view, &down);
        };
    };
    const QList<Case> cases{
        {"Return", press(Qt::Key_Return), true},
        {"Escape", press(Qt::Key_Escape), false},
        {"the action", [](QuestionView& view) { view.actionButton()->click(); }, true},
        {"the other button", [](QuestionView& view) { view.declineButton()->click(); }, false},
    };
    const QString message = QStringLiteral("Move <b>this</b> to ~/Applications?");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuestionView* shown = nullptr;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(processEventsUntil(
                [] { return qobject_cast<QuestionView*>(QApplication::activeModalWidget()) != nullptr; }));
            shown = qobject_cast<QuestionView*>(QApplication::activeModalWidget());
            // Shown as given; a path only keeps its slash to the next word.
            EXPECT_EQ(shown->message()->text().remove(QChar(0x2060)), message);
            EXPECT_EQ(shown->message()->textFormat(), Qt::PlainText);
            EXPECT_EQ(shown->informativeText()->text(), QStringLiteral("Why."));
            EXPECT_EQ(shown->actionButton()->text(), QStringLiteral("Move"));
            EXPECT_EQ(shown->actionButton()->buttonStyle().fill, Brand::yellow());
            EXPECT_EQ(shown->declineButton()->text(), QStringLiteral("Not now"));
            c.answer(*shown);
        });
        EXPECT_EQ(dialogs.ask(message, QStringLiteral("Why."), QStringLiteral("Move"), QStringLiteral("Not now")),
                  c.expected);
        EXPECT_NE(shown, nullptr) << "no question in the program's look was shown";
    }
}

} // namespace
