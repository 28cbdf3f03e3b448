#pragma once

#include "modes/AppRef.h"
#include "modes/LayoutTemplate.h"
#include "modes/Mode.h"

#include <QList>
#include <QString>
#include <QStringList>

class InstalledAppCache;

// A built-in ready-made mode: an emoji, a name, a one-line description, a layout template
// and, for each window slot, the candidate applications in order of preference. Turned into
// a mode, each slot gets the first candidate installed here, so the same recipe gives
// different applications on different machines.
//
// Candidates are named by macOS-style identities; the installed-application lookup resolves
// them through the alias table, and what a recipe picks is the application found on this
// desktop (its desktop ID and display name). Main thread only.
struct ModeRecipe {
    QString id;     // stable lower-case key, unique in the table
    QString symbol; // one emoji; copied into the mode
    QString name;   // localized when the table is built; becomes the mode's name
    QString detail; // one-line description, localized when the table is built
    LayoutTemplate layout = LayoutTemplate::split60;
    QList<QStringList> slots; // per window slot, the candidates in order of preference
    int required = 1;         // how many leading slots must be fillable

    bool operator==(const ModeRecipe&) const = default;

    // The nine recipes, built afresh at every call so that names and details follow the
    // current language and modifier glyphs.
    static QList<ModeRecipe> all();

    // The applications the recipe would use here, at most one per slot, in slot order: per
    // slot the first installed candidate not already picked by an earlier slot.
    QList<AppRef> apps(InstalledAppCache& installed) const;

    // Whether each of the first `required` slots has a candidate among `apps`.
    bool isAvailable(InstalledAppCache& installed) const;

    // A new mode (not stored) with one window per picked application, the recipe's template,
    // name and symbol; hiding other applications and launching missing ones.
    Mode makeMode(InstalledAppCache& installed) const;
};
