/*
 * Checks which layout tiles the picker shows, which one is selected, and how a tile draws its
 * miniature and title. The helpers turn the shown tiles into lists of optional templates, where an
 * empty optional stands for "As arranged", so one comparison covers both membership and order.
 * Most tests drive the picker as a user would, by clicking tiles or the link, and read the tiles
 * afresh afterwards. Colours are checked on a grabbed image, while titles are checked with a paint
 * device that records text instead of drawing it.
 */
#include "support/TestApplication.h"

#include "core/Localized.h"
#include "shell/Translations.h"
#include "ui/Appearance.h"
#include "ui/Brand.h"
#include "ui/SaveModeView.h"
#include "ui/TemplatePicker.h"
#include "ui/TemplateTile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QToolButton>

#include <climits>
#include <optional>

namespace {

// Keeps the order in which the picker lists its tiles, so a tile in the wrong place fails a
// comparison just as a missing one does.
QList<std::optional<LayoutTemplate>> shownChoices(const TemplatePicker& picker)
{
    QList<std::optional<LayoutTemplate>> result;
    for (const TemplateTile* tile : picker.shownTiles())
        result.append(tile->layoutTemplate());
    return result;
}

// The empty choice goes first, as the picker is expected to show it: five templates give a list of
// six.
QList<std::optional<LayoutTemplate>> withAsArranged(const QList<LayoutTemplate>& layouts)
{
    QList<std::optional<LayoutTemplate>> result{std::nullopt};
    for (const LayoutTemplate layout : layouts)
        result.append(layout);
    return result;
}

// Finds nothing but shown tiles and gives null for the rest. The callers use the result unchecked,
// so a template outside the short list needs an expanded picker first. Two empty optionals compare
// equal, so std::nullopt finds "As arranged".
TemplateTile* tileFor(const TemplatePicker& picker, std::optional<LayoutTemplate> layout)
{
    for (TemplateTile* tile : picker.shownTiles()) {
        if (tile->layoutTemplate() == layout)
            return tile;
    }
    return nullptr;
}

// A paint device that keeps the text drawn on it, each piece with its font, and draws nothing.
class DrawnTexts final : public QPaintDevice {
public:
    struct Piece {
        QString text;
        QFont font;
    };

    explicit DrawnTexts(QSize size)
        : m_size(size)
    {
    }

    QPaintEngine* paintEngine() const override { return &m_engine; }
    const QList<Piece>& pieces() const { return m_pieces; }

protected:
    // Painting asks the device for its size and resolution before any text arrives, so these
    // answers decide the font metrics and the space a title is laid out in.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres at 96 dots per inch: 25.4 / 96 written as 254 / 960 to stay in whole
            // numbers. A width of 96 gives 25, the fraction being dropped.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // This metric is the pixel ratio multiplied by Qt's fixed scale, so the scale alone
            // means a ratio of 1, in step with the case above.
            return int(devicePixelRatioFScale());
        default:
            return 96; // the dots per inch
        }
    }

private:
    // Claims all features so that QPainter hands its calls over without emulating any of them.
    // Shapes and pixmaps are dropped, and text items land in the device's list through the
    // reference, in drawing order.
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(QList<Piece>& pieces)
            : QPaintEngine(AllFeatures)
            , m_pieces(pieces)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_pieces.append({item.text(), item.font()}); }
        Type type() const override { return User; }

    private:
        QList<Piece>& m_pieces;
    };

    QSize m_size;
    QList<Piece> m_pieces;
    // Mutable because paintEngine() is const yet must return a pointer to a non-const engine. It
    // stands after m_pieces, which it refers to, so the list is built before it and destroyed
    // after it.
    mutable Engine m_engine{m_pieces};
};

class TemplatePickerTest : public ::testing::Test {
protected:
    // Widgets can't be created before the application object exists.
    void SetUp() override { ensureApplication(); }
};

TEST_F(TemplatePickerTest, OpensWithTheShortListAndALinkToTheOthers)
{
    const QList<LayoutTemplate> shortList{LayoutTemplate::split50, LayoutTemplate::split60, LayoutTemplate::mainStack,
                                          LayoutTemplate::columns3, LayoutTemplate::grid};
    // No selection and a selection from the short list must give the same picture.
    for (const std::optional<LayoutTemplate> selection : {std::optional<LayoutTemplate>(), std::optional(LayoutTemplate::columns3)}) {
        TemplatePicker picker(selection, 2, {});
        EXPECT_EQ(shownChoices(picker), withAsArranged(shortList));
        ASSERT_NE(picker.moreButton(), nullptr);
        // Thirteen templates less the five in the short list leave eight behind the link.
        EXPECT_EQ(picker.moreButton()->text(), localized(QStringLiteral("More layouts (%d)"), qint64(8)));
        EXPECT_FALSE(picker.isExpanded());
    }
}

TEST_F(TemplatePickerTest, TheLinkRevealsAllTemplatesForGood)
{
    TemplatePicker picker(std::nullopt, 2, {});
    picker.moreButton()->click();
    EXPECT_EQ(shownChoices(picker), withAsArranged(LayoutTemplates::all()));
    EXPECT_EQ(picker.moreButton(), nullptr);
    // Choosing a template from the short list is the step that could fold the list again; the two
    // checks after it show that the expansion holds.
    tileFor(picker, LayoutTemplate::split50)->click();
    EXPECT_EQ(picker.selection(), LayoutTemplate::split50);
    // Thirteen templates and "As arranged".
    EXPECT_EQ(shownChoices(picker).size(), 14);
    EXPECT_EQ(picker.moreButton(), nullptr);
}

TEST_F(TemplatePickerTest, ASelectionOutsideTheShortListAlwaysShowsAll)
{
    // All tiles show here because of the selection alone, which is why isExpanded() stays false.
    TemplatePicker picker(LayoutTemplate::split70, 3, {});
    EXPECT_FALSE(picker.isExpanded());
    EXPECT_EQ(shownChoices(picker), withAsArranged(LayoutTemplates::all()));
    EXPECT_EQ(picker.moreButton(), nullptr);
    // Not expanded: a selection back in the short list shows the short list again.
    picker.setSelection(LayoutTemplate::grid);
    // The five of the short list and "As arranged".
    EXPECT_EQ(shownChoices(picker).size(), 6);
    EXPECT_NE(picker.moreButton(), nullptr);
}

TEST_F(TemplatePickerTest, ExactlyOneTileIsSelectedAndAClickNeverUnselects)
{
    TemplatePicker picker(LayoutTemplate::mainStack, 3, {});
    QList<std::optional<LayoutTemplate>> chosen;
    QObject::connect(&picker, &TemplatePicker::selectionChosen, [&](std::optional<LayoutTemplate> s) { chosen.append(s); });
    const auto selectedTiles = [&] {
        QList<std::optional<LayoutTemplate>> result;
        for (const TemplateTile* tile : picker.shownTiles()) {
            if (tile->isSelected())
                result.append(tile->layoutTemplate());
        }
        return result;
    };
    EXPECT_EQ(selectedTiles(), (QList<std::optional<LayoutTemplate>>{LayoutTemplate::mainStack}));

    tileFor(picker, LayoutTemplate::mainStack)->click(); // already selected
    EXPECT_EQ(picker.selection(), LayoutTemplate::mainStack);
    EXPECT_EQ(selectedTiles(), (QList<std::optional<LayoutTemplate>>{LayoutTemplate::mainStack}));
    tileFor(picker, std::nullopt)->click();
    EXPECT_EQ(picker.selection(), std::nullopt);
    EXPECT_EQ(selectedTiles(), (QList<std::optional<LayoutTemplate>>{std::nullopt}));
    tileFor(picker, std::nullopt)->click();
    // Each of the three clicks is reported, including the first and the last, which hit a tile
    // that was already selected.
    EXPECT_EQ(chosen, (QList<std::optional<LayoutTemplate>>{LayoutTemplate::mainStack, std::nullopt, std::nullopt}));
    EXPECT_EQ(selectedTiles().size(), 1);
}

TEST_F(TemplatePickerTest, MiniaturesAreDrawnForTheWindowCount)
{
    TemplatePicker picker(std::nullopt, 2, {});
    picker.expand();
    // The picker was built for two windows, so this also checks that tiles already made take over
    // a new count.
    picker.setWindowCount(5);
    const QList<QRectF> split = tileFor(picker, LayoutTemplate::split50)->unitRects();
    ASSERT_EQ(split.size(), 5);
    EXPECT_EQ(split[0], QRectF(0, 0, 0.5, 1)); // the main slot: the left half
    // The other four windows share the right half, stacked: each starts at 0.5 and is 1 / 4 = 0.25
    // high.
    for (qsizetype i = 1; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(split[i].x(), 0.5);
        EXPECT_DOUBLE_EQ(split[i].height(), 0.25);
    }
    const QList<QRectF> full = tileFor(picker, LayoutTemplate::allFull)->unitRects();
    // The list holds five equal rectangles, since every window fills the whole area.
    EXPECT_EQ(full, QList<QRectF>(5, QRectF(0, 0, 1, 1)));
    picker.setWindowCount(9);
    EXPECT_TRUE(tileFor(picker, std::nullopt)->unitRects().isEmpty()); // "As arranged" never has slots
    EXPECT_EQ(tileFor(picker, LayoutTemplate::grid)->unitRects(), LayoutTemplates::unitRects(LayoutTemplate::grid, 9));
}

TEST_F(TemplatePickerTest, SlotsSitOnePointInsideTheirPlaceAndAtLeastTwoPoints)
{
    struct Case {
        QRectF unit;
        QSizeF area;
        QRectF expected;
    };
    // The unit rectangle is scaled to the area, then drawn in by one point on each side. In the
    // second case x is 37 + 1 = 38, the width 37 - 2 = 35 and the height 6.5 - 2 = 4.5. In the
    // third the height would be 1 - 2 = -1, so it is raised to 2, while y stays at 3 + 1 = 4.
    const Case cases[] = {
        {{0, 0, 0.5, 1}, {74, 26}, {1, 1, 35, 24}},
        {{0.5, 0, 0.5, 0.25}, {74, 26}, {38, 1, 35, 4.5}},
        {{0.5, 0.75, 0.5, 0.25}, {74, 4}, {38, 4, 35, 2}}, // too flat: 2 points high
        {{0, 0, 0.01, 0.01}, {74, 26}, {1, 1, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit.x() << "," << c.unit.y());
        EXPECT_EQ(TemplateTile::slotRect(c.unit, c.area), c.expected);
    }
    // The miniature keeps 5 points free at the left, top and right: 80 - 10 = 70 wide.
    EXPECT_EQ(TemplateTile::miniatureRect(QSizeF(80, 60)), QRectF(5, 5, 70, 32));
}

TEST_F(TemplatePickerTest, TheSelectedTileIsLavenderWithPurpleSlots)
{
    for (const Appearance::Scheme scheme : {Appearance::Scheme::light, Appearance::Scheme::dark}) {
        SCOPED_TRACE(scheme == Appearance::Scheme::dark ? "dark" : "light");
        const QPalette colours = Appearance::palette(scheme);
        // On a window of the scheme, as in the picker.
        QWidget window;
        Appearance::apply(window, scheme);
        // The window is the parent and deletes the tile, so the plain pointer needs no delete.
        auto* tilePointer = new TemplateTile(LayoutTemplate::allFull, QStringLiteral("Full"), {QRectF(0, 0, 1, 1)}, &window);
        TemplateTile& tile = *tilePointer;
        tile.resize(80, tile.sizeHint().height());
        window.resize(tile.size());
        const QPoint slot(40, 5 + 16);            // the middle of the miniature
        const QPoint face(40, tile.height() - 3); // below the title, inside the border

        tile.setSelected(true);
        // The whole window is grabbed, not the tile, so that the translucent face is blended over
        // the window's colour. The points below are used as pixel positions, which holds at a
        // pixel ratio of 1.
        QImage image = window.grab().toImage();
        EXPECT_EQ(image.pixelColor(slot).rgb(), Brand::purple().rgb());
        const QColor lavender = Brand::lavender(colours);
        const QColor background = colours.color(QPalette::Window);
        // Ordinary blending of a translucent colour over an opaque one: at an alpha of 0.25 the
        // result is a quarter lavender and three quarters background.
        const QColor expectedFace = QColor::fromRgbF(
            float(lavender.redF() * lavender.alphaF() + background.redF() * (1 - lavender.alphaF())),
            float(lavender.greenF() * lavender.alphaF() + background.greenF() * (1 - lavender.alphaF())),
            float(lavender.blueF() * lavender.alphaF() + background.blueF() * (1 - lavender.alphaF())));
        const QColor seen = image.pixelColor(face);
        // Rounding to whole channel values may differ between this sum and the painter, hence the
        // margin of 2.
        EXPECT_NEAR(seen.red(), expectedFace.red(), 2);
        EXPECT_NEAR(seen.green(), expectedFace.green(), 2);
        EXPECT_NEAR(seen.blue(), expectedFace.blue(), 2);
        EXPECT_EQ(image.pixelColor(1, tile.height() / 2).rgb(), Brand::ink(colours).rgb()); // 2-point ink border

        tile.setSelected(false);
        image = window.grab().toImage();
        EXPECT_NE(image.pixelColor(slot).rgb(), Brand::purple().rgb());
        EXPECT_EQ(image.pixelColor(face).rgb(), background.rgb());
    }
}

// The save window's picker, with the short list and with all of them: every tile's title in one
// font, in either language, on one line or broken between words onto two; in English every
// title whole.
TEST_F(TemplatePickerTest, EveryTitleIsDrawnInOneFont)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale indonesian(QLocale::Indonesian, QLocale::Indonesia);
    for (const QLocale& locale : {english, indonesian}) {
        SCOPED_TRACE(locale.name().toStdString());
        // Made before the picker, whose titles are to be in this language, and destroyed after it.
        const Translations translations(locale);
        TemplatePicker picker(std::nullopt, 3, TemplatePicker::Columns{6, 10, 8});
        picker.resize(SaveModeView::width - 2 * 20, picker.sizeHint().height()); // the window's padding
        picker.show();
        for (const bool expanded : {false, true}) {
            if (expanded)
                picker.expand();
            // Lets pending layout work finish, since the tiles' sizes are read next.
            QApplication::processEvents();
            // Starts empty on each pass, so titles are compared within one list and one language,
            // not between them.
            std::optional<QFont> first;
            for (TemplateTile* tile : picker.shownTiles()) {
                SCOPED_TRACE(tile->title().toStdString());
                DrawnTexts drawn(tile->size());
                tile->render(&drawn);
                // A tile that drew no text would otherwise pass, as the loop below would have
                // nothing to check.
                ASSERT_FALSE(drawn.pieces().isEmpty());
                QStringList lines;
                for (const DrawnTexts::Piece& line : drawn.pieces()) {
                    lines.append(line.text);
                    if (!first)
                        first = line.font;
                    EXPECT_EQ(line.font.pixelSize(), first->pixelSize());
                }
                if (locale == english) {
                    // Joining with a space undoes a break between words, so a title on two lines
                    // still matches, while a shortened one doesn't.
                    EXPECT_EQ(lines.join(QLatin1Char(' ')), tile->title());
                }
            }
        }
    }
}

} // namespace
