/*
 * Draws a combo box's choices as two columns, signs and then words, both in the closed box and in
 * the open list. Both paths measure the signs' column with signsRoom() and paint with
 * drawChoice(), so the words of every choice line up. In each path the style first draws its own
 * parts with the text emptied, and the choice is painted on top. The size hints add the signs'
 * column to what Qt measures from the words.
 */
#include "settings/ModifierPicker.h"

#include "ui/KeyHint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <cmath>

namespace {

// The widest signs of the choices in `font`, and the gap after them.
qreal signsRoom(const QComboBox& picker, const QFont& font)
{
    // Measured over all choices at every call, so the column follows the font in use. Signs 20, 32
    // and 26 wide give 32 + 8 = 40; an empty picker gives the gap alone.
    qreal widest = 0;
    for (int i = 0; i < picker.count(); ++i)
        widest = qMax(widest, KeyHint::keysWidth(picker.itemData(i).toString(), font));
    return widest + ModifierPicker::wordsGap;
}

// One choice across `area`: the signs in a column as wide as the widest, then the words.
void drawChoice(QPainter& painter, const QRectF& area, const QString& signs, const QString& words, qreal room,
                const QFont& font)
{
    KeyHint::drawKeys(painter, signs, font, QRectF(area.left(), area.top(), room, area.height()), Qt::AlignLeft);
    painter.setFont(font);
    painter.drawText(area.adjusted(room, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, words);
}

// Paints the rows of the open list. It keeps the picker because a row's words start after the
// widest signs of all rows, which its own index can't tell.
class ChoiceDelegate final : public QStyledItemDelegate {
public:
    explicit ChoiceDelegate(ModifierPicker* picker)
        : QStyledItemDelegate(picker)
        , m_picker(picker)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem plate = option;
        initStyleOption(&plate, index);
        const QString words = plate.text;
        // Left in place, the words would be drawn a second time by the style, starting where the
        // signs go.
        plate.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : m_picker->style();
        style->drawControl(QStyle::CE_ItemViewItem, &plate, painter, widget);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &plate, widget);
        painter->save();
        painter->setPen(plate.palette.color(QPalette::Normal, (option.state & QStyle::State_Selected)
                                                                  ? QPalette::HighlightedText
                                                                  : QPalette::Text));
        drawChoice(*painter, QRectF(text).adjusted(2, 0, 0, 0), index.data(Qt::UserRole).toString(), words,
                   signsRoom(*m_picker, option.font), option.font);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The base size covers the words only. The column is rounded up so that no fraction is cut
        // off, and the 2 is the left inset used in paint(): a base of 60 × 18 with a column of
        // 40.3 gives 103 × 26.
        return {size.width() + int(std::ceil(signsRoom(*m_picker, option.font))) + 2,
                size.height() + 2 * ModifierPicker::rowRoom};
    }

private:
    ModifierPicker* m_picker;
};

} // namespace

ModifierPicker::ModifierPicker(QWidget* parent)
    : QComboBox(parent)
{
    // Keys are named the same in every language: never translated.
    for (const ShortcutModifier modifier : ShortcutModifier::all())
        addItem(modifier.words(), modifier.glyphs());
    setItemDelegate(new ChoiceDelegate(this));
}

QSize ModifierPicker::sizeHint() const
{
    const QSize size = QComboBox::sizeHint();
    return {size.width() + int(std::ceil(signsRoom(*this, font()))), size.height()};
}

QSize ModifierPicker::minimumSizeHint() const
{
    // The words are drawn without being shortened, so a layout must not squeeze the box below its
    // full hint.
    return sizeHint();
}

QRectF ModifierPicker::choiceArea() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return QRectF(field).adjusted(2, 0, 0, 0);
}

QRectF ModifierPicker::signsPlace() const
{
    const QRectF area = choiceArea();
    // The width of these signs alone, which is less than the column's when another choice has
    // wider ones.
    return {area.left(), area.top(), KeyHint::keysWidth(currentData().toString(), font()), area.height()};
}

void ModifierPicker::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QString words = option.currentText;
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    painter.setPen(palette().color(QPalette::ButtonText));
    drawChoice(painter, choiceArea(), currentData().toString(), words, signsRoom(*this, font()), font());
}
