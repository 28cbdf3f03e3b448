#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

// Where problem reports go and which computer they come from.
//
// The report service's base addresses are configured, never built in: the environment variable
// QUORVANT_REPORT_SERVER when it is present (even empty), else "QuorvantReportServer" in the
// running bundle's Info.json, read afresh at every use. They are parsed like every service
// address list (ServiceAddresses): https, or plain http only to a loopback host, never with
// user info.
//
// The machine identifier is the SHA-256 digest of a fixed prefix followed by the computer's
// identity, so the identity itself never leaves the computer: /etc/machine-id, else the host
// name, else a fixed text shared by every such computer.
namespace ServiceEndpoints {

// The prefix of the digest's input: the same in every build, so a computer keeps its
// identifier.
inline constexpr char machinePrefix[] = "quorvant:";
// The identity of a computer that has neither a machine id nor a host name.
inline constexpr char unknownMachine[] = "unknown-mac";

// The list text as configured now.
QString serverText();
// The usable base addresses of serverText(), in its order; empty when none is configured.
QList<QUrl> serverURLs();

// The identifier of this computer: 64 lower-case hexadecimal digits, worked out at the first
// call (safely from any thread) and the same for the life of the process.
QString machineID();

// The identity text: the machine id when there is one, else the host name, else
// unknownMachine.
QString identity(const QByteArray& machineUniqueId, const QString& hostName);
// The lower-case hexadecimal SHA-256 digest of machinePrefix followed by `identity`, in UTF-8.
QString digest(const QString& identity);

} // namespace ServiceEndpoints
