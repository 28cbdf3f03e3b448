#pragma once

#include <QObject>
#include <QString>

// Reports applications as they launch: an application launched when a client window of it
// appears while it had none. This program's own windows never count. Signals arrive on the
// thread the watcher lives on (the main thread).
class AppLaunchWatcher : public QObject {
    Q_OBJECT

public:
    explicit AppLaunchWatcher(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    ~AppLaunchWatcher() override = default;

    // The process-wide watcher of $DISPLAY, created at first use, which must be on the main
    // thread once the application object exists.

Q_SIGNALS:
    // `identity` is the launched application's identity (desktop-entry ID).
    void appLaunched(const QString& identity);
};
