#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;

// One numbered step of the welcome guide: a round badge (the number, or a tick on green once
// the step is done), the title (struck through and dimmed when done), a detail that wraps,
// up to two buttons and a help line under them. The row is updated in place with setStep(),
// so a button whose click changes the step is never destroyed under its own click.
class StepRow : public QWidget {
public:
    struct Step {
        int number = 1;
        bool done = false;
        QString title;
        QString detail;
        std::optional<QString> actionTitle; // no first button when absent
        std::function<void()> action;
        std::optional<QString> help;           // shown under the buttons
        std::optional<QString> secondaryTitle; // no second button when absent
        std::function<void()> secondaryAction;
    };

    static constexpr int badgeSize = 26;

    explicit StepRow(const Step& step, QWidget* parent = nullptr);

    void setStep(const Step& step);
    const Step& step() const { return m_step; }

    // Parts, for tests.
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }
    QLabel* helpLabel() const { return m_help; }
    QPushButton* actionButton() const { return m_action; }
    QPushButton* secondaryButton() const { return m_secondary; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateTitleColour();

    Step m_step;
    QLabel* m_title;
    QLabel* m_detail;
    QWidget* m_buttons;
    QPushButton* m_action;
    QPushButton* m_secondary;
    QLabel* m_help;
};
