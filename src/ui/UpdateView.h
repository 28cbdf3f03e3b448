#pragma once

#include "services/UpdateRelease.h"

#include <QDialog>

#include <functional>
#include <optional>

class NBButton;
class NBCardFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class Updates;

// The update window's content: a newer release, its notes, and what can be done with it.
//
// The header names the release's version and the running one; the notes (plain text, as the
// feed gave them) sit on a lavender card that scrolls past 160 pixels. Below them the install
// controls follow the updater's state: ready ("Install and restart" with a short explanation),
// installing ("Installing…", disabled, with a busy bar beside it), or failed (the problem in
// red and "Download from the website" instead). A copy that cannot replace itself (run from
// the build tree, or from a folder that is not the user's) is never offered the installation:
// it shows that problem from the start. At the bottom "Skip this version" and "Later".
//
// A dialog for its keys, shown as the content of the window "update": Return installs, but
// not while an installation runs nor while a problem is shown; Escape is "Later".
//
// Wiring (the application's side):
//   std::make_unique<UpdateView>(release, updates, UpdateView::Actions{
//       /*install*/  [&] { updates.install(release); },
//       /*download*/ [&] { open release.url; close "update"; },
//       /*later*/    [&] { close "update"; },
//       /*skip*/     [&] { updates.skip(release); close "update"; }});
class UpdateView : public QDialog {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> install;
        std::function<void()> download;
        std::function<void()> later;
        std::function<void()> skip;
    };

    static constexpr int width = 420;
    static constexpr int notesMaximumHeight = 160;

    // `updates` must outlive the view; only its published state is read.
    UpdateView(const UpdateRelease& release, const Updates& updates, Actions actions, QWidget* parent = nullptr);

    // Parts, for tests.
    QLabel* title() const { return m_title; }
    QLabel* runningVersion() const { return m_running; }
    NBCardFrame* notesCard() const { return m_notesCard; }
    QScrollArea* notesScroll() const { return m_notesScroll; }
    QLabel* explanation() const { return m_explanation; }
    NBButton* installButton() const { return m_install; }
    QProgressBar* busy() const { return m_busy; }
    QLabel* error() const { return m_error; }
    NBButton* downloadButton() const { return m_download; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* laterButton() const { return m_later; }

    // Return: installs when the install button is offered and enabled.
    void accept() override;
    // Escape: "Later".
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* header(const UpdateRelease& release);
    QWidget* notes(const QString& text);
    QWidget* controls();
    QWidget* bottomRow();
    // The failed installation's message, else why this copy cannot replace itself.
    std::optional<QString> problem() const;
    void refresh();
    void applyColours();
    void run(const std::function<void()>& action) const;

    const Updates& m_updates;
    Actions m_actions;
    QLabel* m_title = nullptr;
    QLabel* m_running = nullptr;
    NBCardFrame* m_notesCard = nullptr;
    QScrollArea* m_notesScroll = nullptr;
    QLabel* m_notesText = nullptr;
    QWidget* m_ready = nullptr;
    QLabel* m_explanation = nullptr;
    NBButton* m_install = nullptr;
    QProgressBar* m_busy = nullptr;
    QWidget* m_failed = nullptr;
    QLabel* m_error = nullptr;
    NBButton* m_download = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_later = nullptr;
};
