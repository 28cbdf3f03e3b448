#pragma once

#include <QDialog>

class NBButton;
class QLabel;
class QPushButton;

// A question the program asks about itself, drawn as its other windows are: the program's
// icon beside the message in bold and the informative text below it (both plain text), then
// the answers: `decline` on the left, `action` as the wide yellow button on the right.
//
// Return takes `action`; Escape and closing the window take `decline`. The answer is the
// dialog's result: Accepted for `action`, Rejected otherwise.
class QuestionView final : public QDialog {
    Q_OBJECT

public:
    static constexpr int width = 420;

    QuestionView(const QString& message, const QString& informativeText, const QString& action,
                 const QString& decline, QWidget* parent = nullptr);

    // Parts, for tests.
    QLabel* message() const { return m_message; }
    QLabel* informativeText() const { return m_informative; }
    NBButton* actionButton() const { return m_action; }
    QPushButton* declineButton() const { return m_decline; }

private:
    QLabel* m_message = nullptr;
    QLabel* m_informative = nullptr;
    NBButton* m_action = nullptr;
    QPushButton* m_decline = nullptr;
};
