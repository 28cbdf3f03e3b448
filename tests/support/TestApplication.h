#pragma once

// Creates the application object that translations, widgets and timers need, once per test
// program, and keeps it for the program's life. A QApplication (not a bare
// QCoreApplication) so that widget tests of the same program can share it. Runs offscreen
// unless QT_QPA_PLATFORM says otherwise.
void ensureApplication();
