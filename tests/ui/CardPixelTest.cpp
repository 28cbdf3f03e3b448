/*
 * Paints cards and buttons into images and compares single pixels with the brand colours, under
 * both the light and the dark palette. The canvas starts transparent, so an alpha of 0 proves that
 * nothing was painted at a spot, and ink or fill colour proves which part was. The sizes are
 * chosen so that every sampled position follows from the face size, the border width of 2 and the
 * shadow offset of 3. The last two tests check the colours themselves and the switch of the
 * application-wide style and palette, which is put back at the end.
 */
#include "support/TestApplication.h"

#include "ui/Appearance.h"
#include "ui/Brand.h"
#include "ui/NBButton.h"
#include "ui/NBCard.h"
#include "ui/NBCardFrame.h"

#include <gtest/gtest.h>

#include <QProxyStyle>
#include <QPushButton>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Renders a widget tree on a transparent canvas, at one device pixel per logical pixel, so
// that every pixel the style does not paint stays transparent.
QImage render(QWidget& widget)
{
    // The widgets are rendered without being shown, so the polishing and layout that a show would
    // bring are done here. Without them the children could still have their initial geometry.
    widget.ensurePolished();
    if (widget.layout())
        widget.layout()->activate();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed. The default flags also draw the window background, which would
    // cover the transparent canvas and make unpainted pixels look painted.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A plain content widget of a fixed size; paints nothing itself.
QWidget* content(const QSize& size)
{
    auto* widget = new QWidget;
    widget->setFixedSize(size);
    return widget;
}

QRgb rgb(const QColor& color)
{
    // Keeps the alpha, unlike QColor::rgb(), so a pixel that compares equal is also equally
    // opaque.
    return color.rgba();
}

// Runs each test once per scheme. The ink is looked up in the scheme's palette, while the fill
// colours used here take no palette and are the same in both.
class CardPixels : public ::testing::TestWithParam<Appearance::Scheme> {
protected:
    void SetUp() override { ensureApplication(); }

    QPalette palette() const { return Appearance::palette(GetParam()); }
    QRgb ink() const { return rgb(Brand::ink(palette())); }
};

TEST_P(CardPixels, BorderLiesInsideTheFaceAndTheShadowIsHardAndOffset)
{
    // A square-cornered card shows the shadow's edges exactly; a rounded one the border's.
    const QSize size(100, 40);
    // The four card values are the fill, the corner radius, the shadow offset and the border
    // width.
    for (const qreal radius : {0.0, 8.0}) {
        SCOPED_TRACE(radius);
        NBCardFrame card(NBCard{Brand::yellow(), radius, 3, 2}, content(size));
        card.setPalette(palette());
        card.adjustSize();
        // The content is 100 by 40 and the shadow adds 3 each way: 103 by 43. The border adds
        // nothing, because it lies on the content's outer pixels.
        ASSERT_EQ(card.size(), QSize(103, 43)) << "the shadow gets room on the trailing and bottom edges";
        const QImage image = render(card);

        // The border: the outer two pixels of the face on every straight edge, then the fill.
        const int midY = size.height() / 2, midX = size.width() / 2;
        // Sampled at the middle of each edge, where a radius of 8 has no effect. The face covers
        // columns 0 to 99, so its border is columns 0 and 1 on the left and 98 and 99 on the
        // right.
        for (const QPoint p : {QPoint(0, midY), QPoint(1, midY), QPoint(99, midY), QPoint(98, midY), QPoint(midX, 0),
                               QPoint(midX, 1), QPoint(midX, 39), QPoint(midX, 38)})
            EXPECT_EQ(image.pixel(p), ink()) << p.x() << "," << p.y();
        // The first pixels inside the border: column 2 and column 97, row 2 and row 37.
        for (const QPoint p : {QPoint(2, midY), QPoint(97, midY), QPoint(midX, 2), QPoint(midX, 37)})
            EXPECT_EQ(image.pixel(p), rgb(Brand::yellow())) << p.x() << "," << p.y();

        // The shadow: the face's shape moved 3 right and 3 down, in ink, no blur. Outside the
        // face's rectangle only it is painted.
        EXPECT_EQ(qAlpha(image.pixel(101, 1)), 0) << "above the shadow, beside the face";
        EXPECT_EQ(qAlpha(image.pixel(1, 41)), 0) << "left of the shadow, below the face";
        // Columns 100 to 102 are the strip of shadow that the face, ending at column 99, leaves
        // uncovered.
        for (int x = 100; x < 103; ++x)
            EXPECT_EQ(image.pixel(x, midY), ink()) << x;
        for (int y = 40; y < 43; ++y)
            EXPECT_EQ(image.pixel(midX, y), ink()) << y;
        // Only square corners are sampled this close, since a rounded shadow is cut away at these
        // very points. Row 2 is empty and row 3 is full ink, with no half-tone between them.
        if (radius == 0) {
            // A hard edge: transparent right up to the shadow's first row and column.
            EXPECT_EQ(qAlpha(image.pixel(101, 2)), 0);
            EXPECT_EQ(image.pixel(101, 3), ink());
            EXPECT_EQ(qAlpha(image.pixel(2, 41)), 0);
            EXPECT_EQ(image.pixel(3, 41), ink());
            EXPECT_EQ(image.pixel(102, 42), ink());
        }
    }
}

TEST_P(CardPixels, NoShadowAndNoBorderTakeNoRoomAndPaintNothing)
{
    // With both shadow and border at 0 the card is exactly as large as its content, and the fill
    // reaches the outermost column and row.
    NBCardFrame card(NBCard{Brand::mint(), 8, 0, 0}, content(QSize(60, 30)));
    card.setPalette(palette());
    card.adjustSize();
    EXPECT_EQ(card.size(), QSize(60, 30));
    const QImage image = render(card);
    EXPECT_EQ(image.pixel(0, 15), rgb(Brand::mint()));
    EXPECT_EQ(image.pixel(30, 0), rgb(Brand::mint()));
}

TEST_P(CardPixels, NeighbouringCardsNeverOverlapAShadow)
{
    // With a shadow of 3 each card takes 53 by 33, so with no spacing the second face starts at
    // column 53 in a row and at row 33 in a stack.
    const QSize size(50, 30);
    for (const bool row : {true, false}) {
        SCOPED_TRACE(row ? "row" : "stack");
        QWidget container;
        container.setPalette(palette());
        QBoxLayout* layout = row ? static_cast<QBoxLayout*>(new QHBoxLayout(&container))
                                 : static_cast<QBoxLayout*>(new QVBoxLayout(&container));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Adding the cards to the container's layout makes them its children, so they are deleted
        // along with it.
        auto* first = new NBCardFrame(NBCard{Brand::sky(), 6, 3, 2}, content(size));
        auto* second = new NBCardFrame(NBCard{Brand::pink(), 6, 3, 2}, content(size));
        layout->addWidget(first);
        layout->addWidget(second);
        container.adjustSize();
        const QImage image = render(container);

        // The content rectangle is relative to its own card. Adding the card's position gives
        // container coordinates, the ones the image uses.
        const QRect secondFace = second->contentRect().translated(second->pos());
        if (row) {
            EXPECT_EQ(secondFace.left(), 53);
            // The first card's shadow fills its own room, and the second card's border starts
            // right after it.
            EXPECT_EQ(image.pixel(51, 15), ink());
            // The first face ends at column 49 and its shadow at 52. Column 53 is the second
            // card's border, and its fill starts two further on, at 55.
            EXPECT_EQ(image.pixel(53, 15), ink());
            EXPECT_EQ(image.pixel(55, 15), rgb(Brand::pink()));
            EXPECT_EQ(qAlpha(image.pixel(51, 1)), 0);
        } else {
            EXPECT_EQ(secondFace.top(), 33);
            // Row 31 lies in the shadow strip of rows 30 to 32. At column 1 the same row is empty,
            // because the shadow starts at column 3.
            EXPECT_EQ(image.pixel(25, 31), ink());
            EXPECT_EQ(qAlpha(image.pixel(1, 31)), 0) << "nothing but the shadow between the cards";
            EXPECT_EQ(image.pixel(25, 35), rgb(Brand::pink()));
        }
    }
}

TEST_P(CardPixels, APressedButtonMovesOntoItsShadow)
{
    QWidget container;
    container.setPalette(palette());
    auto* layout = new QVBoxLayout(&container);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new NBButton(QStringLiteral("Save"), NBButtonStyle{Brand::yellow(), Brand::yellowInk()});
    layout->addWidget(button);
    container.resize(120, button->sizeHint().height());
    layout->activate();
    ASSERT_EQ(button->width(), 120) << "a button spans the full width offered";
    const int w = button->width(), h = button->height();
    // The widget's height includes 3 rows of shadow room, so the face is h - 3 high and this is
    // its middle.
    const int midY = (h - 3) / 2;

    const QImage up = render(container);
    EXPECT_EQ(up.pixel(0, midY), ink()) << "border inside the face";
    EXPECT_EQ(up.pixel(2, midY), rgb(Brand::yellow()));
    // The face spans columns 0 to 116 and the shadow reaches 119, so column 118 is shadow. In row
    // 1 the same column is empty, as the shadow starts at row 3.
    EXPECT_EQ(up.pixel(w - 2, midY), ink()) << "the shadow shows beside the face";
    EXPECT_EQ(qAlpha(up.pixel(w - 2, 1)), 0);
    EXPECT_EQ(qAlpha(up.pixel(1, h - 2)), 0);

    // Only switches the look to pressed. The pressed state is drawn within the same widget size,
    // so the two images can be compared pixel by pixel.
    button->setDown(true);
    const QImage down = render(container);
    // The face moves 3 right and 3 down, so its middle is now at midY + 3. Column 1 is vacated,
    // the border takes columns 3 and 4, and the fill starts at 5.
    EXPECT_EQ(qAlpha(down.pixel(1, midY + 3)), 0) << "the face left its place";
    EXPECT_EQ(down.pixel(3, midY + 3), ink()) << "its border moved with it";
    EXPECT_EQ(down.pixel(5, midY + 3), rgb(Brand::yellow()));
    // The face lies exactly on the shadow: no ink shows beyond the border at the far edges.
    EXPECT_EQ(down.pixel(w - 1, midY + 3), ink());
    // The moved face ends at column 119 with its border on 118 and 119, so 117 must be fill. If
    // shadow still stuck out, ink would reach further in.
    EXPECT_EQ(down.pixel(w - 3, midY + 3), rgb(Brand::yellow()));
    EXPECT_EQ(down.pixel(w / 2, h - 3), rgb(Brand::yellow()));
    EXPECT_EQ(button->size(), QSize(w, h)) << "pressing does not change the layout";

    // The whole frame, shadow room included, takes the click.
    button->setDown(false);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    button->click();
    EXPECT_EQ(clicks, 1);
}

// The name function puts "light" or "dark" in the test names in place of a running index.
INSTANTIATE_TEST_SUITE_P(Appearances, CardPixels,
                         ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark),
                         [](const auto& param) {
                             return param.param == Appearance::Scheme::dark ? std::string("dark") : std::string("light");
                         });

TEST(BrandColours, FollowTheAppearanceOfThePaletteTheyAreDrawnIn)
{
    const QPalette light = Appearance::palette(Appearance::Scheme::light);
    const QPalette dark = Appearance::palette(Appearance::Scheme::dark);
    EXPECT_FALSE(Brand::isDark(light));
    EXPECT_TRUE(Brand::isDark(dark));
    // The bounds only ask for a dark ink on the light palette and a light ink on the dark one,
    // leaving the exact shades free.
    EXPECT_LT(Brand::ink(light).lightnessF(), 0.3);
    EXPECT_GT(Brand::ink(dark).lightnessF(), 0.7);
    EXPECT_EQ(Brand::lavender(light).name(), QStringLiteral("#eeedfe"));
    // QColor::name() leaves the alpha out, so it is checked separately: lavender is opaque in
    // light and lets about half of what lies beneath show through in dark.
    EXPECT_EQ(Brand::lavender(light).alphaF(), 1.0f);
    EXPECT_EQ(Brand::lavender(dark).name(), QStringLiteral("#3c3489"));
    // QColor stores the alpha as an integer, so 0.55 need not come back exactly.
    EXPECT_NEAR(Brand::lavender(dark).alphaF(), 0.55, 0.01);
    EXPECT_EQ(Brand::onLavender(light).name(), QStringLiteral("#3c3489"));
    EXPECT_EQ(Brand::onLavender(dark), QColor(Qt::white));
    EXPECT_EQ(Brand::purple().name(), QStringLiteral("#7f77dd"));
    EXPECT_EQ(Brand::yellow().name(), QStringLiteral("#fac775"));
    EXPECT_EQ(Brand::yellowInk().name(), QStringLiteral("#412402"));
    EXPECT_EQ(Brand::mint().name(), QStringLiteral("#9fe1cb"));
    EXPECT_EQ(Brand::pink().name(), QStringLiteral("#f4c0d1"));
    EXPECT_EQ(Brand::sky().name(), QStringLiteral("#b5d4f4"));
    EXPECT_EQ(Brand::lilac().name(), QStringLiteral("#cecbf6"));
}

} // namespace

namespace {

TEST(AppearanceSwitch, AForcedSchemeWinsAndAppliesFusionWithItsPalette)
{
    ensureApplication();
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    // Style and palette belong to the whole application. They are remembered here so that later
    // tests in the same process do not run under the ones applied below.
    const QPalette before = QApplication::palette();
    const QString styleBefore = QApplication::style()->name();
    // Both schemes are forced in turn, so whatever the desktop prefers, at least one round has to
    // override it.
    for (const Appearance::Scheme scheme : {Appearance::Scheme::dark, Appearance::Scheme::light}) {
        Appearance::force(scheme);
        EXPECT_EQ(Appearance::current(), scheme);
        Appearance::apply(*application);
        // Fusion, under the program's own adjustments.
        const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
        // The applied style may be a proxy around the real one. Its base style is then the one
        // whose name counts.
        const QStyle* base = proxy ? proxy->baseStyle() : QApplication::style();
        EXPECT_EQ(base->name().toLower(), QStringLiteral("fusion"));
        EXPECT_EQ(Brand::isDark(QApplication::palette()), scheme == Appearance::Scheme::dark);
    }
    // A long label gets the same room beside it as a short one has inside Fusion's least width.
    for (const QString& title : {QStringLiteral("Show welcome guide"), QStringLiteral("Change shortcut keys"),
                                 QStringLiteral("Skip for now"), QStringLiteral("Cancel")}) {
        SCOPED_TRACE(title.toStdString());
        QPushButton button(title);
        const int label = button.fontMetrics().horizontalAdvance(title);
        // What is left of the suggested width after the label's own text has to hold the side room
        // twice, once on each side. The style applied last in the loop is still in force here.
        EXPECT_GE(button.sizeHint().width() - label, 2 * Appearance::buttonSideRoom);
    }
    // An empty value lifts the forced scheme. Without this, current() could go on answering light
    // for the tests that follow.
    Appearance::force(std::nullopt);
    QApplication::setStyle(styleBefore);
    QApplication::setPalette(before);
}

} // namespace
