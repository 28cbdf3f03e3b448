#include "support/TestApplication.h"

#include "ui/WrappingRow.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

QWidget* block(int width, int height)
{
    auto* widget = new QWidget;
    widget->setFixedSize(width, height);
    return widget;
}

// A start of 120 and 50 and an end of 80, 6 apart, in rows of several widths: where 262 fit,
// one line with the end at the right edge; narrower, the end under the start, still at the
// right edge, and never narrower than the wider of the two lines.
TEST(WrappingRow, TheEndGoesUnderTheStartOnlyWhereOneLineDoesNotFit)
{
    ensureApplication();
    struct Case {
        int width;
        bool oneLine;
    };
    for (const Case& c : {Case{400, true}, Case{262, true}, Case{261, false}, Case{180, false}}) {
        SCOPED_TRACE(c.width);
        QWidget row;
        auto* layout = new WrappingRow(&row);
        layout->setSpacing(6);
        QWidget* first = block(120, 30);
        QWidget* second = block(50, 20);
        QWidget* end = block(80, 30);
        layout->addAtStart(first);
        layout->addAtStart(second);
        layout->addAtEnd(end);
        EXPECT_EQ(layout->minimumSize().width(), 176);
        EXPECT_EQ(layout->sizeHint(), QSize(262, 30));

        layout->setGeometry(QRect(0, 0, c.width, layout->heightForWidth(c.width)));
        EXPECT_EQ(layout->fitsOneLine(c.width), c.oneLine);
        EXPECT_EQ(first->geometry(), QRect(0, 0, 120, 30));
        EXPECT_EQ(second->geometry(), QRect(126, 5, 50, 20)) << "centred on its line";
        EXPECT_EQ(end->geometry().right(), c.width - 1);
        EXPECT_EQ(end->y(), c.oneLine ? 0 : 36);
        EXPECT_EQ(layout->heightForWidth(c.width), c.oneLine ? 30 : 66);
    }
}

// A hidden widget takes no room, and a row with nothing at its end never wraps.
TEST(WrappingRow, HiddenWidgetsTakeNoRoom)
{
    ensureApplication();
    QWidget row;
    auto* layout = new WrappingRow(&row);
    layout->setSpacing(6);
    QWidget* start = block(120, 30);
    QWidget* end = block(80, 30);
    layout->addAtStart(start);
    layout->addAtEnd(end);
    end->hide();
    EXPECT_EQ(layout->sizeHint(), QSize(120, 30));
    EXPECT_TRUE(layout->fitsOneLine(100));
    EXPECT_EQ(layout->heightForWidth(100), 30);
}

} // namespace
