#pragma once

#include <QFont>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include "ui/Widgets.h"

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

// One sign of a hot-key text as it is drawn: the modifier signs and the arrows are shapes of
// their own (KeySignShapes), the same drawing whatever the line's font, each centred on the
// middle of the line's capital letters; other signs are the font's letters on its baseline.
// Each sign gets a place as wide as its ink with a gap on each side; a sign that is a word
// (Super) gets the room of half a blank before it as well, and after it where another sign of
// the key follows.
struct Sign {
    QString text;
    QFont font;    // the line's
    qreal width;   // the sign's place: its ink with a gap on each side; a word's advance and its blanks
    qreal inkLeft; // the ink's left edge from the pen position
    qreal inkWidth;
    qreal baseline;      // the line's baseline below the middle of the sign's place
    qreal capitalMiddle; // the middle of the line's capital letters below that middle
    QPainterPath shape;  // a drawn sign's outline, from its ink's top left; empty for a letter
    qreal offset = 0;    // how far right of the place's middle the ink's middle lies
};
// The signs of `keys` (ShortcutModifier::signs) in a line drawn in `font`.
QList<Sign> signs(const QString& keys, const QFont& font);
// Draws `sign` centred across `place`, on the line's baseline for a place of the line's height.
void drawCentred(QPainter& painter, const Sign& sign, const QRectF& place);

// How wide `keys` is drawn by drawKeys() in `font`.
qreal keysWidth(const QString& keys, const QFont& font);
// Draws `keys` sign by sign, each in its place, across `area`'s height: from its left edge, or
// against its right edge or centred as `alignment` says. The pen is the caller's.
void drawKeys(QPainter& painter, const QString& keys, const QFont& font, const QRectF& area, Qt::Alignment alignment);

// A part of a displayed text: plain words, or a hot-key text drawn by drawKeys().
struct Piece {
    QString text;
    bool keys = false;
};
// `text` cut into plain parts and hot-key texts: a run of modifier signs and the key after it
// ("⌃⌥S", "⌃⌥Super1"; "⌃⌥" alone when a blank follows).
QList<Piece> pieces(const QString& text);

// A label that shows a hot-key text (`keys`, plain) with every sign in its own place, in `font`
// and the secondary text colour. text() stays the hot-key text.
QLabel* label(const QString& keys, const QFont& font, QWidget* parent = nullptr);

// Widgets::plainLabel() for a sentence whose hot keys are drawn as label() draws them: it
// breaks only between words, and never inside a hot key. text() stays the sentence.
QLabel* textLabel(const QString& text, const QFont& font, Widgets::LabelStyle style = {}, QWidget* parent = nullptr);
// Where a label() or textLabel() draws its hot keys, in order, in the label's coordinates; none
// for another label.
QList<QRectF> keysPlaces(const QLabel& label);

} // namespace KeyHint
