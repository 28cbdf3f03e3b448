#include "ui/Appearance.h"

#include "platform/DesktopAppearance.h"
#include "ui/Brand.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionSpinBox>
#include <QStyleOptionToolButton>
#include <QWidget>

namespace {

// The room between a push button's icon and its label. Fusion leaves 2 points (a symbol's own
// edge takes one more), so the icon reads as the label's first letter.
constexpr int iconLabelGap = 6;
// What the button's size hint already counts between the icon and the label.
constexpr int iconLabelGapCounted = 4;

// Fusion's room before a tool button's icon, inside its frame.
constexpr int toolIconInset = 2;
// What a tool button's size hint already counts between the icon and the label.
constexpr int toolIconLabelGapCounted = 2;
// A pull-down tool button's arrow: its size, and its room after the label.
constexpr int menuArrowSize = 6;
constexpr int menuArrowGap = 5;

// Whether Fusion draws `element` as a selection, on the palette's Highlight.
bool drawsSelection(QStyle::PrimitiveElement element)
{
    return element == QStyle::PE_PanelItemViewItem || element == QStyle::PE_PanelItemViewRow;
}

bool drawsSelection(QStyle::ControlElement element)
{
    return element == QStyle::CE_ItemViewItem || element == QStyle::CE_MenuItem || element == QStyle::CE_MenuBarItem
        || element == QStyle::CE_RubberBand;
}

// The palette's Highlight is the face of selections. Fusion draws also its focus rings, progress
// bars and slider grooves in it: those keep the brand's lighter accent, which stands out on the
// dark window as the deeper purple does not. For as long as it lives, the option (a caller's
// own, passed on for the drawing) has the accent as its Highlight.
class AccentHighlight {
public:
    explicit AccentHighlight(const QStyleOption* option)
        : m_option(const_cast<QStyleOption*>(option))
    {
        if (!m_option)
            return;
        m_palette = m_option->palette;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            m_option->palette.setColor(group, QPalette::Highlight, Brand::purple());
    }
    ~AccentHighlight()
    {
        if (m_option)
            m_option->palette = m_palette;
    }
    AccentHighlight(const AccentHighlight&) = delete;
    AccentHighlight& operator=(const AccentHighlight&) = delete;

private:
    QStyleOption* m_option;
    QPalette m_palette;
};

bool hasIconAndLabel(const QStyleOptionButton& button)
{
    return !button.icon.isNull() && !button.text.isEmpty();
}

// A tool button whose whole face pulls down its menu, its label beside its icon.
bool pullsDownBesideIcon(const QStyleOptionToolButton& button)
{
    return button.toolButtonStyle == Qt::ToolButtonTextBesideIcon && !button.icon.isNull() && !button.text.isEmpty()
        && !(button.features & QStyleOptionToolButton::Arrow) && (button.features & QStyleOptionToolButton::HasMenu)
        && !(button.features & QStyleOptionToolButton::MenuButtonPopup);
}

// Fusion widens a push button with text to 80 points and otherwise gives its label only the
// button margin on each side, so a short label ("Cancel") floats in room while a long one
// ("Show welcome guide") touches the frame. Every text button gets the same room beside its
// label instead, and keeps Fusion's least width. A button with an icon and a label keeps
// iconLabelGap between them, and so does a tool button that pulls down its menu; that one draws
// its arrow after the label, on the label's middle, where Fusion hangs it in the bottom corner.
// Fusion's focus rings and other accents keep the brand's accent (AccentHighlight).
class ButtonRoomStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        QSize inside = contents;
        if (type == CT_PushButton && button && hasIconAndLabel(*button))
            inside.rwidth() += iconLabelGap - iconLabelGapCounted;
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (type == CT_ToolButton && tool && pullsDownBesideIcon(*tool))
            inside.rwidth() += iconLabelGap - toolIconLabelGapCounted + menuArrowGap + menuArrowSize;
        QSize size = QProxyStyle::sizeFromContents(type, option, inside, widget);
        if (type == CT_PushButton && button && !button->text.isEmpty() && !(button->features & QStyleOptionButton::Flat))
            size.setWidth(qMax(size.width(), inside.width() + 2 * Appearance::buttonSideRoom));
        return size;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const AccentHighlight accent(drawsSelection(element) ? nullptr : option);
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_PushButtonLabel || !button || !hasIconAndLabel(*button)
            || (button->features & QStyleOptionButton::HasMenu)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        drawIconAndLabel(*button, painter, widget);
    }

private:
    // The icon, the gap and the label, centred together as Fusion centres them; Fusion draws
    // the label.
    void drawIconAndLabel(const QStyleOptionButton& button, QPainter* painter, const QWidget* widget) const
    {
        const QIcon::Mode mode = !(button.state & State_Enabled) ? QIcon::Disabled
                               : (button.state & State_HasFocus) ? QIcon::Active
                                                                 : QIcon::Normal;
        const QIcon::State state = (button.state & State_On) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = button.icon.pixmap(button.iconSize, painter->device()->devicePixelRatio(), mode, state);
        const QSize iconSize = pixmap.deviceIndependentSize().toSize();
        const int labelWidth = button.fontMetrics.size(Qt::TextShowMnemonic, button.text).width();
        const QRect area = button.rect;
        const int left = area.x() + qMax(0, (area.width() - iconSize.width() - iconLabelGap - labelWidth) / 2);
        const QRect iconRect(QPoint(left, area.y() + (area.height() - iconSize.height()) / 2), iconSize);
        QRect labelRect(iconRect.right() + 1 + iconLabelGap, area.y(), labelWidth, area.height());
        labelRect.setRight(qMin(labelRect.right(), area.right()));
        // Fusion shifts no pressed button's label.
        painter->drawPixmap(QStyle::visualRect(button.direction, area, iconRect), pixmap);

        QStyleOptionButton label = button;
        label.icon = QIcon();
        label.rect = QStyle::visualRect(button.direction, area, labelRect);
        QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
    }

    // Fusion draws the pull-down tool button's face; the icon, the gap, the label and the menu's
    // arrow follow from the leading edge.
    void drawToolButton(const QStyleOptionToolButton& button, QPainter* painter, const QWidget* widget) const
    {
        QStyleOptionToolButton face = button;
        face.text.clear();
        face.icon = QIcon();
        face.features &= ~QStyleOptionToolButton::HasMenu;
        QProxyStyle::drawComplexControl(CC_ToolButton, &face, painter, widget);

        const int frame = pixelMetric(PM_DefaultFrameWidth, &button, widget);
        const QRect area = button.rect.adjusted(frame, frame, -frame, -frame);
        const bool enabled = button.state & State_Enabled;
        const QIcon::Mode mode = !enabled                                                             ? QIcon::Disabled
                               : (button.state & State_MouseOver) && (button.state & State_AutoRaise) ? QIcon::Active
                                                                                                      : QIcon::Normal;
        const QIcon::State state = (button.state & State_On) ? QIcon::On : QIcon::Off;
        const QPixmap pixmap = button.icon.pixmap(area.size().boundedTo(button.iconSize),
                                                  painter->device()->devicePixelRatio(), mode, state);
        const QSize iconSize = pixmap.deviceIndependentSize().toSize();
        const QRect iconRect(QPoint(area.x() + toolIconInset, area.y() + (area.height() - iconSize.height()) / 2),
                             iconSize);
        painter->drawPixmap(QStyle::visualRect(button.direction, button.rect, iconRect), pixmap);

        int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
        if (!styleHint(SH_UnderlineShortcut, &button, widget))
            flags |= Qt::TextHideMnemonic;
        const QFontMetrics metrics(button.font);
        const int labelWidth = metrics.size(Qt::TextShowMnemonic, button.text).width();
        QRect labelRect(iconRect.right() + 1 + iconLabelGap, area.y(), labelWidth, area.height());
        labelRect.setRight(qMin(labelRect.right(), area.right()));
        painter->save();
        painter->setFont(button.font);
        drawItemText(painter, QStyle::visualRect(button.direction, button.rect, labelRect), flags, button.palette,
                     enabled, button.text, QPalette::ButtonText);
        painter->restore();

        // The arrow on the middle of the small letters, where the eye reads the label.
        const int baseline = area.y() + (area.height() - metrics.height()) / 2 + metrics.ascent();
        const int middle = baseline - (metrics.xHeight() + 1) / 2;
        QStyleOptionToolButton arrow = button;
        arrow.rect = QRect(labelRect.right() + 1 + menuArrowGap, middle - menuArrowSize / 2, menuArrowSize,
                           menuArrowSize);
        arrow.rect = QStyle::visualRect(button.direction, button.rect, arrow.rect);
        drawPrimitive(PE_IndicatorArrowDown, &arrow, painter, widget);
    }

    // Fusion outlines text fields and check boxes in a shade of the window colour that can
    // hardly be told from the window or from the field's own face: the outline is drawn again
    // in the field outline colour, over Fusion's, at the same place. A focused field keeps
    // Fusion's highlight.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const AccentHighlight accent(drawsSelection(element) ? nullptr : option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (!option || !painter)
            return;
        if (element == PE_IndicatorCheckBox)
            outline(*painter, *option, 0);
        else if (element == PE_FrameLineEdit && !(option->state & State_HasFocus))
            outline(*painter, *option, fieldRadius);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const AccentHighlight accent(option);
        const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
        if (control == CC_ToolButton && tool && painter && pullsDownBesideIcon(*tool)) {
            drawToolButton(*tool, painter, widget);
            return;
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        const auto* spinBox = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (control == CC_SpinBox && spinBox && painter && spinBox->frame && !(option->state & State_HasFocus))
            outline(*painter, *option, fieldRadius);
    }

private:
    static constexpr qreal fieldRadius = 2; // Fusion's corner of a field

    static void outline(QPainter& painter, const QStyleOption& option, qreal radius)
    {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(0.5, 0.5);
        painter.setPen(Brand::fieldOutline(option.palette));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(option.rect.adjusted(0, 0, -1, -1), radius, radius);
        painter.restore();
    }
};

std::optional<Appearance::Scheme>& forcedScheme()
{
    static std::optional<Appearance::Scheme> scheme;
    return scheme;
}

QPalette makePalette(const QColor& window, const QColor& base, const QColor& alternate, const QColor& text,
                     const QColor& secondary, const QColor& button, const QColor& highlight,
                     const QColor& highlightedText, const QColor& link)
{
    QPalette p;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, alternate);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, Qt::red);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, secondary);
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, highlightedText);
        p.setColor(group, QPalette::Link, link);
        p.setColor(group, QPalette::Light, button.lighter(130));
        p.setColor(group, QPalette::Midlight, button.lighter(115));
        p.setColor(group, QPalette::Mid, button.darker(130));
        p.setColor(group, QPalette::Dark, button.darker(160));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    p.setColor(QPalette::Disabled, QPalette::Button, button);
    p.setColor(QPalette::Disabled, QPalette::WindowText, secondary);
    p.setColor(QPalette::Disabled, QPalette::Text, secondary);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, secondary);
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, secondary);
    p.setColor(QPalette::Disabled, QPalette::Highlight, highlight);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, highlightedText);
    return p;
}

} // namespace

QPalette Appearance::palette(Scheme scheme)
{
    // Selections (menus, drop-downs, lists, selected text) on the brand's deepened purple, on
    // which their white text reads 4.5:1 or more; the accent itself is too light for it.
    const QColor selection = Brand::deepPurple();
    // Links in the brand's purple, deeper in the light look and paler in the dark: the accent
    // itself reads under 4.5:1 on the window and on a card in either look.
    if (scheme == Scheme::dark)
        return makePalette(QColor(0x1E, 0x1E, 0x22), QColor(0x28, 0x28, 0x2D), QColor(0x30, 0x30, 0x36),
                           QColor(0xF2, 0xF2, 0xF5), QColor(0x9A, 0x9A, 0xA3), QColor(0x32, 0x32, 0x38), selection,
                           Qt::white, QColor(0xAF, 0xA9, 0xEC));
    return makePalette(QColor(0xF5, 0xF5, 0xF7), Qt::white, QColor(0xF2, 0xF2, 0xF4), QColor(0x1D, 0x1D, 0x1F),
                       QColor(0x6E, 0x6E, 0x73), QColor(0xFB, 0xFB, 0xFC), selection, Qt::white, Brand::deepPurple());
}

Appearance::Scheme Appearance::current()
{
    if (forcedScheme())
        return *forcedScheme();
    return DesktopAppearance::prefersDark() ? Scheme::dark : Scheme::light;
}

void Appearance::force(std::optional<Scheme> scheme)
{
    forcedScheme() = scheme;
}

void Appearance::apply(QApplication& application)
{
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        application.setStyle(new ButtonRoomStyle(fusion)); // the application owns the style, the style Fusion
    application.setPalette(palette(current()));
}

void Appearance::apply(QWidget& widget, Scheme scheme)
{
    widget.setPalette(palette(scheme));
    widget.setAutoFillBackground(true);
}
