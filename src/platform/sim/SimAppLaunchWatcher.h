#pragma once

#include "platform/AppLaunchWatcher.h"

// Launches reported when a test says so.
class SimAppLaunchWatcher final : public AppLaunchWatcher {
    Q_OBJECT

public:
    using AppLaunchWatcher::AppLaunchWatcher;

    void reportLaunch(const QString& identity) { Q_EMIT appLaunched(identity); }
};
