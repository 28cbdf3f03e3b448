#pragma once

#include <QString>
#include <QUrl>

// A release the update feed announces.
struct UpdateRelease {
    QString version; // as the feed gives it, made plain text on one line (UpdateFeed::shownVersion)
    QUrl url;        // the archive, after the feed's rule for download addresses
    QString notes;   // plain text in the user's language; may be empty

    friend bool operator==(const UpdateRelease&, const UpdateRelease&) = default;
};
