#pragma once

#include "core/PreferenceKeys.h"
#include "modes/Mode.h"
#include "modes/SnapAction.h"
#include "platform/PlatformTypes.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Desktop;
class DiagnosticLog;
class Preferences;

// The geometry of window arrangements: template slots turned into window frames, the usable
// area of a screen, the clamp of frames that lie on no screen and the frames a mode gets on
// the current display set. Pure functions of their arguments, but for the snap of the focused
// window, which asks the desktop.
class Layout {
public:
    Layout() = delete;

    // The gap used when "layoutGap" is absent or not a number.
    static constexpr double defaultGap = PreferenceKeys::defaultLayoutGap;

    // The frame of unit rectangle `unit` inside `area`, `gap` points from its neighbours
    // and from the area's edges; whole points, at least 1 x 1.
    static QRectF frame(const QRectF& unit, const QRectF& area, double gap);

    // The screen's usable area (without panels and docks) in window coordinates.
    static QRectF axVisibleFrame(const ScreenInfo& screen);

    // The "layoutGap" preference: a stored number as it is, anything else 8.
    static double gap(const Preferences& preferences);

    // `frame` unchanged when its midpoint lies on any screen; otherwise centred on the main
    // screen's usable area and shrunk to fit it. Unchanged when there is no screen at all.
    static QRectF onScreen(const QRectF& frame, const ScreenList& screens);

    // A copy of `mode` whose windows carry the frames to place on `screen`: a template's
    // slots in the screen's usable area, else the layout saved for the display set
    // `signature`, else the saved windows. No other field changes.
    static Mode resolved(const Mode& mode, const ScreenInfo& screen, const QString& signature, double gap);

    // The windows a thumbnail of `mode` shows: resolved for the main screen of `screens`.
    // Without any screen the saved windows are shown as they are.
    static QList<WindowSnapshot> previewWindows(const Mode& mode, const ScreenList& screens, double gap);

    // The "snapEnabled" preference: a stored boolean as it is, anything else true.
    static bool snapEnabled(const Preferences& preferences);

    // A snap asked of the window manager: the window, its application, the frame asked for and
    // the steps the window's size goes in (nothing when it takes any size).
    struct SnapMove {
        AppHandle app;
        WindowId window = 0;
        QRectF target;
        std::optional<QSizeF> sizeStep;
    };

    // Snaps the focused window of `app` (else of the frontmost application, else of the one
    // with the keyboard focus) to `action` on the screen its midpoint lies on (else the main
    // screen). The window is the application's focused one, else its main one, else the first
    // it lists, of any kind. The move asked for when a window was found; nothing, with a line
    // in `log`, when none was. `beforeMove`, when given, learns the window and its application
    // just before it moves. Whether the window manager carried it out is for snapTook() to
    // say: it may take a moment, or refuse (a tiled window stays where it is). Main thread.
    using SnapTarget = std::function<void(const AppHandle& app, WindowId window)>;
    static std::optional<SnapMove> snapFocusedWindow(SnapAction action, const std::optional<AppHandle>& app,
                                                     Desktop& desktop, const ScreenList& screens, double gap,
                                                     DiagnosticLog& log, const SnapTarget& beforeMove = {});

    // Whether a snapped window read at `now` shows the move done: it stands at the target as a
    // switch's window must stand at its frame. A window the window manager keeps elsewhere (a
    // tiled one, or one that cannot take the target's size) did not snap.
    static bool snapTook(const SnapMove& move, const std::optional<QRectF>& now);

    // Checks every template for 1 to 9 windows in `area` with `gap`: slot count, frames
    // inside the area, no overlaps, neighbours at least about `gap` apart, full coverage.
    // One line per problem; empty when all is well.
    static QStringList selfCheck(const QRectF& area, double gap);
};
