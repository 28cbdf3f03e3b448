/*
 * Creates the one QApplication on demand and lets a test wait for a condition while events keep
 * being delivered.
 */
#include "support/TestApplication.h"

#include <QApplication>
#include <QDeadlineTimer>

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "quorvant-tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // kept for the life of the test program
}

bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}
