#pragma once

#include <QFont>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QPainter;
class QWidget;

// How a hot-key hint says that its key does not work here: the desktop refused the key to us
// (another program holds it, as a rule the window manager). The keys are struck through and
// a tip says so, for the pointer and for assistive technology. Main thread.
namespace KeyHint {

// The identifiers of the hot keys that do not work, read when a view is drawn.
using RefusedKeys = std::function<QSet<int>()>;

// What a missing source reads as: nothing refused.
QSet<int> refused(const RefusedKeys& source);

// "This shortcut doesn't work on this desktop.", translated.
QString notWorkingText();
// `font` with the keys struck through.
QFont struck(QFont font);
// Marks a widget that shows a hint whose key does not work.
void markNotWorking(QWidget& hint);

// One sign of a hot-key text as it is drawn: the modifier signs (⌃ ⌥ ⇧ ⌘) are small or wide
// in many fonts, so each sign gets a font of its own and a place as wide as its ink.
struct Sign {
    QString text;
    QFont font;    // `font` of the line, larger for a modifier sign whose ink would be tiny
    qreal width;   // the sign's place: its advance or its ink, whichever is wider
    qreal inkLeft; // the ink's left edge from the pen position
    qreal inkWidth;
    qreal baseline;      // the line's baseline below the middle of the sign's place
    qreal capitalMiddle; // the middle of the line's capital letters below that middle
};
// The signs of `keys` (one per user-perceived character) in a line drawn in `font`.
QList<Sign> signs(const QString& keys, const QFont& font);
// Draws `sign` centred across `place`, on the line's baseline for a place of the line's height.
void drawCentred(QPainter& painter, const Sign& sign, const QRectF& place);

// A label that shows a hot-key text (`keys`, plain) with every sign in its own place, in `font`
// and the secondary text colour. text() stays the hot-key text.
QLabel* label(const QString& keys, const QFont& font, QWidget* parent = nullptr);

} // namespace KeyHint
