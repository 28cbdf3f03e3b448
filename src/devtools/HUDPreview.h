#pragma once

#include <QWidget>

class HUDContent;

// The switch confirmation banner's content on its own, as the screenshot run pictures it:
// "Coding mode is on" over "3 apps arranged · 2 hidden", with 30 pixels of free space on
// every side and without the banner's floating panel.
class HUDPreview final : public QWidget {
public:
    static constexpr int margin = 30;

    explicit HUDPreview(QWidget* parent = nullptr);

    HUDContent* content() const { return m_content; }

private:
    HUDContent* m_content;
};
