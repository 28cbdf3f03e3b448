#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <optional>

class Bundle;

// The addresses of the maker's services (the update feed, the problem-report service), each
// configured as a list text: addresses separated by spaces or line feeds. No address is built
// into the program.
namespace ServiceAddresses {

// The list text: the environment variable `variable` when the environment has it, even when it
// is empty; otherwise the text under `bundleKey` in the bundle's Info.json; otherwise empty.
QString configured(const QProcessEnvironment& environment, const QString& variable, const std::optional<Bundle>& bundle,
                   const QString& bundleKey);

// The usable addresses of a list text, in its order, duplicates kept. Pieces are separated by
// U+0020 and U+000A only (a tab, a carriage return, and a line feed right after a carriage
// return are part of a piece). A piece is kept when
// it is written with the scheme "https://", or "http://" for a loopback host (127.0.0.1, ::1,
// localhost), in lower case, parses as an address with a host and carries no user info.
QList<QUrl> parse(const QString& text);

// The one rule for every address the program fetches from (feed, archive, signature, report
// service): "https" with a host, or plain "http" to a loopback host; never with user info.
bool isUsable(const QUrl& url);

// Whether `host` (as a parsed address gives it) is one of the loopback hosts plain http may
// reach.
bool isLoopbackHost(const QString& host);

} // namespace ServiceAddresses
