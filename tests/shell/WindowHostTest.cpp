/*
 * Exercises a host that keeps one window per identifier and fills it with content built by a
 * factory passed to show. Showing an identifier again keeps the window and swaps the content, and
 * closing only hides the window. The main concern is lifetime: replaced content must survive while
 * one of its own handlers is still running, even inside a modal dialog, and be destroyed later
 * from the event loop. QPointers observe that destruction without owning anything, and
 * processUntil runs the loop until it has happened.
 */
#include "shell/WindowHost.h"

#include "support/TestApplication.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds content for the factories to hand over to the host. The fixed size matters: the window
// takes its dimensions from the content, and the default 320 by 200 is what the first test
// expects.
std::unique_ptr<QWidget> label(const QString& text, QSize size = QSize(320, 200))
{
    auto widget = std::make_unique<QLabel>(text);
    widget->setFixedSize(size);
    return widget;
}

// Runs the event loop until `done` holds (or a generous limit passes, so a fault fails the
// test instead of hanging it).
bool processUntil(const std::function<bool()>& done)
{
    // The limit is ten seconds. Each pass spends up to about 20 ms on pending events before the
    // condition is checked again.
    const QDeadlineTimer limit(10000);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Checked afresh, so a condition met during the final pass still counts although the limit has
    // run out.
    return done();
}

class WindowHostTest : public ::testing::Test {
protected:
    // Widgets need an application object before they are constructed, and this runs ahead of the
    // first fixture and its host.
    static void SetUpTestSuite() { ensureApplication(); }

    WindowHost m_host;
};

TEST_F(WindowHostTest, ShowsReusesClosesAndShowsAgain)
{
    m_host.show(QStringLiteral("settings"), QStringLiteral("Quorvant Settings"),
                [] { return label(QStringLiteral("first")); });
    QWidget* window = m_host.window(QStringLiteral("settings"));
    ASSERT_NE(window, nullptr);
    // A QPointer becomes null when its widget is deleted, which lets the test follow this content
    // after it has been replaced.
    QPointer<QWidget> first = m_host.content(QStringLiteral("settings"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvant Settings"));
    EXPECT_EQ(first->window(), window);
    // Titled and closable only, sized by its content.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(window->size(), QSize(320, 200));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    // A new window is centred on the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The distance is the sum of the horizontal and vertical offsets, so a limit of 2 allows one
    // pixel of rounding on each axis.
    EXPECT_LE((window->geometry().center() - area.center()).manhattanLength(), 2);

    // The user moves it; showing it again reuses it in place with new content and a new title.
    window->move(area.topLeft() + QPoint(10, 20));
    const QPoint moved = window->pos();
    m_host.show(QStringLiteral("settings"), QStringLiteral("Pengaturan Quorvant"),
                [] { return label(QStringLiteral("second")); });
    EXPECT_EQ(m_host.window(QStringLiteral("settings")), window);
    QWidget* second = m_host.content(QStringLiteral("settings"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(qobject_cast<QLabel*>(second)->text(), QStringLiteral("second"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pengaturan Quorvant"));
    EXPECT_EQ(window->pos(), moved);
    // No events have been processed since the second show, so the old content must still exist
    // here, merely hidden. Deleting it directly inside show would fail at this point.
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isVisible());
    // The old content goes away once the event loop has come back.
    EXPECT_TRUE(processUntil([&] { return first.isNull(); }));

    m_host.close(QStringLiteral("settings"));
    EXPECT_FALSE(window->isVisible());
    // The same pointer after closing shows that the window was kept, which is how its title bar
    // position can survive until the next show.
    EXPECT_EQ(m_host.window(QStringLiteral("settings")), window);

    m_host.show(QStringLiteral("settings"), QStringLiteral("Quorvant Settings"),
                [] { return label(QStringLiteral("third")); });
    EXPECT_EQ(m_host.window(QStringLiteral("settings")), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), moved);
}

TEST_F(WindowHostTest, EachIdentifierHasItsOwnWindow)
{
    m_host.show(QStringLiteral("save"), QStringLiteral("Save new mode"), [] { return label(QStringLiteral("save")); });
    m_host.show(QStringLiteral("welcome"), QStringLiteral("Quorvant"), [] { return label(QStringLiteral("welcome")); });
    ASSERT_NE(m_host.window(QStringLiteral("save")), nullptr);
    EXPECT_NE(m_host.window(QStringLiteral("save")), m_host.window(QStringLiteral("welcome")));

    m_host.close(QStringLiteral("save"));
    EXPECT_FALSE(m_host.window(QStringLiteral("save"))->isVisible());
    EXPECT_TRUE(m_host.window(QStringLiteral("welcome"))->isVisible());
}

TEST_F(WindowHostTest, FocusOnlyBringsForwardAVisibleWindow)
{
    // The answer tells whether a visible window was there to bring forward. An identifier that was
    // never shown and one that was closed both give false.
    EXPECT_FALSE(m_host.focus(QStringLiteral("welcome"))); // never shown
    m_host.close(QStringLiteral("welcome"));               // never shown: nothing happens
    EXPECT_EQ(m_host.window(QStringLiteral("welcome")), nullptr);

    m_host.show(QStringLiteral("welcome"), QStringLiteral("Quorvant"), [] { return label(QStringLiteral("hello")); });
    EXPECT_TRUE(m_host.focus(QStringLiteral("welcome")));

    m_host.close(QStringLiteral("welcome"));
    EXPECT_FALSE(m_host.focus(QStringLiteral("welcome")));
    EXPECT_FALSE(m_host.window(QStringLiteral("welcome"))->isVisible()); // focus did not show it
}

TEST_F(WindowHostTest, ClosingTheLastWindowDoesNotEndTheProgram)
{
    const bool before = QGuiApplication::quitOnLastWindowClosed();
    // This setting belongs to the whole application, so the old value is put back at the end. It
    // is turned on here because otherwise closing the window could not cause a quit and the test
    // would prove little.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    int lastClosed = 0;
    int quitting = 0;
    // Serves as the context of both connections. It is declared after the counters and so
    // destroyed first, which cuts the connections before the counters their lambdas refer to are
    // gone.
    QObject watcher;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &watcher, [&] { ++lastClosed; });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &watcher, [&] { ++quitting; });

    m_host.show(QStringLiteral("report"), QStringLiteral("Report a problem"), [] { return label(QStringLiteral("report")); });
    m_host.close(QStringLiteral("report"));
    // Gives a quit request that was only posted to the event queue the chance to arrive before the
    // counters are read.
    QCoreApplication::processEvents();

    EXPECT_EQ(lastClosed, 0);
    EXPECT_EQ(quitting, 0);
    QGuiApplication::setQuitOnLastWindowClosed(before);
}

// Content whose button handler does its work around a modal dialog, the way a "Delete…"
// confirmation does, and touches its own members when the dialog has returned.
class ConfirmingContent : public QWidget {
public:
    // The callback runs inside the dialog's own event loop and receives the dialog. It must
    // arrange for the dialog to close, or confirm never returns.
    explicit ConfirmingContent(std::function<void(QDialog&)> whileDialogOpen)
        : m_whileDialogOpen(std::move(whileDialogOpen))
    {
        auto* layout = new QVBoxLayout(this);
        m_button = new QPushButton(QStringLiteral("Delete…"), this);
        layout->addWidget(m_button);
        connect(m_button, &QPushButton::clicked, this, &ConfirmingContent::confirm);
    }

    QPushButton* button() const { return m_button; }
    bool finished = false;
    bool aliveAfterDialog = false;

private:
    void confirm()
    {
        QPointer<ConfirmingContent> self(this);
        // The dialog sits on the stack yet has this content as its parent. Destroying the content
        // during exec would make Qt delete the dialog as well, so the content has to outlive the
        // call.
        QDialog dialog(this);
        // A zero timer fires once exec has started processing events, so the callback sees the
        // dialog already running.
        QTimer::singleShot(0, &dialog, [this, &dialog] { m_whileDialogOpen(dialog); });
        dialog.exec();
        aliveAfterDialog = !self.isNull();
        // The handler goes on with its own widgets, as real handlers do.
        m_button->setText(QStringLiteral("Deleted"));
        m_button->setEnabled(false);
        finished = true;
    }

    std::function<void(QDialog&)> m_whileDialogOpen;
    QPushButton* m_button = nullptr;
};

// The replacement happens in an event loop nested inside the old content's click handler. A plain
// deleteLater issued there could be carried out by that same nested loop, destroying the content
// while confirm is still on the stack. The host therefore has to hold on to it until the handler
// has returned.
TEST_F(WindowHostTest, ContentReplacedWhileItsDialogIsOpenOutlivesTheDialog)
{
    const QString id = QStringLiteral("settings");
    bool replacedDuringDialog = false;
    bool oldAliveWhileModal = false;
    QPointer<ConfirmingContent> old;
    auto whileOpen = [&](QDialog& dialog) {
        m_host.show(id, QStringLiteral("Quorvant Settings"), [] { return label(QStringLiteral("fresh")); });
        replacedDuringDialog = m_host.content(id) != old.data();
        // Give the host several passes of the dialog's event loop, then close the dialog.
        QTimer::singleShot(0, &dialog, [&, dialogPtr = &dialog] {
            // The dialog's address is captured by value, because the reference parameter of
            // whileOpen is gone once that call has returned. The 300 ms leave time for a premature
            // deletion to show, and the check is made just before the dialog is accepted.
            QTimer::singleShot(300, dialogPtr, [&, dialogPtr] {
                oldAliveWhileModal = !old.isNull();
                dialogPtr->accept();
            });
        });
    };
    m_host.show(id, QStringLiteral("Quorvant Settings"), [&] {
        auto content = std::make_unique<ConfirmingContent>(whileOpen);
        // Noted before ownership passes to the host, since the test has no other way to reach this
        // content once it has been replaced.
        old = content.get();
        return content;
    });
    ASSERT_TRUE(old);

    QEventLoop loop;
    bool handlerReturned = false;
    QTimer::singleShot(0, &loop, [&] {
        // click runs its handler synchronously, so the next line is reached only after the dialog
        // has closed and confirm has finished.
        old->button()->click(); // runs the handler, dialog and all
        handlerReturned = true;
        loop.quit();
    });
    loop.exec();

    ASSERT_TRUE(handlerReturned);
    EXPECT_TRUE(replacedDuringDialog);
    EXPECT_TRUE(oldAliveWhileModal);
    // The flags below are members of the old content, so it must still exist before they are read.
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->aliveAfterDialog);
    EXPECT_TRUE(old->finished);
    EXPECT_FALSE(old->isVisible());
    EXPECT_EQ(qobject_cast<QLabel*>(m_host.content(id))->text(), QStringLiteral("fresh"));
    // Once nothing of it runs any more, the old content is destroyed.
    EXPECT_TRUE(processUntil([&] { return old.isNull(); }));
    // The host must also have dropped its own record of the replaced content, besides the widget
    // being gone.
    EXPECT_EQ(m_host.retiredCount(), 0);
}

TEST_F(WindowHostTest, ContentMayReplaceItselfFromItsOwnHandler)
{
    const QString id = QStringLiteral("report");
    QPointer<QPushButton> oldButton;
    bool touchedAfterShow = false;
    m_host.show(id, QStringLiteral("Report a problem"), [&] {
        auto button = std::make_unique<QPushButton>(QStringLiteral("New report"));
        oldButton = button.get();
        // The raw pointer is captured on its own because the unique_ptr is given away when the
        // factory returns. The handler then replaces the very button whose signal is still being
        // delivered.
        QObject::connect(button.get(), &QPushButton::clicked, button.get(), [&, self = button.get()] {
            m_host.show(id, QStringLiteral("Report a problem"), [] { return label(QStringLiteral("new report")); });
            self->setText(QStringLiteral("replaced")); // still alive here
            touchedAfterShow = true;
        });
        return button;
    });

    QTimer::singleShot(0, oldButton.data(), [&] { oldButton->click(); });
    // The first wait lets the handler finish with its button still usable; only then is the
    // deletion awaited.
    EXPECT_TRUE(processUntil([&] { return touchedAfterShow; }));
    EXPECT_TRUE(processUntil([&] { return oldButton.isNull(); }));
    EXPECT_EQ(qobject_cast<QLabel*>(m_host.content(id))->text(), QStringLiteral("new report"));
}

} // namespace
