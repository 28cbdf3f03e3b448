// Every place that writes a hot key draws its signs one way: each sign in columns of its own
// with a clear gap to the next, the control sign as tall as the option sign.

#include "support/InkColumns.h"
#include "support/TestApplication.h"

#include "core/Localized.h"
#include "settings/ShortcutKeys.h"
#include "ui/Appearance.h"
#include "ui/Brand.h"
#include "ui/HUDContent.h"
#include "ui/KeyCaps.h"
#include "ui/MenuLine.h"
#include "ui/PaletteRow.h"
#include "ui/StepRow.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// `widget` drawn alone on white, in the light look, at its size hint or at `width`.
QImage onWhite(QWidget& widget, int width = 0)
{
    QPalette colours = Appearance::palette(Appearance::Scheme::light);
    colours.setColor(QPalette::Window, Qt::white);
    widget.setPalette(colours);
    // Without this a child widget may leave its background unpainted, and the measuring needs a
    // plain white ground.
    widget.setAutoFillBackground(true);
    // Style and font must be settled before the size hint is read, or the widget could be drawn at
    // the wrong size.
    widget.ensurePolished();
    // Zero for `width` means the hint's own width; the height comes from the hint in both cases.
    widget.resize(width > 0 ? width : widget.sizeHint().width(), widget.sizeHint().height());
    return widget.grab().toImage();
}

// The label among `widget`'s children that shows `text`.
QLabel* labelShowing(const QWidget& widget, const QString& text)
{
    // Compares the whole text, not a part of it, and returns the first match, or null when no
    // label has it.
    for (QLabel* label : widget.findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// Where a hot key was drawn: the picture, the part of it to look at, and how.
struct Drawn {
    // `area` is in the coordinates of `image`, and `font` is the one the keys were drawn in.
    QImage image;
    QRect area;
    QFont font;
    // The places below all keep this default, so each of their texts has to finish with the hot
    // key.
    KeysAt at = KeysAt::end;
};

// A label of `owner` that shows `text`, drawn on white with the rest of its owner.
Drawn labelIn(QWidget& owner, const QString& text)
{
    // Lays the owner out first, so the label has its final size when it is drawn.
    owner.adjustSize();
    QLabel* label = labelShowing(owner, text);
    // An empty result carries a null image, which the test reports as "nothing drawn".
    if (!label)
        return {};
    QPalette colours = Appearance::palette(Appearance::Scheme::light);
    colours.setColor(QPalette::Window, Qt::white);
    owner.setPalette(colours);
    // The label paints its own white ground, since the picture is taken of the label alone.
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Window);
    const QImage image = label->grab().toImage();
    return {image, image.rect(), label->font()};
}

TEST(KeySignPlaces, EverySignOfAHotKeyHasItsOwnColumnsWhereverAKeyIsWritten)
{
    // Each entry draws its own widget and hands it to `keep`, which owns it until the entry has
    // been checked.
    ensureApplication();
    struct Place {
        const char* name;
        QString keys;
        std::function<Drawn(std::unique_ptr<QWidget>&)> draw;
    };
    const QString modeHint = QStringLiteral("⌃⌥1");
    const QList<Place> places{
        {"the popover's hint", QStringLiteral("⌃⌥M"),
         [](std::unique_ptr<QWidget>& keep) {
             auto* line = new MenuLine(QStringLiteral("magnifyingglass"), QStringLiteral("Find a mode…"),
                                       QStringLiteral("⌃⌥M"));
             keep.reset(line);
             QLabel* hint = line->shortcutLabel();
             // Draws the hint label by itself, so neither the line's symbol nor its title can
             // count as ink.
             const QImage image = onWhite(*hint);
             return Drawn{image, image.rect(), hint->font()};
         }},
        {"the quick switcher's hint", modeHint,
         [modeHint](std::unique_ptr<QWidget>& keep) {
             auto* row = new PaletteRow(QStringLiteral("Coding"), std::nullopt, modeHint, true, {}, false,
                                        [] { return QRectF(0, 0, 1440, 900); });
             keep.reset(row);
             // At a width of 360 the area looked at runs from x = 260 to the right edge, 100
             // pixels wide.
             const QImage image = onWhite(*row, 360);
             // The hint keeps to the row's right end, far from the short name.
             return Drawn{image, QRect(row->width() - 100, 0, 100, row->height()),
                          Brand::font(11, QFont::Normal, Brand::Design::monospaced)};
         }},
        {"the quick switcher's hint under ⌃⌥⇧", QStringLiteral("⌃⌥⇧2"),
         [](std::unique_ptr<QWidget>& keep) {
             auto* row = new PaletteRow(QStringLiteral("Meeting"), std::nullopt, QStringLiteral("⌃⌥⇧2"), true, {},
                                        false, [] { return QRectF(0, 0, 1440, 900); });
             keep.reset(row);
             const QImage image = onWhite(*row, 360);
             // The hint keeps to the row's right end, far from the short name.
             return Drawn{image, QRect(row->width() - 100, 0, 100, row->height()),
                          Brand::font(11, QFont::Normal, Brand::Design::monospaced)};
         }},
        {"the banner's subtitle", modeHint,
         [](std::unique_ptr<QWidget>& keep) {
             keep = std::make_unique<HUDContent>(QStringLiteral("Coding saved"),
                                                 localized(QStringLiteral("Switch to it with ⌃⌥%d"), qint64(1)));
             // The label is found by its text, so this must be built with the same message and
             // number as the text given to the banner.
             return labelIn(*keep, localized(QStringLiteral("Switch to it with ⌃⌥%d"), qint64(1)));
         }},
        {"the banner's title", QStringLiteral("⌃⌥4"),
         [](std::unique_ptr<QWidget>& keep) {
             const QString title = localized(QStringLiteral("No mode on ⌃⌥%d"), qint64(4));
             keep = std::make_unique<HUDContent>(title, localized(QStringLiteral("Save a mode first with ⌃⌥S")));
             return labelIn(*keep, title);
         }},
        {"the banner's subtitle naming S", QStringLiteral("⌃⌥S"),
         [](std::unique_ptr<QWidget>& keep) {
             const QString subtitle = localized(QStringLiteral("Save a mode first with ⌃⌥S"));
             keep = std::make_unique<HUDContent>(localized(QStringLiteral("No mode on ⌃⌥%d"), qint64(4)), subtitle);
             return labelIn(*keep, subtitle);
         }},
        {"a welcome step's sentence", modeHint,
         [](std::unique_ptr<QWidget>& keep) {
             StepRow::Step step;
             step.number = 3;
             step.title = QStringLiteral("Try a shortcut");
             step.detail = QStringLiteral("Then press ⌃⌥1");
             auto* row = new StepRow(step);
             keep.reset(row);
             // Set before labelIn adjusts the size, which then has to keep to 360 pixels.
             row->setFixedWidth(360);
             return labelIn(*row, QStringLiteral("Then press ⌃⌥1"));
         }},
        {"a welcome step's help", QStringLiteral("⌃⌥S"),
         [](std::unique_ptr<QWidget>& keep) {
             StepRow::Step step;
             step.number = 2;
             step.title = QStringLiteral("Save your first mode");
             step.detail = QStringLiteral("Arrange them.");
             step.help = QStringLiteral("It doesn't work: ⌃⌥S");
             auto* row = new StepRow(step);
             keep.reset(row);
             row->setFixedWidth(360);
             return labelIn(*row, QStringLiteral("It doesn't work: ⌃⌥S"));
         }},
        {"the note on a taken key", QStringLiteral("⌃⌥←"),
         [](std::unique_ptr<QWidget>& keep) {
             auto* keys = new ShortcutKeys({{200, QStringLiteral("←")}}, false);
             keep.reset(keys);
             // The key with id 200 is also in the refused set, and that makes the row show its
             // note with the key at the end.
             keys->refresh(ShortcutModifier::ctrlOpt, {200});
             // Reads the text from the note itself, so the test does not depend on how the note is
             // worded.
             return labelIn(*keys, keys->note()->text());
         }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        std::unique_ptr<QWidget> keep;
        const Drawn drawn = place.draw(keep);
        // Ends the whole test, so places further down the list are not tried after a failure here.
        ASSERT_FALSE(drawn.image.isNull()) << "nothing drawn";
        // The white that onWhite and labelIn paint behind the text; other colours count as ink.
        const QRgb ground = qRgb(255, 255, 255);
        const std::optional<std::string> fault =
            keySignsFault(drawn.image, drawn.area, ground, place.keys, drawn.font, drawn.at);
        EXPECT_FALSE(fault) << *fault;
    }
}

// The General page's key caps: one sign in each, the control sign as tall as the option sign.
TEST(KeySignPlaces, EachKeyCapHoldsOneSignAsTallAsTheOthers)
{
    ensureApplication();
    // Super is a word but takes a single cap, so ⌃⌥SuperS makes four: ⌃, ⌥, Super and S.
    const QList<std::pair<QString, qsizetype>> cases{
        {QStringLiteral("⌃⌥1"), 3}, {QStringLiteral("⌃⌥⇧←"), 4}, {QStringLiteral("⌃⌥SuperS"), 4}};
    for (const auto& [keys, count] : cases) {
        SCOPED_TRACE(keys.toStdString());
        KeyCaps caps(keys);
        const QImage image = onWhite(caps);
        // Read after drawing, when the widget has its final size, so the rectangles match the
        // picture.
        const QList<QRectF> rects = caps.capRects();
        ASSERT_EQ(rects.size(), count);
        QList<int> heights;
        for (const QRectF& cap : rects) {
            // Three pixels come off each side to leave out the cap's border. The corner of what
            // remains gives the cap's own fill colour.
            const QRect inside = cap.toAlignedRect().adjusted(3, 3, -3, -3);
            // At least one run of inked columns must be there, so an empty cap fails before its
            // height is used.
            const QList<std::pair<int, int>> runs = inkRuns(image, inside, image.pixel(inside.topLeft()));
            ASSERT_FALSE(runs.isEmpty());
            heights.append(inkHeight(image, inside, inside.left(), inside.right(), image.pixel(inside.topLeft())));
        }
        // ⌃ must reach three quarters of the height of ⌥, in whole numbers to avoid rounding. If ⌥
        // is 8 px tall, 6 px passes because 24 >= 24, and 5 px fails because 20 < 24.
        EXPECT_GE(heights[0] * 4, heights[1] * 3) << "⌃ " << heights[0] << " px, ⌥ " << heights[1] << " px";
    }
}

} // namespace
