/*
 * Paints a card face with a border and lays a SnapGlyph over all of it, resized along with the
 * button. A click runs the given function; whether the hot key works changes only the tooltip, not
 * the click.
 */
#include "ui/SnapButton.h"

#include "ui/Brand.h"
#include "ui/KeyHint.h"
#include "ui/SnapGlyph.h"

#include <QPainter>

SnapButton::SnapButton(SnapAction action, std::function<void()> perform, ShortcutModifier modifier, bool keyWorks,
                       QWidget* parent)
    : QAbstractButton(parent)
    , m_action(action)
    , m_keyWorks(keyWorks)
    , m_glyph(new SnapGlyph(action, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // The glyph covers the whole button, so mouse events are passed through it to the button
    // underneath.
    m_glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(toolTipText(action, modifier, keyWorks));
    setAccessibleName(action.title());
    // An empty function is not connected, since calling it would throw std::bad_function_call.
    if (perform)
        connect(this, &QAbstractButton::clicked, this, [perform = std::move(perform)] { perform(); });
}

QString SnapButton::toolTipText(SnapAction action, ShortcutModifier modifier, bool keyWorks)
{
    const QString keys = action.title() + QStringLiteral("  ") + action.keys(modifier);
    return keyWorks ? keys : keys + QLatin1Char('\n') + KeyHint::notWorkingText();
}

void SnapButton::resizeEvent(QResizeEvent*)
{
    m_glyph->setGeometry(rect());
}

bool SnapButton::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void SnapButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face(rect());
    Brand::fillRounded(painter, face, radius, Brand::card(palette()));
    // The glyph stays inside its 3-pixel inset, so the border drawn here is never covered.
    Brand::strokeInside(painter, face, radius, Brand::ink(palette()), border);
}
