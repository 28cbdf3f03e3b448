#pragma once

#include "core/ShortcutModifier.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What a problem report carries besides the user's own words: five lines about the computer
// and the settings, and the tail of the diagnostic log.
namespace ReportDetails {

// The facts the five lines are made of, read when a report is prepared.
struct Facts {
    QString model;         // the computer's model; empty when unknown
    QList<QSizeF> screens; // each screen's size, in the platform's screen order
    bool trusted = false;  // windows can be read and moved now
    ShortcutModifier modifier;
    bool snapEnabled = true;
    qsizetype modeCount = 0;
    QStringList languages; // the user's preferred languages, best first
};

// The longest log tail sent, in user-perceived characters.
inline constexpr qsizetype logTailLength = 10'000;

// Five lines joined by line feeds, no line feed after the last; never translated:
//   Computer: <model> · <width>×<height>, ...   (whole points, fractions cut off; an unknown
//                                                model or no screen is left out with its dot)
//   Window control: on | OFF
//   Shortcut keys: <glyphs> · snap on | off
//   Modes: <count>
//   Language: <first preferred language, or "?">
QString text(const Facts& facts);

// The last logTailLength user-perceived characters of the text file at `path` (the whole file
// when it is shorter); empty when the file is missing, is no regular file, cannot be read or
// is not valid UTF-8. Never blocks on a pipe or a device.
QString logTail(const QString& path);

// The computer's model as the firmware names it (/sys/class/dmi/id/product_name), trimmed;
// empty when it cannot be read.
QString machineModel(const QString& path = QStringLiteral("/sys/class/dmi/id/product_name"));

} // namespace ReportDetails
