#pragma once

#include "platform/TrayAppearance.h"

// A tray whose colours and panel a test sets.
class SimTrayAppearance final : public TrayAppearance {
    Q_OBJECT

public:
    std::optional<QColor> iconColor() override { return m_color; }
    std::optional<bool> panelIsDark() override { return m_dark; }

    // Each announces the change, as a tray or the desktop would.
    void setIconColor(std::optional<QColor> color)
    {
        m_color = color;
        Q_EMIT changed();
    }
    void setPanelIsDark(std::optional<bool> dark)
    {
        m_dark = dark;
        Q_EMIT changed();
    }

private:
    std::optional<QColor> m_color;
    std::optional<bool> m_dark;
};
