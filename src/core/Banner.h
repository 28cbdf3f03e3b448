#pragma once

#include <QString>

// Where a command confirms what it did: the banner near the bottom of the screen. The texts are
// already translated and shown as plain text. Main thread.
class Banner {
public:
    virtual ~Banner() = default;
    virtual void show(const QString& title, const QString& subtitle) = 0;
};
