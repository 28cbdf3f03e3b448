#include "modes/Layout.h"

#include "core/DiagnosticLog.h"
#include "core/PreferenceKeys.h"
#include "modes/Displays.h"
#include "modes/LayoutTemplate.h"
#include "modes/WindowEngine.h"
#include "platform/Desktop.h"
#include "platform/Preferences.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// A double in its shortest round-trip form, always with a fraction or an exponent:
// 3 -> "3.0", 10.5 -> "10.5", 0.00001 -> "1e-05".
QString decimal(double value)
{
    const double magnitude = std::abs(value);
    if (value != 0 && std::isfinite(value) && (magnitude < 1e-4 || magnitude >= 1e16))
        return QString::number(value, 'e', QLocale::FloatingPointShortest);
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString rectText(const QRectF& rect)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(decimal(rect.x()), decimal(rect.y()), decimal(rect.width()), decimal(rect.height()));
}

// Left and top edges inside, right and bottom edges outside.
bool holds(const QRectF& rect, const QPointF& point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top()
        && point.y() < rect.bottom();
}

// Edges may touch.
bool inside(const QRectF& outer, const QRectF& inner)
{
    return inner.left() >= outer.left() && inner.top() >= outer.top() && inner.right() <= outer.right()
        && inner.bottom() <= outer.bottom();
}

// The distance between two extents that do not overlap, measured from the first's end
// when the second starts after it, else from the second's end.
double distance(double firstStart, double firstEnd, double secondStart, double secondEnd)
{
    return secondStart >= firstEnd ? secondStart - firstEnd : firstStart - secondEnd;
}

} // namespace

QRectF Layout::frame(const QRectF& unit, const QRectF& area, double gap)
{
    // Every slot keeps the gap on its left and top side only; the next slot's left or top
    // edge carries the gap between neighbours, and the area's far edges lose one gap.
    // std::round rounds halves away from zero, and the additions keep this order so that
    // shared edges of neighbouring slots round alike.
    const double width = area.width() - gap;
    const double height = area.height() - gap;
    const double left = std::round((area.left() + gap) + unit.left() * width);
    const double top = std::round((area.top() + gap) + unit.top() * height);
    const double right = std::round((unit.right() * width + (area.left() + gap)) - gap);
    const double bottom = std::round((unit.bottom() * height + (area.top() + gap)) - gap);
    return QRectF(left, top, std::max(right - left, 1.0), std::max(bottom - top, 1.0));
}

QRectF Layout::axVisibleFrame(const ScreenInfo& screen)
{
    // Screens and windows share the top-left origin on X11, so this conversion is the identity.
    return screen.visibleFrame;
}

double Layout::gap(const Preferences& preferences)
{
    return PreferenceKeys::layoutGap.read(preferences);
}

QRectF Layout::onScreen(const QRectF& frame, const ScreenList& screens)
{
    const QPointF middle = frame.center();
    for (const ScreenInfo& screen : screens.screens) {
        if (holds(screen.frame, middle))
            return frame;
    }
    const std::optional<ScreenInfo> main = screens.main();
    if (!main)
        return frame;
    const QRectF visible = axVisibleFrame(*main);
    const double width = std::min(frame.width(), visible.width());
    const double height = std::min(frame.height(), visible.height());
    return QRectF(visible.left() + (visible.width() - width) * 0.5, visible.top() + (visible.height() - height) * 0.5,
                  width, height);
}

Mode Layout::resolved(const Mode& mode, const ScreenInfo& screen, const QString& signature, double gap)
{
    Mode result = mode;
    if (mode.layoutTemplate) {
        const QRectF area = axVisibleFrame(screen);
        const QList<QRectF> slots = LayoutTemplates::unitRects(*mode.layoutTemplate, int(result.windows.size()));
        for (qsizetype i = 0; i < result.windows.size() && i < slots.size(); ++i) {
            const QRectF placed = frame(slots.at(i), area, gap);
            WindowSnapshot& window = result.windows[i];
            window.x = placed.x();
            window.y = placed.y();
            window.width = placed.width();
            window.height = placed.height();
        }
        return result;
    }
    if (mode.layouts) {
        const auto entry = mode.layouts->constFind(signature);
        if (entry != mode.layouts->constEnd())
            result.windows = entry.value();
    }
    return result;
}

QList<WindowSnapshot> Layout::previewWindows(const Mode& mode, const ScreenList& screens, double gap)
{
    const std::optional<ScreenInfo> main = screens.main();
    if (!main)
        return mode.windows;
    return resolved(mode, *main, Displays::signature(screens), gap).windows;
}

QStringList Layout::selfCheck(const QRectF& area, double gap)
{
    QStringList problems;
    // The area without its outer gap, with half a point of room for rounding.
    const QRectF allowed = area.adjusted(gap, gap, -gap, -gap).adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const LayoutTemplate layout : LayoutTemplates::all()) {
        const QString name = LayoutTemplates::name(layout);
        for (int n = 1; n <= 9; ++n) {
            const QString prefix = QStringLiteral("%1 n=%2").arg(name).arg(n);
            const QList<QRectF> slots = LayoutTemplates::unitRects(layout, n);
            if (slots.size() != n) {
                problems.append(QStringLiteral("%1: %2 slots").arg(prefix).arg(slots.size()));
                continue;
            }
            QList<QRectF> frames;
            for (const QRectF& slot : slots)
                frames.append(frame(slot, area, gap));
            for (qsizetype i = 0; i < frames.size(); ++i) {
                if (!inside(allowed, frames.at(i)))
                    problems.append(QStringLiteral("%1 #%2 outside screen: %3").arg(prefix).arg(i).arg(rectText(frames.at(i))));
            }
            if (layout == LayoutTemplate::allFull)
                continue;

            const auto gapProblem = [&](qsizetype a, qsizetype b, double d) {
                if (d >= 0 && d < gap - 1)
                    problems.append(QStringLiteral("%1 #%2/#%3 gap %4").arg(prefix).arg(a).arg(b).arg(decimal(d)));
            };
            for (qsizetype a = 0; a < frames.size(); ++a) {
                for (qsizetype b = a + 1; b < frames.size(); ++b) {
                    const QRectF& first = frames.at(a);
                    const QRectF& second = frames.at(b);
                    const double overlapWidth = std::min(first.right(), second.right()) - std::max(first.left(), second.left());
                    const double overlapHeight = std::min(first.bottom(), second.bottom()) - std::max(first.top(), second.top());
                    if (overlapWidth > 0 && overlapHeight > 0)
                        problems.append(QStringLiteral("%1 #%2 overlaps #%3").arg(prefix).arg(a).arg(b));
                    if (overlapHeight > 0)
                        gapProblem(a, b, distance(first.left(), first.right(), second.left(), second.right()));
                    if (overlapWidth > 0)
                        gapProblem(a, b, distance(first.top(), first.bottom(), second.top(), second.bottom()));
                }
            }

            if (layout == LayoutTemplate::centerFocus && n == 1)
                continue; // a single centred window leaves the sides free on purpose
            double coverage = 0;
            for (const QRectF& slot : slots)
                coverage += slot.width() * slot.height();
            if (std::abs(coverage - 1) > 0.001)
                problems.append(QStringLiteral("%1: slots cover %2% of the screen")
                                    .arg(prefix)
                                    .arg(static_cast<qint64>(coverage * 100)));
        }
    }
    return problems;
}

bool Layout::snapEnabled(const Preferences& preferences)
{
    return PreferenceKeys::snapEnabled.read(preferences);
}

std::optional<Layout::SnapMove> Layout::snapFocusedWindow(SnapAction action, const std::optional<AppHandle>& app,
                                                          Desktop& desktop, const ScreenList& screens, double gap,
                                                          DiagnosticLog& log, const SnapTarget& beforeMove)
{
    // The window manager knows no focused application apart from the active window's, so
    // the fallback reads the keyboard focus; it has no error code to log, only an answer or
    // none.
    std::optional<AppHandle> target = app;
    if (!target)
        target = desktop.frontmostApp();
    if (!target)
        target = desktop.focusedApp();
    if (!target)
        return std::nullopt;

    std::optional<WindowId> window = desktop.focusedWindow(*target);
    if (!window)
        window = desktop.mainWindow(*target);
    if (!window) {
        const QList<WindowId> listed = desktop.windows(*target).value_or(QList<WindowId>{});
        if (!listed.isEmpty())
            window = listed.first();
    }
    if (!window) {
        log.append(QStringLiteral("snap: no window found"));
        return std::nullopt;
    }

    // A frame that cannot be read snaps on the first screen, the one holding the origin.
    const QPointF middle = desktop.frame(*window).value_or(QRectF()).center();
    std::optional<ScreenInfo> screen;
    for (const ScreenInfo& candidate : screens.screens) {
        if (holds(candidate.frame, middle)) {
            screen = candidate;
            break;
        }
    }
    if (!screen)
        screen = screens.main();
    if (!screen)
        return std::nullopt;

    if (beforeMove)
        beforeMove(*target, *window);
    const SnapMove move{*target, *window, frame(action.unitRect(), axVisibleFrame(*screen), gap),
                        desktop.sizeStep(*window)};
    // Maximised and full-screen states are dropped by the desktop before it moves the window.
    desktop.setFrame(move.window, move.target);
    return move;
}

bool Layout::snapTook(const SnapMove& move, const std::optional<QRectF>& now)
{
    return now && WindowEngine::standsAt(*now, move.target, move.sizeStep);
}
