#pragma once

#include "core/ShortcutModifier.h"

#include <QComboBox>

// The picker of the hot keys' modifier set: each choice shows its signs, drawn as every hot key
// is (KeyHint), then its keys in words ("⌃⌥  Ctrl+Alt"). The choices are ShortcutModifier::all()
// in order; an item's text is its words, its data its signs. Main thread.
class ModifierPicker final : public QComboBox {
public:
    explicit ModifierPicker(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the chosen set's signs are drawn.
    QRectF signsPlace() const;

    // Room between the signs and the words.
    static constexpr int wordsGap = 8;
    // Room above and below a choice in the open list, where the highlight shows round it.
    static constexpr int rowRoom = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the chosen set is drawn: its signs, then its words.
    QRectF choiceArea() const;
};
