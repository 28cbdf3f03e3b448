#include "support/TestApplication.h"

#include <QApplication>

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quorvant-tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // kept for the life of the test program
}
