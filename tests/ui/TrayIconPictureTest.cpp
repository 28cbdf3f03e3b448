// The tray icon's picture on the panels it may sit on: whatever the desktop tells of the panel,
// the picture stands out from it.

#include "ui/TrayIconPicture.h"

#include "support/TestApplication.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

double luminance(const QColor& color)
{
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Of the pixels the picture covers (at least half opaque), the share that reaches 3:1 against
// the panel once drawn on it.
double shareThatReads(const QImage& picture, const QColor& panel)
{
    QImage onPanel(picture.size(), QImage::Format_ARGB32);
    onPanel.fill(panel);
    QPainter painter(&onPanel);
    painter.drawImage(0, 0, picture);
    painter.end();
    int covered = 0;
    int reading = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y).alphaF() < 0.5F)
                continue;
            ++covered;
            if (contrast(onPanel.pixelColor(x, y), panel) >= 3.0)
                ++reading;
        }
    }
    return covered == 0 ? 0.0 : double(reading) / covered;
}

TEST(TrayIconPicture, ReadsOnLightAndDarkPanels)
{
    ensureApplication();
    struct Case {
        const char* name;
        QColor panel;
        std::optional<QColor> trayColor;
        std::optional<bool> panelIsDark;
    };
    const QColor xfceDark(0x2B, 0x2E, 0x37);
    const QColor mateLight(0xED, 0xED, 0xED);
    const Case cases[] = {
        {"a dark panel publishing its light icon colour", xfceDark, QColor(0xDA, 0xDA, 0xDA), std::nullopt},
        {"the tray's colour before a light preference", xfceDark, QColor(0xEE, 0xEE, 0xEC), false},
        {"a light panel publishing its dark icon colour", mateLight, QColor(0x3C, 0x3C, 0x3C), std::nullopt},
        {"GNOME's top bar, a dark panel by preference", QColor(Qt::black), std::nullopt, true},
        {"a dark panel by the dark preference", QColor(0x1E, 0x1E, 0x22), std::nullopt, true},
        {"a light panel by the light preference", QColor(0xF6, 0xF5, 0xF4), std::nullopt, false},
        {"nothing known, on a white panel", QColor(Qt::white), std::nullopt, std::nullopt},
        {"nothing known, on a light grey panel", mateLight, std::nullopt, std::nullopt},
        {"nothing known, on a dark panel", xfceDark, std::nullopt, std::nullopt},
        {"nothing known, on a black panel", QColor(Qt::black), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrayIconPicture::Ink ink = TrayIconPicture::inkFor(c.trayColor, c.panelIsDark);
        if (c.trayColor) {
            EXPECT_EQ(ink, c.trayColor);
        }
        for (const int size : {16, 22, 24, 32}) {
            const QImage picture = TrayIconPicture::image(ink, size);
            ASSERT_EQ(picture.size(), QSize(size, size));
            EXPECT_GE(shareThatReads(picture, c.panel), 0.5) << size << " px";
        }
    }
}

} // namespace
