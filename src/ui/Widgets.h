#pragma once

#include <QFont>
#include <QString>

class QFontMetricsF;
class QFrame;
class QComboBox;
class QLabel;
class QAbstractScrollArea;
class QWidget;

// Small widgets the views build again and again. Without a parent the caller's layout takes
// the widget; with one it is the parent's child from the start.
namespace Widgets {

struct LabelStyle {
    bool secondary = false; // the secondary text colour of whatever palette the label ends up in
    bool wraps = false;     // breaks between words where the width runs out
};

// A label that shows `text` as it is: never read as rich text, since it may come from outside
// (mode names, application names, translations).
QLabel* plainLabel(const QString& text, const QFont& font, LabelStyle style = {}, QWidget* parent = nullptr);

// `text` cut with an ellipsis to fit `width` of `metrics`' font, at its end unless `mode` says
// otherwise; no blank is left beside the ellipsis ("product design…", not "product design …"),
// so that every cut text ends one way. Every one-line cut of the program goes through here.
QString elided(const QString& text, const QFontMetricsF& metrics, qreal width, Qt::TextElideMode mode = Qt::ElideRight);

// `text` broken between words into lines of at most `width` in `font`, at most `lines` of
// them: the last one shown is cut with an ellipsis when text is left over. The lines are
// joined by line feeds, for a label that does not wrap by itself.
QString elidedLines(const QString& text, const QFont& font, double width, int lines);

// A tooltip that shows `text` as it is: tooltips read text that looks like markup as rich
// text, so outside text (a path, a link, a name) is escaped and marked up as such.
QString plainToolTip(const QString& text);

// The text of a button or menu item shown as it is: "&" would mark a mnemonic otherwise.
QString literalButtonText(QString text);

// The program's own icon at `size` × `size`; without one installed, a tile in the accent colour.
QWidget* applicationIcon(int size, QWidget* parent = nullptr);

// A one-pixel horizontal line in the hairline colour of its palette (Brand::hairline), between
// groups of a view; it follows a change of palette.
QFrame* divider(QWidget* parent = nullptr);

// Makes a picker (a combo box, a time field) take the mouse wheel only once it has the focus
// (a click or Tab gives it): a wheel turned over it while the form scrolls goes on to the form
// instead of changing the value on the way.
void ignoreWheelUnlessFocused(QWidget* picker);

// Sets the picker's least width to what its shown choice (icon and text) needs beside the
// arrow, and no more, so that a row that squeezes it never cuts that text and leaves the rest
// to its title. Call again when the choice or the font changes.
void fitShownChoice(QComboBox* picker);

// The least width at which `picker` shows `text` (with its item's icon) whole beside its arrow.
int choiceWidth(const QComboBox* picker, const QString& text);

// Draws the area's vertical scroll bar as a slim handle of the text colour mixed into the
// window's, on a clear track, again whenever the area's palette changes: the style's own
// handle is nearly the window's colour in the light look, and nothing would say that more lies
// below. `endMargin` keeps the track that far short of the area's bottom.
void tintScrollBar(QAbstractScrollArea* area, int endMargin = 0);
// The width of such a scroll bar.
constexpr int tintedScrollBarWidth = 10;

} // namespace Widgets
