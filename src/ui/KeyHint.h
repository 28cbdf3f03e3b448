#pragma once

#include <QFont>
#include <QSet>
#include <QString>

#include <functional>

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

} // namespace KeyHint
