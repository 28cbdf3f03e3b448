/*
 * Shows a title and subtitle on one reused panel, which fades in and later out. Both show and
 * showFailure end in display, which builds new content, sizes, shapes and places the panel, then
 * starts the fade-in and queues the hide. A fade is a chain of short tasks on the main queue, each
 * working out the opacity from the clock. Each display raises m_generation; the tasks carry the
 * number they were started with and end once it no longer matches.
 */
#include "ui/HUD.h"

#include "core/PreferenceKeys.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/WorkQueues.h"
#include "ui/FloatingPanel.h"
#include "ui/HUDContent.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

} // namespace

HUD::HUD(WorkQueues& queues, const Clock& clock, Preferences& preferences, std::function<ScreenList()> screens,
         std::function<bool()> compositing)
    : m_queues(queues)
    , m_clock(clock)
    , m_preferences(preferences)
    , m_screens(std::move(screens))
    , m_compositing(std::move(compositing))
{
}

HUD::~HUD()
{
    *m_alive = false; // tasks still queued find the banner gone
}

bool HUD::isEnabled(const Preferences& preferences)
{
    return PreferenceKeys::showHUD.read(preferences);
}

bool HUD::isShowing() const
{
    return m_panel && m_panel->isVisible();
}

HUDContent* HUD::content() const
{
    return m_content;
}

qreal HUD::opacity() const
{
    return m_panel ? m_panel->windowOpacity() : 0.0;
}

std::optional<QPoint> HUD::position(const ScreenList& screens, const QSize& size)
{
    const std::optional<ScreenInfo> main = screens.main();
    if (!main)
        return std::nullopt;
    const QRectF visible = main->visibleFrame;
    // On a visible frame from (0, 0) to (1920, 1040), a 300 by 60 banner goes to x = 960 - 150 =
    // 810 and y = 1040 - 90 - 60 = 890.
    return QPoint(qRound(visible.center().x() - size.width() / 2.0),
                  qRound(visible.bottom() - bottomDistance - size.height()));
}

void HUD::createPanel()
{
    m_panel = FloatingPanel::create(QStringLiteral("QuorvantBanner"),
                                    Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput
                                        | Qt::X11BypassWindowManagerHint);
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
    m_panel->setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel->setFocusPolicy(Qt::NoFocus);
}

void HUD::show(const QString& title, const QString& subtitle)
{
    if (isEnabled(m_preferences))
        display(title, subtitle);
}

void HUD::showFailure(const QString& title, const QString& subtitle)
{
    display(title, subtitle);
}

void HUD::display(const QString& title, const QString& subtitle)
{
    if (!m_panel)
        createPanel();

    // Deleted at once rather than later, so the old texts are never drawn together with the new
    // ones. On the first show the pointer is null and nothing happens.
    delete m_content;
    m_content = new HUDContent(title, subtitle, m_panel.get());
    m_content->adjustSize(); // its fitting size
    const QSize size = m_content->size();
    m_content->move(0, 0);
    // A child added to a parent that is already visible stays hidden until it is shown itself, as
    // when one banner replaces another.
    m_content->show();
    m_panel->setFixedSize(size);
    // Must follow setFixedSize, because the mask is made for the panel's current size.
    FloatingPanel::fitShape(*m_panel, m_compositing && m_compositing(), &HUDContent::shape);
    // Without a screen the panel is not moved, but it is still shown.
    if (const std::optional<QPoint> where = position(m_screens(), size))
        m_panel->move(*where);

    const quint64 generation = ++m_generation; // earlier hides and fades stop here
    m_panel->setWindowOpacity(0.0);
    m_panel->show();
    const std::chrono::milliseconds shownAt = m_clock.monotonic();
    fade(generation, 0.0, 1.0, fadeIn, shownAt, {});

    // A queued task may run after this object is gone. The weak pointer expires with m_alive, so
    // it is tested before any member is touched.
    std::weak_ptr<bool> alive = m_alive;
    m_queues.post(
        WorkQueues::Queue::main,
        [this, alive, generation] {
            if (alive.expired() || generation != m_generation)
                return; // a newer banner took over
            // Starts from the opacity reached so far, so an unfinished fade-in does not jump to
            // full first. With tasks on time the panel hides 1800 + 350 = 2150 ms after the show.
            fade(generation, opacity(), 0.0, fadeOut, m_clock.monotonic(), [this, generation] {
                if (generation == m_generation && m_panel)
                    m_panel->hide();
            });
        },
        stay);
}

void HUD::fade(quint64 generation, qreal from, qreal to, std::chrono::milliseconds duration,
               std::chrono::milliseconds start, std::function<void()> done)
{
    if (generation != m_generation || !m_panel)
        return;
    const auto elapsed = m_clock.monotonic() - start;
    // Taken from the time passed, not from a count of steps, so a late step catches up: 75 ms into
    // 150 gives 0.5. A duration of zero ends at once instead of dividing by it.
    const qreal progress = duration.count() > 0 ? qBound<qreal>(0, qreal(elapsed.count()) / duration.count(), 1) : 1;
    m_panel->setWindowOpacity(from + (to - from) * progress);
    if (progress >= 1) {
        if (done)
            done();
        return;
    }
    // The last step lands exactly on the fade's end.
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(duration - elapsed);
    std::weak_ptr<bool> alive = m_alive;
    // With steps on time, a 150 ms fade takes nine steps of 16 ms up to 144, then waits min(16, 6)
    // = 6 ms.
    m_queues.post(
        WorkQueues::Queue::main,
        [this, alive, generation, from, to, duration, start, done = std::move(done)]() mutable {
            if (!alive.expired())
                fade(generation, from, to, duration, start, std::move(done));
        },
        std::min(frame, remaining));
}
