/*
 * Turns Qt's screen signals into a fresh shared snapshot, rebuilt whole each time and first filled
 * before the constructor returns.
 */
#include "platform/x11/QtScreenList.h"

#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>

QtScreenList::QtScreenList()
    : QObject(qGuiApp)
{
    auto* app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        // A new screen's own signals must be hooked up too, or later changes of its geometry would
        // go unnoticed.
        follow(screen);
        refresh();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &QtScreenList::refresh);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &QtScreenList::refresh);
    for (QScreen* screen : QGuiApplication::screens())
        follow(screen);
    refresh();
}

void QtScreenList::follow(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &QtScreenList::refresh);
    connect(screen, &QScreen::availableGeometryChanged, this, &QtScreenList::refresh);
}

void QtScreenList::refresh()
{
    ScreenList list;
    QList<QRect> qtGeometries;
    QStringList qtNames;
    QScreen* primary = QGuiApplication::primaryScreen();
    QList<QScreen*> screens = QGuiApplication::screens();
    // Taken before the primary is moved to the front, so these two lists keep Qt's order and their
    // indexes need not match list.screens.
    for (const QScreen* screen : screens) {
        qtGeometries.append(screen->geometry());
        qtNames.append(screen->name());
    }
    // The primary screen holds the main panel: it comes first and is the main screen.
    if (primary && screens.removeOne(primary))
        screens.prepend(primary);
    for (QScreen* screen : screens)
        list.screens.append(ScreenInfo{QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
    list.mainIndex = list.screens.isEmpty() ? -1 : 0;

    // Locked only once Qt has been asked everything; the fields change together, so a reader
    // holding the mutex never sees a mix of two states.
    QMutexLocker lock(&m_snapshot->mutex);
    m_snapshot->screens = list;
    m_snapshot->qtGeometries = qtGeometries;
    m_snapshot->qtNames = qtNames;
    m_snapshot->ready = true;
}
