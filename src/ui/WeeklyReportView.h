#pragma once

#include "timelog/WeeklyReport.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class OneLine;
class QLabel;
class QPushButton;
class StatCard;
class ValueBar;

// The content of the "Your week" window: one Monday-to-Sunday week at a glance. The week's
// dates, the focused time with the change against the week before, the busiest day, a bar per
// day and the five modes with the most time, then "Don't show weekly reports" and "Nice,
// close". It only shows the week it is given; Return presses "Nice, close" and Escape closes.
//
// A dialog for its keys, meant to be the content of a host window: Escape and Return call
// `close` and leave the window to its owner.
class WeeklyReportView final : public QDialog {
public:
    struct Actions {
        // Closes the window.
        std::function<void()> close;
        // Switches the automatic report off; `close` follows.
        std::function<void()> switchOff;
    };

    static constexpr int windowWidth = 470;
    static constexpr int maximumModes = 5;
    static constexpr qreal dayBarHeight = 70;

    WeeklyReportView(WeeklyReport::Week report, Actions actions, QWidget* parent = nullptr);

    // The display values of a week, worked out from the week alone.
    struct BusiestDay {
        int index = 0;
        double seconds = 0;
    };
    // The first of the days with the largest time; nothing only for no days at all.
    static std::optional<BusiestDay> busiestDay(const QList<double>& perDay);
    // "2 Mar – 8 Mar": the first and the seventh day in the locale's month names.
    static QString range(const QDate& start);
    // "▲ … more than the week before" or "▼ … less …", only when the week before holds
    // half an hour or more.
    static std::optional<QString> change(double total, double previousTotal);
    // The locale's name of the weekday `index` days after `start`: the full one, or the
    // narrow one (usually a letter).
    static QString dayName(const QDate& start, int index, bool narrow);
    // The bar colours of the mode rows, by position modulo 5.
    static const QList<QColor>& colors();

    const WeeklyReport::Week& report() const { return m_report; }

    // Parts, for tests and the screen snapshots.
    QLabel* rangeLabel() const { return m_range; }
    StatCard* focusedCard() const { return m_focused; }
    StatCard* busiestCard() const { return m_busiest; }           // null without a busiest day
    const QList<ValueBar*>& dayBars() const { return m_dayBars; } // empty without time
    const QList<QLabel*>& dayLetters() const { return m_dayLetters; }
    const QList<OneLine*>& modeLabels() const { return m_modeLabels; }
    const QList<ValueBar*>& modeBars() const { return m_modeBars; }
    const QList<QLabel*>& modeTimes() const { return m_modeTimes; }
    QPushButton* switchOffButton() const { return m_switchOff; }
    QPushButton* closeButton() const { return m_close; }

    // Return: "Nice, close".
    void accept() override;
    // Escape: closes.
    void reject() override;

private:
    QWidget* header();
    QWidget* cards();
    QWidget* dayChart();
    QWidget* modes();
    QWidget* buttons();
    void closeWindow();

    WeeklyReport::Week m_report;
    Actions m_actions;
    QLabel* m_range = nullptr;
    StatCard* m_focused = nullptr;
    StatCard* m_busiest = nullptr;
    QList<ValueBar*> m_dayBars;
    QList<QLabel*> m_dayLetters;
    QList<OneLine*> m_modeLabels;
    QList<ValueBar*> m_modeBars;
    QList<QLabel*> m_modeTimes;
    QPushButton* m_switchOff = nullptr;
    QPushButton* m_close = nullptr;
};
