#pragma once

#include "modes/RememberedPictures.h"
#include "platform/DesktopPicture.h"
#include "platform/PlatformTypes.h"

#include <functional>

// The desktop picture's part of a switch, as it runs on the desktop picture's queue: shows a
// mode's picture on every screen, having remembered what the screens showed before the first
// mode picture, and puts that back at a switch to a mode without a picture. It keeps what is
// remembered and hands every change of it to `publish` (for the preferences); what is
// remembered goes only once it was read back as put back, so a desktop whose tool did not take
// it back gets it at the next switch to a mode without a picture.
//
// What is read is remembered per place (DesktopPicture::place()): a picture read from the
// desktop's own setting is put back only there, not on the X root window that shows pictures
// while the desktop's tool does not answer. Never remembered: a picture the program set itself.
// One thread at a time.
class PictureSwitch {
public:
    using Publish = std::function<void(const RememberedPictures&)>;

    // `log`: where a picture that did not go back is told.
    PictureSwitch(DesktopPicture& picture, RememberedPictures remembered, Publish publish, DesktopPicture::Log log);

    // Shows the picture (an existing file) on each of `screens`. Before that, remembers what
    // the screens show unless pictures of this place are remembered already; nothing when the
    // main screen's is unknown or the program's own.
    void show(const QString& path, const ScreenList& screens);
    // Puts back the remembered pictures of this place on `screens`, each monitor's own where it
    // was remembered, else the main screen's, and the dark style's; no picture at all (a plain
    // colour) too. A picture file that is gone is left out.
    void putBack(const ScreenList& screens);

    const RememberedPictures& remembered() const { return m_remembered; }

private:
    void remember(const QString& place, const ScreenList& screens);
    // What the screen shows as the user's own; nothing when unknown or the program's.
    std::optional<OwnPicture> ownOf(int screen);
    bool isProgramsPicture(const QString& path) const;
    // Each true only when the picture or setting was read back as shown.
    bool restore(const OwnPictures& own, const ScreenList& screens);
    bool put(int screen, const OwnPicture& own);
    bool showOn(int screen, const QString& path);

    DesktopPicture& m_picture;
    RememberedPictures m_remembered;
    Publish m_publish;
    DesktopPicture::Log m_log;
};
