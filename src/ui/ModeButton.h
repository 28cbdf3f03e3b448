#pragma once

#include "core/ShortcutModifier.h"
#include "modes/Mode.h"
#include "modes/WindowSnapshot.h"
#include "ui/HoverRow.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <QUuid>

#include <functional>
#include <optional>

class LayoutThumbnail;
class QFontMetricsF;
class QLabel;

// The popover's row of one saved mode: a miniature of its layout, its name over a one-line
// summary and, for the first nine modes, the hot key that switches to it. The mode last
// switched to sits on a lavender plate with an ink border, its name bold and its miniature
// highlighted; the active and inactive rows take the same space. Clicking anywhere on the row
// calls the action once. Names and summaries are plain text on one line: a long name is cut
// with an ellipsis, a long summary gives way part by part (fittedSubtitle()).
class ModeButton final : public HoverRow {
public:
    static constexpr int thumbnailWidth = 48;
    static constexpr int thumbnailHeight = 30;
    static constexpr qreal radius = 7;
    static constexpr qreal border = 2;

    // What the row reads from outside, each time the popover is drawn.
    struct Readings {
        QList<WindowSnapshot> preview; // the miniature's windows
        QRectF area;                   // the screen area the miniature shows
        ShortcutModifier modifier;     // the hot-key modifiers in force
        double todaySeconds = 0;       // the time credited to the mode today
        bool hintWorks = true;         // false: the desktop refused the row's hot key
    };

    // `index` is the mode's position in the mode list, counted from 0.
    ModeButton(const Mode& mode, int index, bool active, std::function<void()> action, Readings readings,
               QWidget* parent = nullptr);

    const QUuid& modeID() const { return m_shown.id; }
    bool isActive() const { return m_shown.active; }
    // The name line as shown: titleText() of the mode.
    const QString& title() const { return m_title; }
    QString subtitleText() const { return joined(m_shown.parts); }
    // Empty from position 9 on.
    const QString& hintText() const { return m_shown.hint; }
    // False when the hint's key does not work here: it is then struck through.
    bool hintWorks() const { return m_shown.hintWorks; }

    // The one-line summary: the number of applications, the template's title for template
    // modes and, from the first full minute on, today's time; joined by " · ".
    static QString subtitle(const Mode& mode, double todaySeconds);
    // The parts of subtitle(); an absent part is empty.
    struct SubtitleParts {
        QString apps;
        QString layout;
        QString today;
    };
    static SubtitleParts subtitleParts(const Mode& mode, double todaySeconds);
    // The summary as it fits `width` pixels of `metrics`' font. Where the whole line is too
    // long its parts give way in this order, today's time staying whole: the template's title
    // is shortened with an ellipsis while it keeps its first few letters, then left out; then
    // the number of applications is left out. Only a time that alone is wider than the line is
    // cut, at its end.
    static QString fittedSubtitle(const SubtitleParts& parts, const QFontMetricsF& metrics, qreal width);
    // The modifier glyphs and the position + 1 for positions 0 to 8; empty otherwise.
    static QString hint(int index, ShortcutModifier modifier);
    // The symbol, a blank and the name; the name alone for a mode without symbol.
    static QString titleText(const Mode& mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Everything the row shows, worked out once before the row is built.
    struct Shown {
        QUuid id;
        QString name;
        std::optional<QString> symbol;
        SubtitleParts parts;
        QString hint;
        bool hintWorks = true;
        bool active = false;
        QList<WindowSnapshot> preview;
        QRectF area;
    };

    ModeButton(const Shown& shown, std::function<void()> action, QWidget* parent);
    // The parts present, joined by " · ".
    static QString joined(const SubtitleParts& parts);
    static Shown describe(const Mode& mode, int index, bool active, const Readings& readings);
    static QWidget* content(const Shown& shown);

    Shown m_shown;
    QString m_title;
};
