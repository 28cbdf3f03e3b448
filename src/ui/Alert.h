#pragma once

#include <QString>

// The program's one alert: a message, an informative text below it (both plain text) and an OK
// button. A modal alert returns once it is dismissed; a modeless one returns at once and holds no
// hot key back while it is open. Main thread.
struct AlertLook {
    bool warning = false; // the warning icon, with OK as the default button
    // Brought in front of the other programs: the program has no window of its own there when
    // a command from a hot key or the tray needs to say something. Otherwise the window manager
    // places it as any new window.
    bool inFront = true;
    bool modal = true;
};

void showAlert(const QString& message, const QString& informativeText, AlertLook look = {});

// A question with two buttons: `action` first, marked as the destructive choice and taken by
// Return, then "Cancel", taken by Escape. Modal for the whole program, in front of its windows;
// true when `action` was chosen.
bool askDestructive(const QString& message, const QString& informativeText, const QString& action);
