#include "support/LayoutChecks.h"
#include "support/TestApplication.h"

#include "ui/Appearance.h"
#include "ui/Widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <memory>

namespace {

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }
};

QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The most strongly inked pixel of a picture on white: the one furthest from white.
QColor strongestInk(const QImage& image)
{
    QColor strongest = Qt::white;
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const int away = (255 - pixel.red()) + (255 - pixel.green()) + (255 - pixel.blue());
            if (away > most) {
                most = away;
                strongest = pixel;
            }
        }
    }
    return strongest;
}

TEST_F(WidgetsTest, PlainLabelShowsMarkupAsWrittenInTheColourAndWrappingAsked)
{
    const QString markup = QStringLiteral("<b>Deep work</b> &amp; <i>reading</i> with a few more words to wrap");
    QFont font;
    font.setPixelSize(20);
    font.setBold(true);
    const int fullWidth = QFontMetrics(font).horizontalAdvance(markup);

    struct Case {
        Widgets::LabelStyle style;
        bool withParent;
    };
    const Case cases[] = {
        {{}, false},
        {{.secondary = true}, true},
        {{.wraps = true}, false},
        {{.secondary = true, .wraps = true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "secondary " << c.style.secondary << ", wraps " << c.style.wraps);
        QWidget parent;
        // Goes before the parent: deleting a child takes it off its parent's list.
        const std::unique_ptr<QLabel> label(
            Widgets::plainLabel(markup, font, c.style, c.withParent ? &parent : nullptr));
        EXPECT_EQ(label->parentWidget(), c.withParent ? &parent : nullptr);

        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), markup);
        EXPECT_EQ(label->font(), font);
        EXPECT_EQ(label->minimumSizeHint().width() < fullWidth, c.style.wraps) << "a wrapping label can be narrower";

        // The two text colours told apart: the main one black, the secondary one red.
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, Qt::black);
        colours.setColor(QPalette::PlaceholderText, Qt::red);
        label->setPalette(colours);
        label->resize(label->sizeHint());
        const QColor ink = strongestInk(render(*label));
        if (c.style.secondary)
            EXPECT_GT(ink.red(), 200) << ink.name().toStdString();
        else
            EXPECT_LT(ink.red(), 60) << ink.name().toStdString();
    }
}

TEST_F(WidgetsTest, DividerIsOnePixelLineInTheMidColour)
{
    std::unique_ptr<QFrame> divider(Widgets::divider());
    QPalette colours = divider->palette();
    colours.setColor(QPalette::Mid, Qt::blue);
    divider->setPalette(colours);
    divider->resize(40, 10); // the fixed height wins
    EXPECT_EQ(divider->height(), 1);
    const QImage picture = render(*divider);
    for (int x : {0, 20, 39})
        EXPECT_EQ(picture.pixelColor(x, 0), QColor(Qt::blue)) << x;
}

TEST_F(WidgetsTest, APickerTakesTheWheelOnlyOnceFocused)
{
    QWidget form;
    auto* column = new QVBoxLayout(&form);
    auto* picker = new QComboBox;
    picker->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    Widgets::ignoreWheelUnlessFocused(picker);
    column->addWidget(picker);
    auto* other = new QComboBox;
    column->addWidget(other);
    form.show();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();

    // Whether the picker took the wheel turned down over it.
    const auto turnWheelDown = [picker] {
        const QPointF at(picker->width() / 2.0, picker->height() / 2.0);
        QWheelEvent wheel(at, picker->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(picker, &wheel);
        return wheel.isAccepted();
    };

    other->setFocus();
    // Left unaccepted, the wheel of the mouse goes on to the parent, which scrolls the form.
    EXPECT_FALSE(turnWheelDown());
    EXPECT_EQ(picker->currentIndex(), 0) << "the value stays while the picker has no focus";

    picker->setFocus();
    ASSERT_TRUE(picker->hasFocus());
    EXPECT_TRUE(turnWheelDown());
    EXPECT_EQ(picker->currentIndex(), 1) << "a focused picker takes the wheel";
}

// A picker fitted to its shown choice draws that choice, icon and text, as it does with room to
// spare: nothing of it is cut at the arrow.
TEST_F(WidgetsTest, APickerFittedToItsShownChoiceShowsItWhole)
{
    QPixmap square(16, 16);
    square.fill(Qt::red);
    for (const bool withIcon : {false, true}) {
        SCOPED_TRACE(withIcon ? "with an icon" : "text only");
        QComboBox picker;
        picker.addItem(withIcon ? QIcon(square) : QIcon(), QStringLiteral("Only when I choose it"));
        Widgets::fitShownChoice(&picker);
        const int least = picker.minimumWidth();
        const int height = picker.sizeHint().height();
        const auto field = [&picker] {
            QStyleOptionComboBox option;
            option.initFrom(&picker);
            return picker.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &picker);
        };

        picker.resize(least + 200, height);
        const QImage roomy = render(picker);
        // The last column the choice inks, against a column of the empty field near the arrow.
        const int empty = field().right() - 2;
        int last = 0;
        for (int x = 0; x < empty; ++x) {
            for (int y = 0; y < height; ++y)
                last = roomy.pixel(x, y) != roomy.pixel(empty, y) ? x : last;
        }
        ASSERT_GT(last, 100);

        picker.resize(least, height);
        const QImage fitted = render(picker);
        EXPECT_LT(last, field().right());
        EXPECT_TRUE(fitted.copy(0, 0, last + 1, height) == roomy.copy(0, 0, last + 1, height))
            << "the choice is drawn as with room to spare";
    }
}

// The style draws a scroll bar's handle nearly in the window's colour in the light look: a
// tinted one stands out from the window in either look, and follows a change of look.
TEST_F(WidgetsTest, ATintedScrollBarsHandleStandsOutInEitherLook)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    auto* tall = new QWidget;
    tall->setFixedSize(100, 2000);
    area->setWidget(tall);
    layout->addWidget(area);
    Widgets::tintScrollBar(area);
    window.resize(200, 300);
    window.show();
    for (const Appearance::Scheme scheme :
         {Appearance::Scheme::light, Appearance::Scheme::dark, Appearance::Scheme::light}) {
        SCOPED_TRACE(scheme == Appearance::Scheme::dark ? "dark" : "light");
        Appearance::apply(window, scheme);
        ASSERT_TRUE(LayoutChecks::settle(window));
        const QImage image = window.grab().toImage();
        const QScrollBar* bar = area->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        // The handle is at the top, at least 32 tall.
        const QPoint onHandle = bar->mapTo(&window, QPoint(bar->width() / 2, 16));
        EXPECT_GE(LayoutChecks::contrast(image.pixelColor(onHandle), Appearance::palette(scheme).color(QPalette::Window)),
                  1.5);
    }
}

// A text cut at every width, at its end, its start and its middle: it fits, shows the text's
// own letters around one ellipsis and never a blank beside the ellipsis, also at the widths
// where the cut falls next to a blank between words.
TEST_F(WidgetsTest, ACutTextLeavesNoBlankBesideItsEllipsis)
{
    const QString text = QStringLiteral("Menulis laporan mingguan untuk tim desain");
    const QFontMetricsF metrics(QApplication::font());
    const QChar ellipsis(0x2026);
    for (const Qt::TextElideMode mode : {Qt::ElideRight, Qt::ElideLeft, Qt::ElideMiddle}) {
        SCOPED_TRACE(int(mode));
        int besideBlank = 0;
        for (qreal width = metrics.horizontalAdvance(ellipsis); width <= metrics.horizontalAdvance(text) + 1; width += 0.5) {
            const QString plain = metrics.elidedText(text, mode, width);
            const qsizetype at = plain.indexOf(ellipsis);
            if (at >= 0 && ((at > 0 && plain[at - 1].isSpace()) || (at + 1 < plain.size() && plain[at + 1].isSpace())))
                ++besideBlank;
            const QString shown = Widgets::elided(text, metrics, width, mode);
            SCOPED_TRACE(shown.toStdString());
            EXPECT_LE(metrics.horizontalAdvance(shown), width);
            if (shown == text)
                continue;
            const qsizetype cut = shown.indexOf(ellipsis);
            ASSERT_GE(cut, 0);
            EXPECT_EQ(shown.count(ellipsis), 1);
            const QString before = shown.left(cut);
            const QString after = shown.mid(cut + 1);
            EXPECT_TRUE(text.startsWith(before) && text.endsWith(after));
            EXPECT_FALSE(!before.isEmpty() && before.back().isSpace());
            EXPECT_FALSE(!after.isEmpty() && after.front().isSpace());
        }
        EXPECT_GT(besideBlank, 0) << "no width cuts next to a blank";
    }
}

} // namespace
