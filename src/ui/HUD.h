#pragma once

#include "core/Banner.h"
#include "platform/PlatformTypes.h"
#include "platform/WorkQueues.h"

#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class Clock;
class HUDContent;
class Preferences;
class QWidget;

// The confirmation banner: a small rounded panel near the bottom of the main screen that
// shows a title and a subtitle, fades in, stays 1.8 s from its show and fades out. It never
// takes the focus, never activates the program and lets every click through to the windows
// below. Each show replaces the banner on screen and cancels its pending hide. Main thread.
class HUD final : public Banner {
public:
    static constexpr std::chrono::milliseconds fadeIn{150};
    static constexpr std::chrono::milliseconds stay{1800}; // from the show, fade-in included
    static constexpr std::chrono::milliseconds fadeOut{350};
    static constexpr std::chrono::milliseconds frame{16}; // one step of a fade
    static constexpr int bottomDistance = 90;             // above the visible frame's bottom

    // Timers run on `queues`' main queue, fades read `clock`; `screens` gives the platform's
    // screen list at each show; `compositing` tells whether translucent corners come out clean
    // (empty: never, so the panel is masked).
    HUD(WorkQueues& queues, const Clock& clock, Preferences& preferences, std::function<ScreenList()> screens,
        std::function<bool()> compositing = {});
    ~HUD() override;
    HUD(const HUD&) = delete;
    HUD& operator=(const HUD&) = delete;

    // The program's banner (the application object's).
    static HUD& shared();

    // The "showHUD" preference: a stored boolean as it is, anything else true.
    static bool isEnabled(const Preferences& preferences);

    // Shows the banner with these texts (already translated; shown as plain text). Does
    // nothing while the preference is off, not even to a banner still on screen.
    void show(const QString& title, const QString& subtitle) override;
    // The same banner, whatever the preference.
    void showFailure(const QString& title, const QString& subtitle) override;

    // The panel, once a banner was shown; kept and reused afterwards.
    QWidget* panel() const { return m_panel.get(); }
    HUDContent* content() const;
    // Whether the panel is on screen (ordered in).
    bool isShowing() const;
    qreal opacity() const;

    // Where the panel goes for a banner of `size`: centred on the main screen's visible
    // frame, `bottomDistance` above its bottom; nothing without a screen.
    static std::optional<QPoint> position(const ScreenList& screens, const QSize& size);

private:
    void display(const QString& title, const QString& subtitle);
    void createPanel();
    void fade(quint64 generation, qreal from, qreal to, std::chrono::milliseconds duration,
              std::chrono::milliseconds start, std::function<void()> done);

    WorkQueues& m_queues;
    const Clock& m_clock;
    Preferences& m_preferences;
    std::function<ScreenList()> m_screens;
    std::function<bool()> m_compositing;
    std::unique_ptr<QWidget> m_panel;
    QPointer<HUDContent> m_content;
    quint64 m_generation = 0; // the show the pending hide and the running fades belong to
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
