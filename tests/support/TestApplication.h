#pragma once

// Creates the application object that translations, widgets and timers need, once per test
// program, and keeps it for the program's life. A QApplication (not a bare
// QCoreApplication) so that widget tests of the same program can share it. Runs offscreen
// unless QT_QPA_PLATFORM says otherwise.
void ensureApplication();

// As a fixture's first member: the application object exists before the members after it.
struct ApplicationFirst {
    ApplicationFirst() { ensureApplication(); }
};

#include <functional>

// Runs the event loop until `condition` holds or `timeoutMs` have passed; whether it holds.
bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs = 20000);
