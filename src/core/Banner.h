#pragma once

#include <QString>

// Where a command confirms what it did, and where the user learns what went wrong: the banner
// near the bottom of the screen. The texts are already translated and shown as plain text. Main
// thread.
class Banner {
public:
    // A banner's two lines.
    struct Text {
        QString title;
        QString subtitle;
    };

    // What the banner says when the file at `path` could not be written: the change is kept in
    // memory only. Said in place of a command's success.
    static Text saveFailed(const QString& path);

    virtual ~Banner() = default;
    // What a command did: a notice, which the user may turn off.
    virtual void show(const QString& title, const QString& subtitle) = 0;
    // What went wrong (a change that could not be saved, say): shown also while the user has
    // turned the notices off, which would otherwise leave the failure unsaid.
    virtual void showFailure(const QString& title, const QString& subtitle) = 0;
};
