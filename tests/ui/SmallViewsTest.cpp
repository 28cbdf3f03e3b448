/*
 * Checks the small building blocks of the interface one by one, along with the reading of the
 * desktop's dark preference. Geometry is tested through static functions against rectangles worked
 * out by hand; painting is tested by drawing a widget into an image and reading pixels back. Hover
 * and click behaviour is driven by events sent straight to the widget, so no real pointer is
 * needed. The fixture creates the application first, and the tests without a fixture that build
 * widgets do so themselves. The last two tests measure the ink of key signs, so they depend on the
 * fonts that are really used.
 */
#include "support/TestApplication.h"

#include "support/InkColumns.h"

#include "platform/DesktopAppearance.h"
#include "platform/Preferences.h"
#include "shell/Translations.h"
#include "ui/Appearance.h"
#include "ui/Brand.h"
#include "ui/HoverRow.h"
#include "ui/IconTile.h"
#include "ui/KeyCaps.h"
#include "ui/LayoutThumbnail.h"
#include "ui/PageHeader.h"
#include "ui/RowLabel.h"
#include "ui/ScreenSpace.h"
#include "ui/SnapGlyph.h"
#include "ui/SymbolIcons.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>

namespace {

class SmallViews : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
};

TEST_F(SmallViews, SnapGlyphDrawsTheTargetInsideAThreePixelInset)
{
    struct Case {
        SnapAction action;
        QSizeF box;
        QRectF expected;
    };
    // The inset leaves 54 × 20 of a 60 × 26 box, and one further point comes off each size. The
    // right third therefore starts at 3 + 36 = 39 and is 18 - 1 = 17 wide. In the 4 × 4 box the
    // inset width is -2, so the right half starts at 3 - 1 = 2, and both sizes are raised to 2.
    const Case cases[] = {
        {SnapAction::leftHalf, {60, 26}, {3, 3, 26, 19}},
        {SnapAction::rightThird, {60, 26}, {39, 3, 17, 19}},
        {SnapAction::maximize, {60, 26}, {3, 3, 53, 19}},
        {SnapAction::center, {60, 26}, {3 + 0.15 * 54, 3 + 0.1 * 20, 0.7 * 54 - 1, 0.8 * 20 - 1}},
        {SnapAction::rightHalf, {4, 4}, {2, 3, 2, 2}}, // too small a box: at least 2 × 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action.rawValue());
        const QRectF rect = SnapGlyph::targetRect(c.action, c.box);
        EXPECT_NEAR(rect.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(rect.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(rect.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(rect.height(), c.expected.height(), 1e-9);
    }
}

TEST_F(SmallViews, IconTileScalesCornerAndSymbolWithItsSize)
{
    // The corner radius is 0.28 of the size (22 gives 6.16, 36 gives 10.08) and the symbol takes
    // half of it.
    EXPECT_NEAR(IconTile::cornerRadius(22), 6.16, 1e-9);
    EXPECT_NEAR(IconTile::symbolSize(22), 11, 1e-9);
    EXPECT_NEAR(IconTile::cornerRadius(36), 10.08, 1e-9);
    EXPECT_NEAR(IconTile::symbolSize(36), 18, 1e-9);
    IconTile tile(QStringLiteral("gearshape.fill"), Brand::sky(), 36);
    EXPECT_EQ(tile.size(), QSize(36, 36));
}

TEST_F(SmallViews, KeyCapsHaveOneCapPerCharacterAndOneLabel)
{
    EXPECT_EQ(KeyCaps::caps(QStringLiteral("⌃⌥1")), (QStringList{QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("1")}));
    // A flag is one character made of two code points.
    EXPECT_EQ(KeyCaps::caps(QStringLiteral("⌃🇮🇩")).size(), 2);

    KeyCaps keys(QStringLiteral("⌃⌥1"));
    EXPECT_EQ(keys.accessibleName(), QStringLiteral("⌃⌥1"));
    const QList<QRectF> caps = keys.capRects();
    ASSERT_EQ(caps.size(), 3);
    // QRectF::right() is the true edge, x plus width, so this difference is exactly the gap
    // between two caps.
    EXPECT_NEAR(caps[1].left() - caps[0].right(), 3, 1e-9);
    EXPECT_GE(caps[2].width(), 12 + 8) << "minimum width plus the side padding";

    KeyCaps none(QString{});
    EXPECT_TRUE(none.capRects().isEmpty());
    // With no caps the hint must be 0 wide; the line after this one sets the lower limit for its
    // height.
    EXPECT_EQ(none.sizeHint(), QSize(0, qCeil(none.sizeHint().height()))) << "still the bottom room";
    EXPECT_GE(none.sizeHint().height(), 2);
}

TEST_F(SmallViews, CaptionTranslatesThenUppercasesAndShowsTheModifierSet)
{
    EXPECT_EQ(Brand::labelText(QStringLiteral("Modes")), QStringLiteral("MODES"));
    {
        // The block bounds the lifetime of the translations, so the caption further down is built
        // after this object is gone.
        const Translations indonesian(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        ASSERT_TRUE(indonesian.isInstalled());
        // The singular-looking result proves the order: the text is looked up as "Modes" and the
        // translation is put in capitals afterwards. A result of "MODES" would mean that the
        // lookup had missed.
        EXPECT_EQ(Brand::labelText(QStringLiteral("Modes")), QStringLiteral("MODE"));
    }
    // The label comes back without a parent, so the pointer here has to delete it.
    std::unique_ptr<QLabel> caption(Brand::label(QStringLiteral("Quick switcher · ⌃⌥M")));
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);
    EXPECT_TRUE(caption->text().startsWith(QStringLiteral("QUICK SWITCHER")));
    EXPECT_TRUE(caption->text().contains(QStringLiteral("⌃⌥"))) << "glyphs survive the case change";
    EXPECT_EQ(caption->font().pixelSize(), 10);
}

TEST_F(SmallViews, TextsFromOutsideAreShownAsPlainText)
{
    const QString markup = QStringLiteral("<b>Work</b> &amp; <i>play</i>");
    RowLabel row(markup, QStringLiteral("display"), Brand::lilac(), markup);
    // The format check is the one that matters, because text() returns the source string whether
    // or not the label interprets it. With its default format QLabel would guess from the tags
    // that this is rich text.
    EXPECT_EQ(row.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.titleLabel()->text(), markup);
    ASSERT_NE(row.detailLabel(), nullptr);
    EXPECT_EQ(row.detailLabel()->textFormat(), Qt::PlainText);
    // Without a detail text there is no detail label at all, so callers must expect a null
    // pointer.
    RowLabel bare(QStringLiteral("Title"), QStringLiteral("display"), Brand::lilac(), std::nullopt);
    EXPECT_EQ(bare.detailLabel(), nullptr);
}

TEST_F(SmallViews, PageHeaderCutsTheSubtitleAfterTwoLines)
{
    // The phrase is 49 characters long and six copies make 294, far more than two lines can hold
    // at the width of 320 set below.
    const QString subtitle = QStringLiteral("one two three four five six seven eight nine ten ").repeated(6);
    PageHeader header(QStringLiteral("Time"), subtitle, QStringLiteral("clock.fill"), Brand::pink());
    header.resize(320, 120);
    // Qt holds back the resize event of a hidden widget until it is shown, so the text is read
    // only after this call.
    header.show();
    const QString shown = header.subtitleLabel()->text();
    // One line break at most means two lines at most, and the ellipsis checked next proves that
    // text was really cut off.
    EXPECT_LE(shown.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
}

TEST_F(SmallViews, ScreenBoundsUniteEveryScreenFrame)
{
    // Builds a screen list in which the usable area starts 25 below the top of each frame. Bounds
    // taken from the usable areas instead of the frames would therefore fail the checks. An empty
    // list gets the main index -1.
    auto screens = [](QList<QRectF> frames) {
        ScreenList list;
        for (const QRectF& frame : frames)
            list.screens.append(ScreenInfo{frame, frame.adjusted(0, 25, 0, 0)});
        list.mainIndex = frames.isEmpty() ? -1 : 0;
        return list;
    };
    // Without any screen the bounds fall back to 1440 × 900, so later divisions by the area's size
    // have something to work with.
    EXPECT_EQ(ScreenSpace::bounds(screens({})), QRectF(0, 0, 1440, 900));
    EXPECT_EQ(ScreenSpace::bounds(screens({{0, 0, 1440, 900}})), QRectF(0, 0, 1440, 900));
    // A 1920 × 1080 screen to the right, top edges level.
    EXPECT_EQ(ScreenSpace::bounds(screens({{0, 0, 1440, 900}, {1440, 0, 1920, 1080}})), QRectF(0, 0, 3360, 1080));
    // A second screen above the main one.
    EXPECT_EQ(ScreenSpace::bounds(screens({{0, 0, 1440, 900}, {0, -900, 1440, 900}})), QRectF(0, -900, 1440, 1800));
}

TEST_F(SmallViews, ThumbnailKeepsTheAspectRatioOfTheScreens)
{
    const QSizeF offered(120, 80);
    struct Case {
        QRectF area;
        QRectF expected;
    };
    // The smaller of the two scales wins and the rest is split evenly. For 1920 × 1080 the width
    // gives 120 / 1920 = 0.0625, hence a height of 67.5 and a top margin of (80 - 67.5) / 2 =
    // 6.25. For the stacked screens the height limits: 80 / 1800 makes the width 64 and the left
    // margin 28.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {0, 6.25, 120, 67.5}},    // 16:9 in a wider frame: full width
        {{0, 0, 3840, 1080}, {0, 23.125, 120, 33.75}}, // two screens side by side: half the height
        {{0, -900, 1440, 1800}, {28, 0, 64, 80}},      // two screens stacked: full height
        {{0, 0, 1440, 900}, {0, 2.5, 120, 75}},        // no screen: ratio 1.6
    };
    for (const Case& c : cases) {
        const QRectF fitted = LayoutThumbnail::fitted(offered, c.area);
        EXPECT_NEAR(fitted.width() / fitted.height(), c.area.width() / c.area.height(), 1e-9);
        EXPECT_NEAR(fitted.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(fitted.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(fitted.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(fitted.height(), c.expected.height(), 1e-9);
    }

    // A window above the main screen lands in the upper half; a 0 × 0 window is still 3 × 3.
    WindowSnapshot above;
    above.x = 0;
    above.y = -450;
    above.width = 720;
    above.height = 300;
    // The area starts at -900, so the window's top is 450 below it and lands at 450 × 80 / 1800 =
    // 20. Its height becomes about 13.3, which ends above 40, where the main screen begins.
    const QRectF rect = LayoutThumbnail::windowRect(above, QSizeF(64, 80), QRectF(0, -900, 1440, 1800));
    EXPECT_NEAR(rect.y(), 20, 1e-9);
    EXPECT_LT(rect.bottom(), 40);
    WindowSnapshot tiny;
    tiny.x = 720;
    tiny.y = 450;
    // The position still scales normally, 720 to 72 and 450 to 45; only the size is raised to the
    // minimum.
    EXPECT_EQ(LayoutThumbnail::windowRect(tiny, QSizeF(144, 90), QRectF(0, 0, 1440, 900)), QRectF(72, 45, 3, 3));
}

TEST_F(SmallViews, ThumbnailDrawsWindowsOnTheScreenArea)
{
    WindowSnapshot left;
    left.width = 720;
    left.height = 900;
    LayoutThumbnail thumbnail({left}, true, nullptr, [] { return QRectF(0, 0, 1440, 900); });
    // 160 × 100 has the same ratio as 1440 × 900, so the screen area fills the thumbnail without
    // side margins and the window covers x from 0 to 80. The two points probed below are the
    // middles of the left and the right half.
    thumbnail.resize(160, 100);
    QImage image(thumbnail.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    // DrawChildren without the window background flag leaves the white fill wherever the thumbnail
    // itself paints nothing.
    thumbnail.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Comparing names leaves the alpha channel out, since name() gives only red, green and blue.
    EXPECT_EQ(image.pixelColor(40, 50).name(), Brand::purple().name()) << "the highlighted window";
    EXPECT_NE(image.pixelColor(120, 50).name(), Brand::purple().name()) << "the empty screen area";
}

TEST_F(SmallViews, HoverRowTakesClicksAnywhereAndTintsOnlyWhileHovered)
{
    int clicks = 0;
    // Logs the flag of each call to the content builder, which shows both when the row rebuilds
    // its content and for which state.
    QList<bool> builtWith;
    HoverRow row([&clicks] { ++clicks; },
                 [&builtWith](bool hovering) {
                     builtWith.append(hovering);
                     auto* label = new QLabel(QStringLiteral("Undo"));
                     label->setTextFormat(Qt::PlainText);
                     return label;
                 });
    row.resize(300, row.sizeHint().height());
    row.show();
    EXPECT_EQ(builtWith, QList<bool>{false});

    // Far right of the row, past the content.
    const QPointF far(290, row.height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, far, row.mapToGlobal(far), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A release event no longer lists the released button among those held, hence NoButton beside
    // LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, far, row.mapToGlobal(far), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent delivers at once, so the count can be checked without running the event loop.
    QApplication::sendEvent(&row, &press);
    QApplication::sendEvent(&row, &release);
    EXPECT_EQ(clicks, 1);

    // Paints the row on a transparent image and returns the alpha near its right edge, away from
    // the label. Without the window background flag, anything above 0 there was painted by the row
    // itself.
    auto tintAt = [&row] {
        QImage image(row.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        row.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return qAlpha(image.pixel(row.width() - 10, row.height() / 2));
    };
    EXPECT_EQ(tintAt(), 0);
    QEnterEvent enter(far, far, row.mapToGlobal(far));
    QApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.isHovering());
    EXPECT_GT(tintAt(), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&row, &leave);
    EXPECT_FALSE(row.isHovering());
    EXPECT_EQ(tintAt(), 0);
    // Three builds in all: one at construction, one on entering and one on leaving. The click
    // caused none.
    EXPECT_EQ(builtWith, (QList<bool>{false, true, false}));
}

TEST_F(SmallViews, EverySymbolOfTheTableHasAnIconInTheInstalledTheme)
{
    for (const QString& symbol : SymbolIcons::symbols()) {
        EXPECT_TRUE(SymbolIcons::isSymbolName(symbol)) << symbol.toStdString();
        EXPECT_FALSE(SymbolIcons::icon(symbol).isNull()) << symbol.toStdString();
    }
    // An unknown name still yields an icon, so a caller gets something to draw; isSymbolName is
    // the way to tell the two cases apart.
    EXPECT_FALSE(SymbolIcons::icon(QStringLiteral("no.such.symbol")).isNull()) << "the generic application icon";
    EXPECT_FALSE(SymbolIcons::isSymbolName(QStringLiteral("💻")));
    const QString symbol = QStringLiteral("gearshape.fill");
    const QImage image = SymbolIcons::picture(symbol, 16, Qt::red, 1).toImage();
    ASSERT_EQ(image.size(), QSize(16, 16));
    // Whether the icon is symbolic depends on the installed theme. A full-colour icon keeps its
    // own colours, so for that one only the presence of paint is checked.
    const bool symbolic = SymbolIcons::isSymbolic(SymbolIcons::icon(symbol));
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ++painted;
            if (symbolic) {
                // In premultiplied pixels the red part of pure red equals the alpha: half covered,
                // both are about 128. The equality therefore holds on soft edges too.
                EXPECT_EQ(qRed(pixel), qAlpha(pixel)) << "a symbolic icon takes the text colour";
            }
        }
    }
    // Without this check a fully transparent picture would pass, because the loop skips its
    // pixels.
    EXPECT_GT(painted, 0);
}

TEST(DesktopAppearance, ReadsTheDarkPreferenceFromWhatTheDesktopPublishes)
{
    struct Case {
        const char* variable;
        const char* scheme;
        const char* theme;
        // Empty means that none of the three sources says anything, which differs from a definite
        // "not dark".
        std::optional<bool> dark;
    };
    // The sources rank in the order of the columns: the variable, then the colour scheme, then the
    // theme name. A scheme of "default" decides nothing, so "Adwaita-dark" gives true and
    // "Adwaita" gives false, while "prefer-light" overrules a dark theme name.
    const Case cases[] = {
        {"", "", "", std::nullopt},
        {"Adwaita:dark", "", "", true},
        {"Adwaita", "prefer-dark", "", false}, // the variable wins
        {"", "prefer-dark", "Adwaita", true},
        {"", "prefer-light", "Adwaita-dark", false},
        {"", "default", "Adwaita-dark", true},
        {"", "default", "Adwaita", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopAppearance::darkFrom(QString::fromUtf8(c.variable), QString::fromUtf8(c.scheme),
                                              QString::fromUtf8(c.theme)),
                  c.dark)
            << c.variable << "|" << c.scheme << "|" << c.theme;
}

} // namespace

#include "ui/KeyHint.h"
#include "ui/MenuLine.h"

namespace {

// A hot-key hint in the menus' and the mode rows' font: every sign stands apart from the
// next (the option sign is wider than its advance in monospaced fonts), and the control sign
// is not a speck beside the letter.
TEST(KeySigns, EverySignOfAHintStandsApartAndTheControlSignIsNotASpeck)
{
    ensureApplication();
    for (const QString& keys : {QStringLiteral("⌃⌥M"), QStringLiteral("⌃⌥S"), QStringLiteral("⌃⌥Z"), QStringLiteral("⌃⌥⇧1")}) {
        SCOPED_TRACE(keys.toStdString());
        MenuLine line(QStringLiteral("gearshape"), QStringLiteral("Find a mode…"), keys);
        QLabel* hint = line.shortcutLabel();
        ASSERT_NE(hint, nullptr);
        // Fixed black on white gives the ink search a clear contrast that doesn't depend on the
        // scheme in use.
        QPalette colours = hint->palette();
        colours.setColor(QPalette::Window, Qt::white);
        colours.setColor(QPalette::PlaceholderText, Qt::black);
        hint->setPalette(colours);
        hint->setAutoFillBackground(true);
        hint->resize(hint->sizeHint() + QSize(4, 0));
        const QImage image = hint->grab().toImage();
        // The corner pixel serves as the background colour, so no sign may reach into it.
        const QRgb ground = image.pixel(0, 0);
        // A run is a stretch of neighbouring columns with ink. Signs that touch would merge into
        // one run, so "⌃⌥M" must give exactly three and "⌃⌥⇧1" four. The assertion also keeps
        // first() and last() off an empty list.
        const QList<std::pair<int, int>> runs = inkRuns(image, image.rect(), ground);
        ASSERT_EQ(runs.size(), KeyCaps::caps(keys).size());
        const int letter = inkHeight(image, image.rect(), runs.last().first, runs.last().second, ground);
        // Integer form of "at least 40 percent": beside a letter 10 pixels high, the control sign
        // must be 4 pixels high or more. The first run is the control sign and the last one the
        // letter or digit.
        EXPECT_GE(inkHeight(image, image.rect(), runs.first().first, runs.first().second, ground) * 10, letter * 4);
    }
}

// The key caps of the General page: the control sign's ink is not a speck beside the letter's.
TEST(KeySigns, TheControlSignFillsItsKeyCap)
{
    ensureApplication();
    KeyCaps caps(QStringLiteral("⌃⌥M"));
    QPalette colours = Appearance::palette(Appearance::Scheme::light);
    caps.setPalette(colours);
    caps.setAutoFillBackground(true);
    caps.resize(caps.sizeHint());
    QImage image = caps.grab().toImage();
    const QList<QRectF> rects = caps.capRects();
    ASSERT_EQ(rects.size(), 3);
    // Ink inside each cap, away from its outline.
    auto capInk = [&image](const QRectF& cap) {
        // Three pixels come off every side so that the cap's outline isn't counted as ink.
        const QRect inside = cap.toAlignedRect().adjusted(3, 3, -3, -3);
        return inkHeight(image, inside, inside.left(), inside.right(), image.pixel(0, 0));
    };
    // The same 40 percent rule as for the hints, here between the first cap with the control sign
    // and the third with the letter.
    EXPECT_GE(capInk(rects[0]) * 10, capInk(rects[2]) * 4);
}

} // namespace
