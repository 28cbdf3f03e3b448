#pragma once

#include "services/ReportDetails.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class Clock;
class Preferences;
class QNetworkAccessManager;

// Problem reports: what a report carries, sending it to the report service, and offering the
// report window when shortcuts keep failing.
//
// A report is one POST of a compact JSON object with seven texts ("machineId", "version", "os",
// "note", "contact", "details", "log") to "report" under each configured base address in turn
// (ServiceEndpoints). A reply with a 2xx status whose body is a JSON object with "ok" true is
// accepted (its "id", when a text, is the report number); "error" "rate_limited" is a refusal
// that ends the walk, whatever the status; anything else, or no answer within the time-out,
// moves on to the next address. Replies are read up to a small limit; redirects stay on the
// same scheme, host and port; nothing is cached or kept, and nothing is retried.
//
// Failed shortcuts and switches are counted; three within 120 seconds offer the report window
// with a prepared note, at most once per 86,400 seconds (the last offer is kept in the
// preference "reportOfferedAt"). The failure times live in memory only.
//
// Main thread only; nothing blocks while a reply is awaited.
class ProblemReport {
public:
    struct Outcome {
        enum class Kind {
            sent,        // accepted; `reportNumber` is the service's number for it, maybe empty
            rateLimited, // refused: too many reports from this network
            failed,      // no address configured, or none answered usably
        };
        Kind kind = Kind::failed;
        QString reportNumber;

        bool operator==(const Outcome&) const = default;
    };
    using Done = std::function<void(const Outcome&)>;

    // What a report carries besides the user's words: taken when the report window opens,
    // shown there, and sent as it was shown.
    struct Attachments {
        QString version; // the running program's
        QString os;
        QString details;
        QString machineID;
        QString log;
    };
    // The longest report number kept, in user-perceived characters.
    static constexpr qsizetype maxReportNumberLength = 64;

    // Where a report's parts come from, read whenever a report is prepared or sent.
    struct Sources {
        std::function<ReportDetails::Facts()> facts;
        QString logFile;                     // the diagnostic log
        std::function<QString()> serverText; // the list of base addresses
        std::function<QString()> version;    // the running program's
        std::function<QString()> os;         // the operating system, as people name it
        std::function<QString()> machineID;
        std::chrono::milliseconds timeout{20'000};  // without a byte moving, per address
        std::chrono::milliseconds deadline{60'000}; // the whole answer, however it trickles, per address
    };
    // The addresses, the version, the operating system and the machine identifier of this
    // program on this computer; the facts and the log file are the caller's.
    static Sources forThisProgram();

    // Opens the report window "report" with a new report holding `note`.
    using Presenter = std::function<void(const QString& note)>;

    // `network` must outlive this object.
    ProblemReport(Clock& clock, Preferences& preferences, QNetworkAccessManager& network, Sources sources);
    ~ProblemReport();

    // Set once by whoever hosts the report window; until then show() opens nothing and an offer
    // is not recorded either.
    void setPresenter(Presenter presenter);

    // Counts one failure; `what` names it and is already localized by the caller (a snap
    // action's title, or "switching modes"). Never fails.
    void shortcutFailed(const QString& what);
    // Opens the report window with `note` (empty from the About page). An open one gets a new
    // report: whatever was typed there is dropped.
    void show(const QString& note);

    // The five lines about the computer and the settings, as they are now.
    QString details() const;
    // The diagnostic log's tail, as it is now.
    QString logTail() const;
    QString machineID() const;
    // The versions, the details, the machine identifier and the log tail, as they are now.
    Attachments attachments() const;
    // The configured base addresses, read now.
    QList<QUrl> serverURLs() const;

    // The object a report sends: the note, the contact and the attachments.
    QJsonObject body(const QString& note, const QString& contact, const Attachments& attachments) const;
    // Where a report for `base` goes: its path with the component "report" appended.
    static QUrl reportAddress(const QUrl& base);
    // What a reply with HTTP `status` and `body` says; nothing when it says nothing usable
    // (move on). The report number is shown, so it comes as one line of plain text (control
    // and format characters removed) of at most maxReportNumberLength characters.
    static std::optional<Outcome> judge(int status, const QByteArray& body);

    // Sends one report, with `attachments` as they are given; `done` runs once, in a later turn
    // of the event loop, unless this object is destroyed first (which drops the transfer).
    // Closing the report window does not stop it: whoever passes `done` guards what it touches.
    void send(const QString& note, const QString& contact, const Attachments& attachments, Done done);

private:
    void sendTo(QList<QUrl> remaining, const QByteArray& body, Done done);

    Clock& m_clock;
    Preferences& m_preferences;
    QNetworkAccessManager& m_network;
    Sources m_sources;
    Presenter m_presenter;
    QList<QDateTime> m_failures;
    // The parent of the transfers in flight: they end with this object.
    QObject m_transfers;
};
