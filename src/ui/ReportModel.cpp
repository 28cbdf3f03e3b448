/*
 * Keeps the state of one problem report and carries out its sending. Setters and sending announce
 * themselves through changed(), from which a view redraws itself. send() marks the model as busy
 * and hands the texts on, and finish() later takes the outcome, clears the mark and keeps the
 * message to show.
 */
#include "ui/ReportModel.h"

#include "core/Localized.h"

#include <QPointer>

ReportModel::ReportModel(const QString& note, ProblemReport& reports, QObject* parent)
    : QObject(parent)
    , m_reports(reports)
    , m_note(note)
    , m_attachments(reports.attachments())
{
}

void ReportModel::setNote(const QString& note)
{
    // An unchanged text ends here: a view that sets its editor from the model and hears its own
    // edit back would otherwise loop.
    if (note == m_note)
        return;
    m_note = note;
    Q_EMIT changed();
}

void ReportModel::setContact(const QString& contact)
{
    if (contact == m_contact)
        return;
    m_contact = contact;
    Q_EMIT changed();
}

void ReportModel::setShowDetails(bool show)
{
    if (show == m_showDetails)
        return;
    m_showDetails = show;
    Q_EMIT changed();
}

QString ReportModel::shownDetails() const
{
    return details() + QStringLiteral("\nVersion: ") + version() + QStringLiteral("\nSystem: ") + os()
         + QStringLiteral("\nMachine ID: ") + machineID() + QStringLiteral("\n\n")
         + (log().isEmpty() ? QStringLiteral("(no shortcut log yet)") : log());
}

void ReportModel::send()
{
    // The busy state is set and announced before the request goes out, so that even an immediate
    // reply would find it set and finish() would have the last word.
    m_sending = true;
    m_result.reset();
    Q_EMIT changed();
    // The reply may come after this model is gone (the window got a new report).
    const QPointer<ReportModel> self(this);
    m_reports.send(m_note.trimmed(), m_contact.trimmed(), m_attachments, [self](const ProblemReport::Outcome& outcome) {
        if (self)
            self->finish(outcome);
    });
}

QString ReportModel::message(const ProblemReport::Outcome& outcome)
{
    switch (outcome.kind) {
    case ProblemReport::Outcome::Kind::sent:
        return localized(
            QStringLiteral("Sent. Your report number is #%@. Mention it if you message us on TikTok."),
            outcome.reportNumber);
    case ProblemReport::Outcome::Kind::rateLimited:
        return localized(QStringLiteral("Too many reports from this network. Please try again in an hour."));
    // Leaves the switch for the general message below, which thus also covers a kind without a
    // case.
    case ProblemReport::Outcome::Kind::failed:
        break;
    }
    return localized(QStringLiteral("Couldn't send the report. Check your internet connection and try again."));
}

void ReportModel::finish(const ProblemReport::Outcome& outcome)
{
    m_sending = false;
    if (outcome.kind == ProblemReport::Outcome::Kind::sent)
        m_sent = true;
    // Every field is settled before changed(), because listeners read them together.
    m_result = message(outcome);
    Q_EMIT changed();
}
