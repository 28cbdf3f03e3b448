#pragma once

#include "core/ShortcutModifier.h"
#include "modes/Mode.h"
#include "platform/PlatformTypes.h"
#include "ui/KeyHint.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class PaletteModel;
class PaletteRow;
class QVBoxLayout;

// The quick switcher's rows: one for each of the first seven matches, the selected one marked.
// Rebuilt from the model by refresh(); a click on a row chooses its mode at once, selected or
// not.
class PaletteList final : public QWidget {
public:
    // What the rows read from outside at each refresh.
    struct Context {
        std::function<ScreenList()> screens;        // for the miniatures
        std::function<double()> gap;                // the window gap the miniatures show
        std::function<ShortcutModifier()> modifier; // the hot-key modifiers in force
        KeyHint::RefusedKeys refusedKeys = {};      // hot keys whose hints are struck through
    };

    PaletteList(const PaletteModel& model, Context context, std::function<void(const Mode&)> choose,
                QWidget* parent = nullptr);

    // Draws the rows of the model's current results and selection.
    void refresh();

    const QList<PaletteRow*>& rows() const { return m_rows; }

    // The hot key of the mode with `id`: its stored position when that is 1 to 9 (the first
    // mode with the id counts), which is also the key's identifier; nothing otherwise.
    static std::optional<int> hotKey(const QList<Mode>& modes, const QUuid& id);
    // Its hint: the modifier glyphs and that position; empty without one.
    static QString hint(const QList<Mode>& modes, const QUuid& id, ShortcutModifier modifier);

private:
    const PaletteModel& m_model;
    Context m_context;
    std::function<void(const Mode&)> m_choose;
    QVBoxLayout* m_layout;
    QList<PaletteRow*> m_rows;
};
