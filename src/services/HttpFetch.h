#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

// One GET (or a POST of a small body) to a service, its answer kept in memory or streamed
// into a file, never beyond a size limit: a transfer that passes the limit (as announced by Content-Length, or while it
// streams) is aborted at once. The local cache is neither read nor written, and a redirect is
// followed only to the same scheme, host and port. A time-out ends a transfer that has moved
// no byte for that long, and a deadline one that takes too long as a whole, however steadily
// bytes trickle in. A file is created anew and removed again on every outcome but a
// complete answer with status 200.
//
// Runs on the thread of `network` (the main thread); nothing blocks while it waits.
namespace HttpFetch {

struct Request {
    QUrl url;
    QByteArray accept;                    // the "Accept" header; none when empty
    std::optional<QByteArray> post;       // a POST of this body; a GET without it
    QByteArray contentType;               // the posted body's "Content-Type"
    std::chrono::milliseconds timeout{0}; // without any byte moving; 0: Qt's default
    // The whole transfer, from its start; 0: none. With a floor rate (bytes per second) it
    // grows, once the answer's headers are in, by the time the announced size (or maxBytes,
    // when none is announced) takes at that rate.
    std::chrono::milliseconds deadline{0};
    qint64 floorBytesPerSecond = 0;
    qint64 maxBytes = 0; // the largest body taken
    QString file;        // where the body goes; empty: into Result::body
};

struct Result {
    enum class Outcome {
        complete,        // the whole answer arrived (its status may still be another than 200)
        transportFailed, // no (whole) answer: connection, time-out, deadline, redirect to another place
        tooLarge,        // the body passed the limit
        fileFailed,      // the body could not be written
    };
    Outcome outcome = Outcome::transportFailed;
    int status = 0;  // the HTTP status, when one arrived
    QByteArray body; // without a file: the body of a complete answer, whatever its status
    QString detail;  // what went wrong, for the diagnostic log
    // With transportFailed: this side ended the transfer by its own rule, not the network (a
    // redirect to another place or one too many, the deadline); the detail says which.
    bool refused = false;

    bool ok() const { return outcome == Outcome::complete && status == 200; }
};

using Done = std::function<void(const Result&)>;

// Starts the transfer; `done` runs once, in a later turn of the event loop, unless `context`
// has been destroyed by then (which aborts the transfer).
void start(QNetworkAccessManager& network, const Request& request, QObject* context, Done done);

} // namespace HttpFetch
