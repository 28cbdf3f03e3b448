/*
 * Checks the window a floating panel is created as, and the mask that cuts its rounded corners.
 * The caller owns the panel, sizes it and then calls fitShape(), telling it whether the desktop
 * composites. As that answer is passed in, both cases can be played through here.
 */
#include "support/TestApplication.h"

#include "ui/FloatingPanel.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <memory>

namespace {

class FloatingPanelTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
};

// Handed to fitShape() as a function, so that the outline can be built for the size the panel has
// at each call.
QPainterPath roundedCard(const QSize& size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 12, 12);
    return path;
}

TEST_F(FloatingPanelTest, IsAFramelessTranslucentWindowAboveTheOthers)
{
    const std::unique_ptr<QWidget> panel =
        FloatingPanel::create(QStringLiteral("Panel"), Qt::WindowDoesNotAcceptFocus);
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(panel->isWindow());
    // The mask strips the hints and leaves the window type. Qt::Tool shares bits with other types,
    // so the whole value is compared.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus)) << "the caller's flags are kept";
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(panel->objectName(), QStringLiteral("Panel"));
    // internalWinId() only reports an existing native window, whereas winId() would create one.
    EXPECT_EQ(panel->internalWinId(), 0u) << "no native window yet, so the caller's attributes still count";
    EXPECT_FALSE(panel->isVisible());

    // Without extra flags the panel does not refuse focus, so that refusal comes from the caller
    // alone.
    EXPECT_FALSE(FloatingPanel::create(QStringLiteral("Plain"))->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST_F(FloatingPanelTest, CutsItsCornersOnlyWithoutACompositor)
{
    // One panel through a row of fits, as a panel shown again and again goes through them.
    struct Step {
        QSize size;
        bool compositing;
    };
    // The order matters, because each step starts with the mask the previous one left behind.
    const Step steps[] = {
        {{200, 80}, false},
        {{300, 120}, false}, // the mask follows the new size
        {{300, 120}, true},  // a compositor came up: the earlier mask goes
        {{240, 100}, true},
        {{240, 100}, false}, // and went away again
    };
    const std::unique_ptr<QWidget> panel = FloatingPanel::create(QStringLiteral("Panel"));
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.size.width() << " x " << step.size.height() << ", compositing "
                                        << step.compositing);
        // The size is set before fitting. In the second step, a mask still made for 200 by 80
        // would cut off everything from column 200 on.
        panel->setFixedSize(step.size);
        FloatingPanel::fitShape(*panel, step.compositing, &roundedCard);
        const QRegion mask = panel->mask();
        if (step.compositing) {
            EXPECT_TRUE(mask.isEmpty());
            continue;
        }
        const int right = step.size.width() - 1;
        const int bottom = step.size.height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
            EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
        // For 200 by 80 the third point is (187, 67), close to the centre of the bottom right
        // corner's arc, so it is inside although the corner itself is cut.
        for (const QPoint inside : {QPoint(step.size.width() / 2, 0), QPoint(0, step.size.height() / 2),
                                    QPoint(right - 12, bottom - 12), QPoint(right, step.size.height() / 2)})
            EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
    }
}

} // namespace
