#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

// The program's auxiliary windows ("welcome", "save", "templates", "settings", "report",
// "weekly", "update"), each named by a short identifier. Showing an identifier builds fresh
// content and puts it into that identifier's window, created the first time (and centred)
// and reused afterwards at its last position; closed windows are kept for the next show.
// Windows are titled and closable only, and sized by their content.
//
// Closing a window never ends the program: the windows do not take part in Qt's
// quit-on-last-window-closed, whatever the application object is set to.
//
// Replaced content is hidden at once but destroyed only later, when no modal dialog or popup
// menu is open any more: a button of the old content may have started the replacement itself,
// or may still be waiting in a dialog's exec(); both must find their widget alive when they
// return. Content that runs an event loop of its own without a modal window (a bare
// QEventLoop, processEvents) has to guard itself with a QPointer.
//
// Main thread only.
class WindowHost : public QObject {
    Q_OBJECT

public:
    using ContentBuilder = std::function<std::unique_ptr<QWidget>()>;

    // Whether a shown window takes the keyboard. A window the user did not ask for at that
    // moment (one opened by a schedule) leaves the focus where it is: it comes to the front
    // without being activated, so typing goes on into the application the user is in.
    enum class Activation {
        activate,
        leaveFocus
    };

    WindowHost();
    ~WindowHost() override;

    // The program's host (the application object's).
    static WindowHost& shared();

    // Builds the content and shows it in the identifier's window with `title` (the product
    // name "Quorvant" as it is; every other title already localized by the caller), then
    // brings the window forward, activated or not. A new window is centred on the primary
    // screen.
    void show(const QString& identifier, const QString& title, const ContentBuilder& content,
              Activation activation = Activation::activate);
    // Brings the identifier's window forward when it exists and is visible; false (and
    // nothing done) otherwise.
    bool focus(const QString& identifier);
    // Closes the identifier's window when there is one; it stays for the next show.
    void close(const QString& identifier);

    // Inspection: the identifier's window and its current content (nullptr when none).
    QWidget* window(const QString& identifier) const;
    QWidget* content(const QString& identifier) const;
    // Replaced content not yet destroyed.
    int retiredCount() const;

private:
    struct Entry {
        std::unique_ptr<QWidget> window;
        QPointer<QWidget> content;
    };

    void retire(QWidget* oldContent);
    void sweepRetired();
    static bool eventLoopIsNested();

    std::map<QString, Entry> m_windows;
    QList<QPointer<QWidget>> m_retired;
    QTimer m_sweep;
    bool m_sweepConfirmed = false;
};
