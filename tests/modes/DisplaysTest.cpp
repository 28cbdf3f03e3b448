/*
 * Checks how a set of screens becomes a text key and how that key becomes a title for people. The
 * signature tests feed in screen frames and compare the joined sizes; the title tests start from
 * such keys directly, so the two halves can fail independently. The Indonesian test installs
 * translations first and then expects the same title calls to answer in that language.
 */
#include "modes/Displays.h"
#include "modes/LayoutTemplate.h"
#include "shell/Translations.h"

#include <QApplication>

#include "support/TestApplication.h"

#include <gtest/gtest.h>

namespace {

// Each frame doubles as full frame and usable area. No frames leave the main index at -1, since
// there is no screen to point at.
ScreenList screensOf(const QList<QRectF>& frames)
{
    ScreenList list;
    for (const QRectF& frame : frames)
        list.screens.append(ScreenInfo{frame, frame});
    list.mainIndex = list.screens.isEmpty() ? -1 : 0;
    return list;
}

} // namespace

TEST(DisplaysSignature, DependsOnlyOnTheSizesSortedAsText)
{
    const QString laptopAndMonitor = QStringLiteral("1512x982+1920x1080");
    // Fractions are dropped; arrangement and order do not matter.
    EXPECT_EQ(Displays::signature(screensOf({QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1512, 982.5)})), laptopAndMonitor);
    // The same two sizes with the laptop first and the monitor at negative coordinates: 982.5
    // still gives 982, and 1512 sorts before 1920.
    EXPECT_EQ(Displays::signature(screensOf({QRectF(0, 0, 1512, 982.5), QRectF(-1920, -300, 1920, 1080)})),
              laptopAndMonitor);
    // Text order, not number order.
    EXPECT_EQ(Displays::signature(screensOf({QRectF(0, 0, 800, 600), QRectF(800, 0, 2560, 1440)})),
              QStringLiteral("2560x1440+800x600"));
    // Two displays of one size appear twice.
    EXPECT_EQ(Displays::signature(screensOf({QRectF(0, 0, 1920, 1080), QRectF(1920, 0, 1920, 1080)})),
              QStringLiteral("1920x1080+1920x1080"));
    EXPECT_EQ(Displays::signature(screensOf({QRectF(0, 0, 1512, 982)})), QStringLiteral("1512x982"));
    EXPECT_EQ(Displays::signature(ScreenList{}), QString());
}

TEST(DisplaysTitle, NamesTheDisplaysInWords)
{
    EXPECT_EQ(Displays::title(QStringLiteral("1512x982+1920x1080")), QStringLiteral("2 displays (1512×982, 1920×1080)"));
    EXPECT_EQ(Displays::title(QStringLiteral("2560x1440+800x600")), QStringLiteral("2 displays (2560×1440, 800×600)"));
    EXPECT_EQ(Displays::title(QStringLiteral("1512x982")), QStringLiteral("One display (1512×982)"));
    // Only a count of exactly one gets the wording with One; zero takes the plural form with an
    // empty list.
    EXPECT_EQ(Displays::title(QString()), QStringLiteral("0 displays ()"));
    // Empty pieces are dropped before counting.
    EXPECT_EQ(Displays::title(QStringLiteral("+1920x1080+")), QStringLiteral("One display (1920×1080)"));
}

TEST(DisplaysTitle, IndonesianTitlesComeFromTheStringTable)
{
    // Qt needs an application object before translators can be installed.
    ensureApplication();
    const Translations indonesian{QLocale(QLocale::Indonesian, QLocale::Indonesia)};
    ASSERT_TRUE(indonesian.isInstalled());
    // The translations keep the placeholders of their keys, so they are filled, not replaced
    // by the English fallback.
    EXPECT_EQ(Displays::title(QStringLiteral("1512x982+1920x1080")), QStringLiteral("2 layar (1512×982, 1920×1080)"));
    EXPECT_EQ(Displays::title(QStringLiteral("1512x982")), QStringLiteral("Satu layar (1512×982)"));
    EXPECT_EQ(LayoutTemplates::title(LayoutTemplate::centerFocus), QStringLiteral("Fokus tengah"));
}
