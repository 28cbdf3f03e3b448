#pragma once

#include "platform/TrayAppearance.h"

// A tray whose colours a test sets; its panel has one colour around any place.
class SimTrayAppearance final : public TrayAppearance {
    Q_OBJECT

public:
    std::optional<QColor> iconColor() override { return m_color; }
    std::optional<QColor> panelColor(const QRect&) override { return m_panel; }

    // A tray that publishes `color` (or stops publishing), and announces it.
    void setIconColor(std::optional<QColor> color)
    {
        m_color = color;
        Q_EMIT changed();
    }
    // The panel's colour as its pixels give it; a tray announces nothing when it repaints.
    void setPanelColor(std::optional<QColor> panel) { m_panel = panel; }

private:
    std::optional<QColor> m_color;
    std::optional<QColor> m_panel;
};
