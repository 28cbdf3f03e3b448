#pragma once

#include "modes/Mode.h"
#include "platform/PlatformTypes.h"

#include <QString>
#include <QWidget>

#include <functional>

class Capsule;
class LayoutThumbnail;
class NBButton;
class NBCardFrame;
class QLabel;

// The top of the mode editor: a large miniature of the mode's layout on a card, and beside it
// the mode's emoji and name (at most two lines), how many windows from how many apps, the
// layout in a chip, and Apply, which switches to the mode. Updated in place by refresh().
class ModeHeaderCard final : public QWidget {
public:
    // What the miniature reads at each refresh.
    struct Readings {
        std::function<ScreenList()> screens;
        std::function<double()> gap; // the window gap a switch would leave
    };

    static constexpr int thumbnailWidth = 170;
    static constexpr int thumbnailHeight = 106;

    // `apply` runs when Apply is pressed.
    ModeHeaderCard(Readings readings, std::function<void()> apply, QWidget* parent = nullptr);

    void refresh(const Mode& mode);

    // The title shown verbatim: the emoji, a blank and the name; the name alone without emoji.
    // The count line under the title, "3 windows from 2 apps" in the plural forms of the
    // language: each count held together by no-break spaces, a plain one between the two.
    static QString countText(const Mode& mode);
    static QString titleText(const Mode& mode);

    // Parts, for tests. The title's whole text, before it is cut to two lines.
    const QString& title() const { return m_titleText; }
    QLabel* countLine() const { return m_count; }
    Capsule* layoutChip() const { return m_chip; }
    NBButton* applyButton() const { return m_apply; }
    LayoutThumbnail* thumbnail() const { return m_thumbnail; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideTitle();

    Readings m_readings;
    QString m_titleText;
    NBCardFrame* m_card;
    LayoutThumbnail* m_thumbnail;
    QLabel* m_title;
    QLabel* m_count;
    Capsule* m_chip;
    NBButton* m_apply;
};
