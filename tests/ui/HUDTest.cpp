/*
 * Plays the banner's life on a fake clock and hand-driven work queues, so fades and delays are
 * stepped through to the millisecond without waiting. A show fades in over 150 ms, starts to hide
 * 1800 ms after the show and fades out over 350 ms, so an undisturbed banner is gone after 2150
 * ms. The first tests check this timeline and what a second show does to it. The others cover the
 * preference, the place on the screen, the window flags and the corner mask.
 */
#include "support/TestApplication.h"

#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "ui/HUD.h"
#include "ui/HUDContent.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

using namespace std::chrono_literals;

namespace {

ScreenList oneScreen()
{
    // A panel of 32 pixels at the bottom of a 1600 × 1000 screen.
    return ScreenList{{ScreenInfo{QRectF(0, 0, 1600, 1000), QRectF(0, 0, 1600, 968)}}, 0};
}

class Banner : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(folder.isValid());
    }

    // Gives the texts in child order, which the tests compare as title first, then detail. The
    // list is empty while there is no content.
    QStringList shownTexts() const
    {
        QStringList texts;
        if (hud.content()) {
            for (const QLabel* label : hud.content()->findChildren<QLabel*>())
                texts.append(label->text());
        }
        return texts;
    }

    // Each member is built from ones declared above it, so the order of these lines matters.
    // Destruction runs in reverse, so the banner goes before the queues, clock and preferences it
    // was given.
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    FakeClock clock;
    ManualWorkQueues queues{clock};
    HUD hud{queues, clock, preferences, [] { return oneScreen(); }};
};

TEST_F(Banner, FadesInStaysFromItsShowAndFadesOut)
{
    hud.show(QStringLiteral("Deep work"), QStringLiteral("3 apps arranged"));
    ASSERT_NE(hud.panel(), nullptr);
    EXPECT_TRUE(hud.isShowing());
    // The show itself leaves the banner fully transparent. The opacity rises only as the queues
    // advance.
    EXPECT_EQ(hud.opacity(), 0.0);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("Deep work"), QStringLiteral("3 apps arranged")}));

    // Half of the 150 ms fade-in. The wide bounds accept different fade curves and step sizes.
    queues.advance(75ms);
    EXPECT_GT(hud.opacity(), 0.3);
    EXPECT_LT(hud.opacity(), 0.7);
    queues.advance(75ms);
    EXPECT_EQ(hud.opacity(), 1.0);

    // Brings the time to 1799 ms after the show. The stay is counted from the show and not from
    // the end of the fade-in, which would put the hide at 1950 ms.
    queues.advance(1800ms - 150ms - 1ms);
    EXPECT_TRUE(hud.isShowing());
    EXPECT_EQ(hud.opacity(), 1.0);
    // The hide starts at 1800 ms, and 175 ms later the fade-out is half done. The banner still
    // counts as showing until the fade-out ends.
    queues.advance(1ms + 175ms);
    EXPECT_TRUE(hud.isShowing()) << "fading out";
    EXPECT_LT(hud.opacity(), 0.7);
    queues.advance(175ms);
    EXPECT_FALSE(hud.isShowing());
    // Nothing may stay queued once the banner is gone, such as a fade step that goes on
    // rescheduling itself.
    EXPECT_EQ(queues.pending(), 0);
}

TEST_F(Banner, ANewShowReplacesTheBannerAndCancelsTheEarlierHide)
{
    hud.show(QStringLiteral("First"), QStringLiteral("one"));
    QWidget* panel = hud.panel();
    // The second show comes at 1000 ms, while the first banner's hide is still due at 1800 ms.
    queues.advance(1000ms);
    hud.show(QStringLiteral("Second"), QStringLiteral("two"));
    EXPECT_EQ(hud.panel(), panel) << "one panel, reused";
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("Second"), QStringLiteral("two")}));

    // Well past the first banner's hide and fade-out: the second one stays.
    queues.advance(1500ms);
    EXPECT_TRUE(hud.isShowing());
    EXPECT_EQ(hud.opacity(), 1.0);
    queues.advance(299ms); // 1.799 s after the second show
    EXPECT_EQ(hud.opacity(), 1.0);
    queues.advance(1ms + 350ms);
    EXPECT_FALSE(hud.isShowing());
}

TEST_F(Banner, AnOlderFadeOutDoesNotRemoveANewerBanner)
{
    hud.show(QStringLiteral("First"), QStringLiteral("one"));
    // The first banner is 100 ms into its fade-out, which would end at 2150 ms.
    queues.advance(1900ms); // the first banner is fading out
    EXPECT_LT(hud.opacity(), 1.0);
    hud.show(QStringLiteral("Second"), QStringLiteral("two"));
    EXPECT_EQ(hud.opacity(), 0.0) << "the new fade-in takes over";
    // The time is now 2250 ms, so the old fade-out's end has passed, and the new fade-in has long
    // finished its 150 ms.
    queues.advance(350ms); // when the first fade-out would have ended
    EXPECT_TRUE(hud.isShowing());
    EXPECT_EQ(hud.opacity(), 1.0);
    // The first part leads up to the second banner's hide, 1800 ms after its show, and the last
    // 350 ms are its fade-out.
    queues.advance(1800ms - 350ms + 350ms);
    EXPECT_FALSE(hud.isShowing());
}

TEST_F(Banner, StaysOffWhileThePreferenceSaysSo)
{
    preferences.setBool(QStringLiteral("showHUD"), false);
    hud.show(QStringLiteral("Deep work"), QStringLiteral("3 apps arranged"));
    // A suppressed show does not even create the panel or queue any work.
    EXPECT_EQ(hud.panel(), nullptr);
    EXPECT_EQ(queues.pending(), 0);

    // A banner already on screen is left alone and still hides on schedule.
    preferences.setBool(QStringLiteral("showHUD"), true);
    hud.show(QStringLiteral("First"), QStringLiteral("one"));
    queues.advance(500ms);
    preferences.setBool(QStringLiteral("showHUD"), false);
    hud.show(QStringLiteral("Second"), QStringLiteral("two"));
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("First"), QStringLiteral("one")}));
    // 500 ms have passed since the first show, so 1300 ms more reach its hide. The suppressed
    // second show has neither restarted nor cancelled that schedule.
    queues.advance(1300ms + 350ms);
    EXPECT_FALSE(hud.isShowing());
}

TEST_F(Banner, PreferenceReadsAsOnUnlessItHoldsFalse)
{
    EXPECT_TRUE(HUD::isEnabled(preferences)) << "missing";
    // A text or a number counts as on even where it looks like a no. Only a stored boolean false
    // turns the banner off.
    preferences.setText(QStringLiteral("showHUD"), QStringLiteral("no"));
    EXPECT_TRUE(HUD::isEnabled(preferences)) << "a text";
    preferences.setNumber(QStringLiteral("showHUD"), 0);
    EXPECT_TRUE(HUD::isEnabled(preferences)) << "a number";
    preferences.setBool(QStringLiteral("showHUD"), false);
    EXPECT_FALSE(HUD::isEnabled(preferences));
    preferences.setBool(QStringLiteral("showHUD"), true);
    EXPECT_TRUE(HUD::isEnabled(preferences));
}

TEST_F(Banner, SitsCentredAboveTheBottomOfTheVisibleFrameAndShowsPlainText)
{
    const QString title = QStringLiteral("<b>Imported</b> a rather long mode name that makes the banner wide");
    hud.show(title, QStringLiteral("<i>2 modes</i>"));
    QWidget* panel = hud.panel();
    const QRect frame = panel->geometry();
    // QRect::center() rounds down to whole pixels, half a pixel short for an even width. The added
    // half and the tolerance of 1 cover even and odd widths.
    EXPECT_NEAR(frame.center().x() + 0.5, 800, 1);
    // QRect::bottom() is the last row inside the rectangle, so the true edge is one further down.
    // The distance is measured from 968, above the desktop panel, and not from 1000.
    EXPECT_EQ(frame.bottom() + 1, 968 - HUD::bottomDistance);
    EXPECT_GT(frame.width(), 300) << "the panel takes the content's width";
    for (const QLabel* label : hud.content()->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(shownTexts().contains(title));

    // The panel never takes focus or clicks.
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    // No compositor offscreen: the rounded shape is cut out by a mask.
    EXPECT_FALSE(panel->mask().isEmpty());
    EXPECT_FALSE(panel->mask().contains(QPoint(0, 0))) << "the corner is cut";
    EXPECT_TRUE(panel->mask().contains(QPoint(frame.width() / 2, frame.height() / 2)));
}

TEST_F(Banner, WithoutAScreenKeepsItsLastPlace)
{
    // Captured by reference, so that the screens can disappear between two shows of the same
    // banner.
    bool screens = true;
    HUD banner(queues, clock, preferences, [&screens] { return screens ? oneScreen() : ScreenList{}; });
    banner.show(QStringLiteral("One"), QStringLiteral("1"));
    const QPoint place = banner.panel()->pos();
    screens = false;
    banner.show(QStringLiteral("Two"), QStringLiteral("2"));
    EXPECT_EQ(banner.panel()->pos(), place);
    // With no screens there is no position to move to, in keeping with the panel staying where it
    // was.
    EXPECT_FALSE(HUD::position(ScreenList{}, QSize(100, 40)));
}

TEST_F(Banner, CutsItsCornersUnlessTheDesktopComposites)
{
    struct Case {
        const char* name;
        std::function<bool()> compositing;
        bool masked;
    };
    bool composites = true;
    const Case cases[] = {
        {"nobody to ask", {}, true},
        {"no compositor", [] { return false; }, true},
        {"a compositor", [&composites] { return composites; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh banner for each case, so that no mask can be left over from the one before.
        HUD banner(
            queues, clock, preferences, [] { return oneScreen(); }, c.compositing);
        banner.show(QStringLiteral("One"), QStringLiteral("1"));
        EXPECT_EQ(!banner.panel()->mask().isEmpty(), c.masked);
    }
    // Asked at every show: a compositor that went away leaves the next banner masked.
    HUD banner(
        queues, clock, preferences, [] { return oneScreen(); }, [&composites] { return composites; });
    banner.show(QStringLiteral("One"), QStringLiteral("1"));
    composites = false;
    banner.show(QStringLiteral("Two"), QStringLiteral("2"));
    EXPECT_FALSE(banner.panel()->mask().isEmpty());
    EXPECT_FALSE(banner.panel()->mask().contains(QPoint(0, 0)));
}

} // namespace
