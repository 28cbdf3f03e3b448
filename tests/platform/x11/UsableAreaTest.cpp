/*
 * Feeds UsableArea::areas with monitor layouts and the reservations of docks and panels, and
 * compares the rectangle left of each monitor. It is a pure calculation on literal values, so no
 * display is needed. Each row of the table runs through the one loop at the end, which prints the
 * row's name when it fails.
 */
#include "platform/x11/UsableArea.h"

#include <gtest/gtest.h>

namespace {

// _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the start and end of each along its edge.
QList<uint32_t> bottomStrut(uint32_t height, uint32_t fromX, uint32_t toX)
{
    // Twelve values: the height stands fourth, as the bottom strut, and the last pair is its span
    // along the bottom edge. The span ends on the last pixel, so 0 to 1919 covers a monitor 1920
    // wide.
    return {0, 0, 0, height, 0, 0, 0, 0, 0, 0, fromX, toX};
}

// One row of the table. The reservations hold the size of the whole root, the published work area
// if there is one, then the struts; expected has one rectangle for each monitor, in the monitors'
// order.
struct Case {
    const char* name;
    QList<QRect> monitors;
    UsableArea::Reservations reservations;
    QList<QRect> expected;
};

TEST(UsableArea, EachMonitorLosesWhatItsOwnDocksReserve)
{
    const QRect full(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1920, 1080);
    // Struts are measured from the edge of the whole root, not of the monitor. Beside this taller
    // monitor the root is 1440 high, so a 30 pixel panel at the foot of the 1080 high one reserves
    // 1440 - 1080 + 30 = 390, and 1440 - 390 leaves that monitor 1050.
    const QRect tall(1920, 0, 2560, 1440);
    const QList<Case> cases{
        {"one monitor: the published work area", {full}, {{1920, 1080}, QRect(0, 24, 1920, 1056), {bottomStrut(60, 0, 1919)}, {}}, {QRect(0, 24, 1920, 1056)}},
        {"no work area (i3): the bar's strut", {full}, {{1920, 1080}, std::nullopt, {bottomStrut(20, 0, 1919)}, {}}, {QRect(0, 0, 1920, 1060)}},
        {"a work area over two monitors: the panel's monitor alone shrinks",
         {full, right},
         {{3840, 1080}, QRect(0, 0, 3840, 1050), {bottomStrut(30, 0, 1919)}, {}},
         {QRect(0, 0, 1920, 1050), right}},
        {"monitors of two heights: a panel at the foot of the shorter one",
         {full, tall},
         {{4480, 1440}, std::nullopt, {bottomStrut(1440 - 1080 + 30, 0, 1919)}, {}},
         {QRect(0, 0, 1920, 1050), tall}},
        {"the plain strut spans its whole edge", {full, right}, {{3840, 1080}, std::nullopt, {{0, 0, 24, 0}}, {}}, {QRect(0, 24, 1920, 1056), QRect(1920, 24, 1920, 1056)}},
        {"a dock at the inner left edge of the second monitor",
         {full, right},
         {{3840, 1080}, std::nullopt, {{1920 + 48, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0}}, {}},
         {full, QRect(1968, 0, 1872, 1080)}},
        {"docks on several edges add up",
         {full},
         {{1920, 1080}, std::nullopt, {bottomStrut(20, 0, 1919), {0, 0, 30, 0, 0, 0, 0, 0, 0, 1919, 0, 0}, {0, 64, 0, 0}}, {}},
         {QRect(0, 30, 1856, 1030)}},
        {"a strut that would leave nothing is not believed", {full}, {{1920, 1080}, std::nullopt, {bottomStrut(5000, 0, 1919)}, {}}, {full}},
        {"nothing reserved", {full, right}, {{3840, 1080}, std::nullopt, {}, {}}, {full, right}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsableArea::areas(c.monitors, c.reservations), c.expected) << c.name;
}

} // namespace
