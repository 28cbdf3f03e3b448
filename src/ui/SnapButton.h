#pragma once

#include "core/ShortcutModifier.h"
#include "modes/SnapAction.h"

#include <QAbstractButton>

#include <functional>

class SnapGlyph;

// One of the popover's seven snap buttons: the glyph of where its action puts a window, on a
// small card face with a thin ink border. The button widens to whatever width it is offered
// (the row shares its width equally), and the whole face, empty parts included, takes clicks.
// The tooltip names the action and its hot key with the modifier set given, and says so when
// the desktop refused that key.
class SnapButton final : public QAbstractButton {
public:
    static constexpr int height = 26;
    static constexpr qreal radius = 6;
    static constexpr qreal border = 1.5;

    SnapButton(SnapAction action, std::function<void()> perform, ShortcutModifier modifier, bool keyWorks = true,
               QWidget* parent = nullptr);

    SnapAction action() const { return m_action; }
    bool keyWorks() const { return m_keyWorks; }
    // "<title>  <keys>": the title, two blanks, then the modifier glyphs and the key; on a
    // second line KeyHint's note when the key does not work.
    static QString toolTipText(SnapAction action, ShortcutModifier modifier, bool keyWorks = true);

    QSize sizeHint() const override { return {36, height}; }
    QSize minimumSizeHint() const override { return {16, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    SnapAction m_action;
    bool m_keyWorks;
    SnapGlyph* m_glyph;
};
