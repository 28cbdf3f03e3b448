#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class Clock;
class Preferences;

// Problem reports. This part counts failed shortcuts and switches and, when they keep
// failing, offers the problem-report window with a prepared note: three failures within
// 120 seconds open it, at most once per 86,400 seconds (the last offer is kept in the
// preference "reportOfferedAt"). The failure times live in memory only.
//
// Main thread only.
class ProblemReport {
public:
    // Opens the report window "report" with its title and a prefilled note.
    using ReportOpener = std::function<void(const QString& title, const QString& note)>;

    ProblemReport(Clock& clock, Preferences& preferences);

    // Set once by whoever hosts the report window; until then an offer opens nothing and is
    // not recorded either.
    void setReportOpener(ReportOpener opener);

    // Counts one failure; `what` names it and is already localized by the caller (a snap
    // action's title, or "switching modes"). Never fails.
    void shortcutFailed(const QString& what);

private:
    Clock& m_clock;
    Preferences& m_preferences;
    ReportOpener m_opener;
    QList<QDateTime> m_failures;
};
