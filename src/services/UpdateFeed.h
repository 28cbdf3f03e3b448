#pragma once

#include "platform/Bundle.h"
#include "services/UpdateRelease.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The rules of the update feed: a JSON object with "version", "url" and optional "notes"
// (release notes by language code), and how versions compare.
namespace UpdateFeed {

// The version of the running program: its bundle's, else the version it was built as (a run
// from the build tree has no bundle).
QString versionOf(const std::optional<Bundle>& bundle);

// Whether `candidate` is a newer version than `reference`. Both are split at "." (empty pieces
// dropped) and each piece read as a whole signed decimal number within 64 bits; any other piece
// ("0-beta", "x", an overflowing number) counts as 0, and so does a missing position. The
// first position where the numbers differ decides.
bool isNewer(const QString& candidate, const QString& reference);

// The archive address `url` as the feed at `feed` may name it: on another host it is moved
// onto the feed's scheme, host and port (path, query and fragment kept). Accepted when the host
// then is the feed's and the address passes ServiceAddresses::isUsable() (the feed's own rule);
// otherwise none.
std::optional<QUrl> downloadAddress(const QUrl& url, const QUrl& feed);

// "id" when the first preferred language is Indonesian, "en" otherwise.
QString language(const QStringList& preferredLanguages);

// The longest version a feed may name, and the most of its notes that is kept, in UTF-8 bytes.
inline constexpr qsizetype maxVersionLength = 32;
inline constexpr qsizetype maxNotesBytes = 64 * 1024;

// A feed's `version` as it is shown and logged: plain text on one line (line breaks and tabs
// made spaces, other control and invisible format characters removed), trimmed; none when
// that is longer than maxVersionLength characters. Whatever it holds, isNewer() reads it.
std::optional<QString> shownVersion(const QString& version);

// What a feed answer names: a release, or why it names none (a fixed text, for the diagnostic
// log; nothing from the answer is quoted in it).
struct Answer {
    std::optional<UpdateRelease> release;
    QString refusal;
};

// The release a feed answer names: none unless `body` is a JSON object with a text "version"
// that shownVersion() keeps (the release carries that form) and a text "url" that parses and
// passes downloadAddress(). The notes are
// the "notes" entry for `language`, else for "en", else empty; a "notes" value that is not an
// object of texts counts as no notes. They are shown, so they come as plain text (tabs and
// line breaks made plain, other control and format characters removed) of at most
// maxNotesBytes.
Answer parse(const QByteArray& body, const QUrl& feed, const QString& language);

} // namespace UpdateFeed
