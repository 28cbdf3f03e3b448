#pragma once

#include "platform/PlatformTypes.h"

#include <QMutex>
#include <QObject>
#include <QRect>
#include <QStringList>

#include <memory>

class QScreen;

// The screens as Qt sees them, readable from any thread. The object lives on the thread of
// the QGuiApplication and copies Qt's screen list whenever Qt reports a change; other threads
// only ever read the copy.
//
// X11 and Qt both put the origin at the top-left corner of the first screen with y growing
// downwards, so Qt's geometry is already in the window coordinate convention.
class QtScreenList : public QObject {
    Q_OBJECT
public:
    // The copy, shared with readers that may outlive this object.
    struct Snapshot {
        mutable QMutex mutex;
        ScreenList screens;
        // Each screen's geometry and output name in Qt's own order (QGuiApplication::screens()).
        QList<QRect> qtGeometries;
        QStringList qtNames;
        bool ready = false;
    };

    // Call on the application's thread; the application becomes the parent.
    QtScreenList();

    std::shared_ptr<Snapshot> snapshot() const { return m_snapshot; }

private:
    void refresh();
    void follow(QScreen* screen);

    std::shared_ptr<Snapshot> m_snapshot = std::make_shared<Snapshot>();
};
