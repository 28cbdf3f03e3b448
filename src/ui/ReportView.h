#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class Callout;
class NBButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class QToolButton;
class ReportModel;

// The content of the window "report": the user describes a problem, may leave a way to be
// reached, can look at exactly what else is sent, and sends it with one click.
//
// Under the header come the note editor and the contact field, alike: each in a rounded face
// with an example in the secondary colour while it is empty. Then a disclosure whose label
// says what else is sent and whose content shows it: the details, the machine identifier and
// the tail of the diagnostic log, all as plain text.
// The outcome of the last send shows in a callout, green when the report was accepted and
// orange otherwise; then "Cancel" (or "Close" once sent) and "Send report" ("Sending…",
// disabled, while a send runs; gone once sent).
//
// The view follows its model and writes to it only when the user types, clicks or toggles. A
// dialog for its keys: Escape runs `close`; Return sends nothing.
class ReportView final : public QDialog {
public:
    static constexpr int width = 520;
    static constexpr int noteHeight = 90;
    static constexpr int detailsHeight = 120;

    ReportView(std::shared_ptr<ReportModel> model, std::function<void()> close, QWidget* parent = nullptr);
    ~ReportView() override;

    ReportModel& model() const { return *m_model; }

    // Parts, for tests and the screen snapshots.
    QPlainTextEdit* noteEditor() const { return m_note; }
    // The example shown in the empty note.
    QLabel* notePlaceholder() const { return m_notePlaceholder; }
    QLineEdit* contactField() const { return m_contact; }
    QToolButton* disclosure() const { return m_disclosure; }
    QLabel* privacyNote() const { return m_privacy; }
    // The details, in a read-only text the user can select and copy; its hot keys are drawn
    // as every other text draws them.
    QTextEdit* detailsArea() const { return m_details; }
    // What the details show, as a copy of all of it gives it.
    QString shownDetails() const;
    Callout* resultCallout() const { return m_result; }
    QPushButton* closeButton() const { return m_close; }
    NBButton* sendButton() const { return m_send; }

    // Return: does nothing; the send button has no key.
    void accept() override;
    // Escape: the close button.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* noteSection();
    QWidget* contactSection();
    QWidget* detailsSection();
    QWidget* buttonRow();
    void refresh();
    void toggleDetails();

    std::shared_ptr<ReportModel> m_model;
    std::function<void()> m_closeAction;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_notePlaceholder = nullptr;
    QLineEdit* m_contact = nullptr;
    QToolButton* m_disclosure = nullptr;
    QLabel* m_privacy = nullptr;
    QTextEdit* m_details = nullptr;
    Callout* m_result = nullptr;
    QPushButton* m_close = nullptr;
    NBButton* m_send = nullptr;
};
