#pragma once

#include "modes/AppRef.h"
#include "modes/Mode.h"
#include "platform/DesktopPicture.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class Desktop;
class DesktopPicture;
class PictureSwitch;
class Preferences;
class WorkQueues;

// Two side effects of a switch that are not about window frames: quitting the applications a
// mode lists, and showing the mode's desktop picture (putting the user's own one back when a
// mode has none). Also lists what the mode editor may offer for the quit list. Main thread.
//
// The picture is shown on the desktop picture's own queue (WorkQueues::Queue::picture), since
// a desktop's tool may take seconds to answer or not answer at all: the switch goes on at once,
// and switches made meanwhile change the picture in their order. What is remembered of the
// user's own pictures is kept there too, and written to the preferences on the main thread.
class Focus {
public:
    // `log` takes the lines the desktop picture tells (DesktopPicture::setLog), on the main
    // thread.
    Focus(Desktop& desktop, DesktopPicture& picture, Preferences& preferences, WorkQueues& queues,
          DesktopPicture::Log log = {});
    // Writes what is remembered of the pictures as it stands. The queues' workers must have
    // stopped (WorkQueues::stopWorker).
    ~Focus();
    Focus(const Focus&) = delete;
    Focus& operator=(const Focus&) = delete;

    // Politely asks every running instance of each listed application to quit, except the
    // applications the mode arranges. Replies and refusals are not looked at.
    void closeApps(const Mode& mode);

    // The running regular applications that may join the mode's quit list: never this
    // program, never the file manager, never one the mode already arranges or quits; sorted by
    // name, case-insensitively, equal names in the running order.
    QList<AppRef> closableApps(const Mode& mode);

    // Shows the picture on every screen when the file exists; otherwise puts back what the
    // screens showed before the first mode picture, if it was remembered (see PictureSwitch).
    // Returns at once; the change follows on the desktop picture's queue.
    void setWallpaper(const std::optional<QString>& path);
    // The picture changes asked for that have not ended yet.
    int pictureChangesPending() const { return m_pending; }

private:
    std::shared_ptr<PictureSwitch> pictures();
    // Hands each line to `m_log` on the main thread.
    DesktopPicture::Log mainThreadLog();

    Desktop& m_desktop;
    DesktopPicture& m_picture;
    Preferences& m_preferences;
    WorkQueues& m_queues;
    DesktopPicture::Log m_log;
    // Made at the first picture change, from what the preferences hold then; used on the
    // desktop picture's queue only.
    std::shared_ptr<PictureSwitch> m_pictures;
    int m_pending = 0;
    // Gone with this object: tasks posted back to the main thread then do nothing.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
