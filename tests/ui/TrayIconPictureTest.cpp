// The tray icon's picture on the panels it may sit on: whatever the tray tells of itself and
// its panel, the picture stands out from the panel.

#include "ui/TrayIconPicture.h"

#include "support/LayoutChecks.h"
#include "support/TestApplication.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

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
            if (LayoutChecks::contrast(onPanel.pixelColor(x, y), panel) >= 3.0)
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
        // The panel's colour as read around the icon; nothing: it could not be read.
        std::optional<QColor> panelRead;
    };
    const QColor dark(0x20, 0x20, 0x20);
    const QColor light(0xEC, 0xEC, 0xEC);
    const QColor xfceDark(0x2B, 0x2E, 0x37);
    const QColor grey(0x80, 0x80, 0x80);
    const Case cases[] = {
        {"a dark panel publishing its light icon colour", dark, QColor(0xDA, 0xDA, 0xDA), dark},
        {"a light panel publishing its dark icon colour", light, QColor(0x3C, 0x3C, 0x3C), light},
        {"the tray's colour comes before the panel's", xfceDark, QColor(0xEE, 0xEE, 0xEC), light},
        {"a dark panel read around the icon", dark, std::nullopt, dark},
        {"a light panel read around the icon", light, std::nullopt, light},
        {"a blue-grey panel read around the icon", xfceDark, std::nullopt, xfceDark},
        {"a mid-grey panel read around the icon", grey, std::nullopt, grey},
        {"a white panel read around the icon", QColor(Qt::white), std::nullopt, QColor(Qt::white)},
        {"a black panel read around the icon", QColor(Qt::black), std::nullopt, QColor(Qt::black)},
        {"nothing known, on a dark panel", dark, std::nullopt, std::nullopt},
        {"nothing known, on a light panel", light, std::nullopt, std::nullopt},
        {"nothing known, on a white panel", QColor(Qt::white), std::nullopt, std::nullopt},
        {"nothing known, on a black panel", QColor(Qt::black), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrayIconPicture::Ink ink = TrayIconPicture::inkFor(c.trayColor, c.panelRead);
        if (c.trayColor) {
            EXPECT_EQ(ink, c.trayColor);
        }
        EXPECT_EQ(ink.has_value(), c.trayColor || c.panelRead) << "the tile only when nothing is known";
        for (const int size : {16, 22, 24, 32}) {
            const QImage picture = TrayIconPicture::image(ink, size);
            ASSERT_EQ(picture.size(), QSize(size, size));
            EXPECT_GE(shareThatReads(picture, c.panel), 0.5) << size << " px";
        }
    }
}

} // namespace
