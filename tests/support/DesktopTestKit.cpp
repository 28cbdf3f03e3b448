/*
 * Helpers that let tests wait on the event loop, compare rectangles and learn the state of a
 * display. What is known of a private display comes from running xrandr and xprop on it and
 * picking numbers out of the text they print. PrivateDisplayDesktop then answers with the list of
 * screens it was built with, so a later change of the display does not reach it.
 */
#include "support/DesktopTestKit.h"

#include "platform/CurrentDesktopEntries.h"
#include "support/PrivateDesktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

#include <cmath>

bool pumpUntil(const std::function<bool()>& done, int deadlineMs)
{
    QDeadlineTimer deadline(deadlineMs);
    // The condition is asked before the first turn of the loop, so one that already holds returns
    // at once.
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns early when nothing is pending; the pause keeps the wait from
        // spinning on the processor.
        QThread::msleep(10);
    }
    // Asked again after the loop, so `done` must still answer true when called once more after it
    // first held.
    return done();
}

bool within(const QRect& actual, const QRectF& target, double tolerance)
{
    return std::abs(actual.x() - target.x()) <= tolerance && std::abs(actual.y() - target.y()) <= tolerance
        && std::abs(actual.width() - target.width()) <= tolerance
        && std::abs(actual.height() - target.height()) <= tolerance;
}

std::string describe(const QRectF& rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()).toStdString();
}

PrivateDisplayDesktop::PrivateDisplayDesktop(const QByteArray& displayName, const ScreenList& screens)
    : X11Desktop(displayName, std::make_shared<const CurrentDesktopEntries>(QStringList()))
    , m_screens(screens)
{
}

ScreenList screensFromOutside(const PrivateDesktop& display)
{
    ScreenList list;
    const QString monitors = display.run(QStringLiteral("xrandr"), {QStringLiteral("--listmonitors")});
    // A monitor reads like "1920/344x1080/194+0+0": the pixel size lands in groups 1 and 2, the
    // position in groups 3 and 4, and the millimetres are dropped.
    const QRegularExpressionMatch monitor =
        QRegularExpression(QStringLiteral(R"((\d+)/\d+x(\d+)/\d+\+(\d+)\+(\d+))")).match(monitors);
    const QString workArea = display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const QRegularExpressionMatch area =
        QRegularExpression(QStringLiteral(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))")).match(workArea);
    if (!monitor.hasMatch() || !area.hasMatch())
        return list;
    ScreenInfo screen;
    screen.frame = QRectF(monitor.captured(3).toDouble(), monitor.captured(4).toDouble(), monitor.captured(1).toDouble(),
                          monitor.captured(2).toDouble());
    screen.visibleFrame = QRectF(area.captured(1).toDouble(), area.captured(2).toDouble(), area.captured(3).toDouble(),
                                 area.captured(4).toDouble());
    list.screens.append(screen);
    list.mainIndex = 0;
    return list;
}

std::optional<quint64> activeWindow(const PrivateDesktop& display)
{
    const QString out = display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("0x([0-9a-fA-F]+)")).match(out);
    if (!match.hasMatch())
        return std::nullopt;
    // The digits after "0x" are read as hexadecimal: 0x1e00007 becomes 31457287.
    return match.captured(1).toULongLong(nullptr, 16);
}

ScreenList qtScreens()
{
    ScreenList list;
    for (QScreen* screen : QGuiApplication::screens())
        list.screens.append(ScreenInfo{QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
    list.mainIndex = list.screens.isEmpty() ? -1 : 0;
    return list;
}
