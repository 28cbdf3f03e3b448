#pragma once

#include "modes/Mode.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class Callout;
class ModeStore;
class OneLine;
class FormGroup;
class FormSwitch;
class QLabel;
class QPushButton;
class StatCard;
class TimeLog;
class TimeRow;
class ValueBar;
class WeeklyReport;

// The settings window's Time page: per mode, today's time and the last seven days', the two
// totals, a bar per mode against today's busiest, and the weekly report's controls ("Show
// last week" and the automatic Monday report). Without modes it shows only a note. The page
// keeps nothing of its own: it redraws in place from the log, the mode list and the report's
// setting whenever one of them changes, and writes only the report's setting, when the user
// flips the toggle.
class TimePage final : public QWidget {
public:
    struct Row {
        Mode mode;
        double today = 0;
        double week = 0;
    };

    // What the page reads and where it opens the report; all must outlive the page.
    struct Sources {
        const TimeLog& log;
        const ModeStore& store;
        WeeklyReport& report;
    };

    explicit TimePage(const Sources& sources, QWidget* parent = nullptr);

    // One row per mode, busiest today first; equal today, busiest over the seven days first;
    // equal in both, in mode-list order.
    static QList<Row> rows(const QList<Mode>& modes, const std::function<double(const QUuid&)>& today,
                           const std::function<double(const QUuid&)>& week);
    // The bar colours, by a row's position modulo 5.
    static const QList<QColor>& barColors();

    // Brings everything in step with the log, the mode list and the report's setting.
    void refresh();

    // Parts, for tests and the screen snapshots. The note shows only without modes, the rest
    // only with modes.
    Callout* emptyNote() const { return m_emptyNote; }
    StatCard* todayCard() const { return m_todayCard; }
    StatCard* weekCard() const { return m_weekCard; }
    const QList<TimeRow*>& modeRows() const { return m_rows; }
    QPushButton* showLastWeekButton() const { return m_showLastWeek; }
    FormSwitch* automaticToggle() const { return m_automatic; }
    QLabel* footnote() const { return m_footnote; }
    QWidget* content() const { return m_content; }

private:
    QWidget* statsSection();
    QWidget* modesSection();
    QWidget* reportSection();

    const TimeLog& m_log;
    const ModeStore& m_store;
    WeeklyReport& m_report;

    Callout* m_emptyNote = nullptr;
    QWidget* m_content = nullptr;
    StatCard* m_todayCard = nullptr;
    StatCard* m_weekCard = nullptr;
    FormGroup* m_rowsGroup = nullptr;
    QList<TimeRow*> m_rows;
    QPushButton* m_showLastWeek = nullptr;
    FormSwitch* m_automatic = nullptr;
    QLabel* m_footnote = nullptr;
};

// One mode's entry on the Time page: its name, today's time and the week's, over a bar of
// today's time. Redrawn in place when the page refreshes.
class TimeRow final : public QWidget {
public:
    explicit TimeRow(QWidget* parent = nullptr);

    // `position` counts from 0 in the sorted rows; `scale` is today's busiest time in the
    // whole minutes shown.
    void setRow(const TimePage::Row& row, int position, double scale);

    QString label() const;
    bool isEmphasized() const;
    QString todayText() const;
    QString weekText() const;
    ValueBar* bar() const { return m_bar; }

private:
    OneLine* m_label;
    QLabel* m_today;
    QLabel* m_week;
    ValueBar* m_bar;
};
