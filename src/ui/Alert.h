#pragma once

#include <QString>

// The program's one modal alert: a message, an informative text below it (both plain text) and
// an OK button. Returns once it is dismissed. Main thread.
struct AlertLook {
    bool warning = false; // the warning icon, with OK as the default button
    // Brought in front of the other programs: the program has no window of its own there when
    // a command from a hot key or the tray needs to say something. Otherwise the window manager
    // places it as any new window.
    bool inFront = true;
};

void showAlert(const QString& message, const QString& informativeText, AlertLook look = {});
