#include "support/SimCommandServices.h"

SimCommandServices::SimCommandServices() = default;

AppActions::Services SimCommandServices::services()
{
    return AppActions::Services{sim, engine, windows, store, focus, extras, autoSwitch, hud, host,
                                log, problems, preferences, queues, installed};
}
