/*
 * Puts the interface's small views on one sheet, in several states each, and saves a picture of it
 * for the light and the dark scheme. The sheet is a single column: every block below builds one
 * row and adds it, and Qt's parent links then make the sheet the owner of the views. States such
 * as pressed or hovered are set directly, since no input reaches a picture. The checks cover only
 * that a picture exists, shows the scheme's background and can be saved; the details are for
 * people to look at.
 */
#include "support/TestApplication.h"

#include "modes/Layout.h"
#include "modes/Mode.h"
#include "support/Renders.h"
#include "ui/Appearance.h"
#include "ui/Brand.h"
#include "ui/Callout.h"
#include "ui/HUDContent.h"
#include "ui/HoverRow.h"
#include "ui/IconTile.h"
#include "ui/KeyCaps.h"
#include "ui/LayoutThumbnail.h"
#include "ui/NBButton.h"
#include "ui/NBCard.h"
#include "ui/PageHeader.h"
#include "ui/RowLabel.h"
#include "ui/SectionTitle.h"
#include "ui/SnapGlyph.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Makes a label without a parent; the layout or the wrapping card it is put into becomes its
// owner. The format is set before the text, so the text is never taken for markup.
QLabel* plain(const QString& text, int padding = 0)
{
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setContentsMargins(padding, padding, padding, padding);
    return label;
}

WindowSnapshot window(const QString& app, double x, double y, double width, double height)
{
    WindowSnapshot snapshot;
    snapshot.bundleID = app;
    // The identifier doubles as the name, as the sheet needs no separate one.
    snapshot.appName = app;
    snapshot.x = x;
    snapshot.y = y;
    snapshot.width = width;
    snapshot.height = height;
    return snapshot;
}

// A three-window mode resolved for one 1920 × 1080 screen, as every thumbnail gets it.
QList<WindowSnapshot> threeWindowPreview(const ScreenList& screens)
{
    Mode mode;
    mode.name = QStringLiteral("Deep work");
    // One window fills the left half and two share the right half, each 540 high, so together they
    // cover the 1920 × 1080 screen without a gap.
    mode.windows = {window(QStringLiteral("code"), 0, 0, 960, 1080), window(QStringLiteral("firefox"), 960, 0, 960, 540),
                    window(QStringLiteral("org.gnome.Terminal"), 960, 540, 960, 540)};
    return Layout::previewWindows(mode, screens, 8);
}

// Every piece of the look on one sheet.
std::unique_ptr<QWidget> styleSheet(Appearance::Scheme scheme)
{
    auto sheet = std::make_unique<QWidget>();
    // The scheme is set on the top widget, from which the views added below inherit their palette.
    Appearance::apply(*sheet, scheme);
    auto* column = new QVBoxLayout(sheet.get());
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);

    column->addWidget(new PageHeader(QStringLiteral("Modes"), QStringLiteral("Save window arrangements and switch between them with one key."),
                                     QStringLiteral("rectangle.3.group"), Brand::lilac()));

    column->addWidget(Brand::label(QStringLiteral("Modes")));
    auto* cards = new QHBoxLayout;
    cards->setSpacing(8);
    // Lavender and card fills are asked for with this palette and can follow the scheme. Yellow
    // takes no palette, which is why the label on it gets an ink colour of its own.
    const QPalette colours = Appearance::palette(scheme);
    QLabel* warning = plain(QStringLiteral("Warning banner"), 10);
    // Works on a copy of the label's palette, so only the text colour changes.
    QPalette onYellow = warning->palette();
    onYellow.setColor(QPalette::WindowText, Brand::yellowInk());
    warning->setPalette(onYellow);
    cards->addWidget(NBCard{Brand::yellow(), 8, 3, 2}.wrap(warning));
    cards->addWidget(NBCard{Brand::lavender(colours), 8, 3, 2}.wrap(plain(QStringLiteral("Empty state"), 10)));
    cards->addWidget(NBCard{Brand::card(colours), 12, 3, 1.5}.wrap(plain(QStringLiteral("Recipe card"), 10)));
    cards->addWidget(NBCard{Brand::card(colours), 8, 2, 1.5}.wrap(plain(QStringLiteral("Link row"), 10)));
    column->addLayout(cards);

    auto* buttons = new QGridLayout;
    buttons->setSpacing(8);
    const QList<std::pair<QString, NBButtonStyle>> styles = {
        {QStringLiteral("Save mode"), NBButtonStyle{Brand::purple(), Qt::white}},
        {QStringLiteral("Use it now"), NBButtonStyle{Brand::mint(), Brand::yellowInk()}},
        {QStringLiteral("Snap"), NBButtonStyle{Brand::yellow(), Brand::yellowInk()}},
    };
    for (int i = 0; i < styles.size(); ++i) {
        // The upper grid row shows each style released and the lower one pressed, with one column
        // for each style.
        for (const bool pressed : {false, true}) {
            auto* button = new NBButton(styles[i].first, styles[i].second);
            // setDown changes only the look; it emits no click.
            button->setDown(pressed);
            buttons->addWidget(button, pressed ? 1 : 0, i);
        }
    }
    column->addLayout(buttons);

    column->addWidget(Brand::label(QStringLiteral("Small views")));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    // Two tiles take a symbol name and the third an emoji, so both kinds of sign appear on the
    // sheet.
    tiles->addWidget(new IconTile(QStringLiteral("gearshape.fill"), Brand::sky(), 22));
    tiles->addWidget(new IconTile(QStringLiteral("moon.fill"), Brand::pink(), 36));
    tiles->addWidget(new IconTile(QStringLiteral("💻"), Brand::mint(), 36));
    tiles->addWidget(new KeyCaps(QStringLiteral("⌃⌥1")));
    tiles->addWidget(new SectionTitle(QStringLiteral("Layouts"), QStringLiteral("square.grid.3x3.fill")));
    tiles->addWidget(new SectionTitle(QStringLiteral("No symbol"), std::nullopt));
    // The stretch takes up the spare width and keeps the views at the left.
    tiles->addStretch(1);
    column->addLayout(tiles);
    column->addWidget(new RowLabel(QStringLiteral("Start at login"), QStringLiteral("bolt.fill"), Brand::yellow(),
                                   QStringLiteral("Quorvant opens when you log in, so your hot keys are always ready.")));
    // The tags must be readable in the picture as typed, and without a detail text the row has a
    // title only.
    column->addWidget(new RowLabel(QStringLiteral("<b>Not bold</b>"), QStringLiteral("keyboard"), Brand::lilac(), std::nullopt));
    column->addWidget(new Callout(QStringLiteral("Hot keys need the window manager's permission; nothing moves without it."),
                                  QStringLiteral("exclamationmark.triangle.fill"), Qt::darkYellow));

    auto* glyphs = new QHBoxLayout;
    glyphs->setSpacing(8);
    // Going through the whole list gives a newly added snap action its glyph here without a change
    // to this code.
    for (const SnapAction action : SnapAction::all()) {
        auto* glyph = new SnapGlyph(action);
        glyph->setFixedSize(60, 26);
        glyphs->addWidget(NBCard{Brand::card(colours), 6, 2, 1.5}.wrap(glyph));
    }
    glyphs->addStretch(1);
    column->addLayout(glyphs);

    auto* rows = new QHBoxLayout;
    const ScreenList screen{{ScreenInfo{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)}}, 0};
    const QList<WindowSnapshot> preview = threeWindowPreview(screen);
    for (const bool highlighted : {false, true}) {
        // 96 × 54 has the same 16:9 ratio as the screen, so these two thumbnails use their full
        // frame.
        auto* thumbnail = new LayoutThumbnail(preview, highlighted, nullptr, [] { return QRectF(0, 0, 1920, 1080); });
        thumbnail->setFixedSize(96, 54);
        rows->addWidget(thumbnail);
    }
    // The same three windows on an area twice as wide: it shrinks to 96 × 27 in the middle of the
    // frame, and the windows fill only its left half.
    auto* wide = new LayoutThumbnail(preview, false, nullptr, [] { return QRectF(0, 0, 3840, 1080); });
    wide->setFixedSize(96, 54);
    rows->addWidget(wide);
    for (const bool hovered : {false, true}) {
        // The click handler is empty because nothing presses the row; the builder ignores the
        // flag, so the two rows differ only in what the row itself paints.
        auto* row = new HoverRow({}, [](bool) { return plain(QStringLiteral("Undo last switch")); });
        row->setHovering(hovered);
        rows->addWidget(row, 1);
    }
    column->addLayout(rows);

    auto* banner = new QHBoxLayout;
    // Equal stretches on both sides keep the banner in the middle at its own width.
    banner->addStretch(1);
    banner->addWidget(new HUDContent(QStringLiteral("Deep work"), QStringLiteral("3 apps arranged · 2 hidden")));
    banner->addStretch(1);
    column->addLayout(banner);
    return sheet;
}

class StyleSheetRender : public ::testing::TestWithParam<Appearance::Scheme> {
protected:
    void SetUp() override { ensureApplication(); }
};

TEST_P(StyleSheetRender, WritesTheSheetAsAPicture)
{
    const bool dark = GetParam() == Appearance::Scheme::dark;
    std::unique_ptr<QWidget> sheet = styleSheet(GetParam());
    // The width is fixed and the height follows from the contents, so a new row makes the picture
    // taller instead of squeezing the others.
    sheet->resize(720, sheet->sizeHint().height());
    sheet->show();
    const QImage image = sheet->grab().toImage();
    // Stops here on an empty image, which has no pixel to read.
    ASSERT_FALSE(image.isNull());
    // The background is the scheme's window colour.
    EXPECT_EQ(image.pixelColor(2, image.height() - 2), Appearance::palette(GetParam()).color(QPalette::Window));
    const QString path = QDir(artefactsDir()).filePath(dark ? QStringLiteral("style-dark.png") : QStringLiteral("style-light.png"));
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Appearances, StyleSheetRender,
                         ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark),
                         [](const auto& param) {
                             // The returned word becomes part of the test's name, where GoogleTest
                             // accepts only letters, digits and underscores.
                             return param.param == Appearance::Scheme::dark ? std::string("dark") : std::string("light");
                         });

} // namespace
