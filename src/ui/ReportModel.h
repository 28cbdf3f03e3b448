#pragma once

#include "services/ProblemReport.h"

#include <QObject>
#include <QString>

#include <optional>

// The problem-report window's state: what the user writes, whether the report is being sent,
// and how the last send ended. Everything else the report carries (the versions, the details,
// the log tail and the machine identifier) is taken once, when the model is made, shown
// unchanged, and sent as it was shown.
//
// A send goes on when the window closes or gets a new report: its reply then finds this model
// gone and changes nothing. Main thread only; changed() follows every change.
class ReportModel final : public QObject {
    Q_OBJECT

public:
    // `reports` must outlive every send.
    ReportModel(const QString& note, ProblemReport& reports, QObject* parent = nullptr);

    const QString& note() const { return m_note; }
    void setNote(const QString& note);
    const QString& contact() const { return m_contact; }
    void setContact(const QString& contact);
    bool sending() const { return m_sending; }
    // The last send's message, already localized.
    const std::optional<QString>& result() const { return m_result; }
    // A report was accepted; stays true.
    bool sent() const { return m_sent; }
    bool showDetails() const { return m_showDetails; }
    void setShowDetails(bool show);

    const QString& version() const { return m_attachments.version; }
    const QString& os() const { return m_attachments.os; }
    const QString& details() const { return m_attachments.details; }
    const QString& log() const { return m_attachments.log; }
    const QString& machineID() const { return m_attachments.machineID; }
    // Everything the window shows of what is sent besides the note and the contact: the
    // details, the program's and the system's versions, the machine identifier, a blank line
    // and the log (or a line saying there is none). Never translated.
    QString shownDetails() const;

    // Sends the note and the contact, trimmed (the texts here stay as typed); returns at once.
    void send();
    // What the window says about an outcome.
    static QString message(const ProblemReport::Outcome& outcome);

Q_SIGNALS:
    void changed();

private:
    void finish(const ProblemReport::Outcome& outcome);

    ProblemReport& m_reports;
    QString m_note;
    QString m_contact;
    bool m_sending = false;
    std::optional<QString> m_result;
    bool m_sent = false;
    bool m_showDetails = false;
    const ProblemReport::Attachments m_attachments;
};
