#include "shell/AppDelegate.h"

#include "core/PreferenceKeys.h"

#include <QTimer>

namespace {

bool answers(const std::function<bool()>& step)
{
    return step && step();
}

void run(const std::function<void()>& step)
{
    if (step)
        step();
}

} // namespace

AppDelegate::AppDelegate(Preferences& preferences, Launch launch)
    : m_preferences(preferences)
    , m_launch(std::move(launch))
{
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (answers(m_launch.selfTests))
        return;
    if (answers(m_launch.snapshots)) {
        run(m_launch.terminate);
        return;
    }
    if (answers(m_launch.relocate))
        return;
    // The icon first, alone in its turn of the event loop, so that its window is on its way to
    // the panel before anything else runs; everything after it may take its time. The rest is
    // queued before the icon queues the building of its popover, so that the look of the
    // windows is set first.
    QTimer::singleShot(0, this, [this] { finishLaunching(); });
    run(m_launch.showStatusItem);
}

void AppDelegate::finishLaunching()
{
    run(m_launch.applyAppearance);
    run(m_launch.writeDiagnostics);
    run(m_launch.registerHotKeys);
    run(m_launch.startAutoSwitch);
    run(m_launch.startTimeLog);

    if (m_launch.checkForUpdates)
        QTimer::singleShot(0, this, [this] { m_launch.checkForUpdates(); });

    const bool onboarded = PreferenceKeys::onboarded.read(m_preferences);
    // The trust check is made only for a user who has finished the guide.
    if (onboarded && answers(m_launch.trusted))
        return;
    run(m_launch.showOnboarding);
}
