/*
 * Renders the save window's view and the template picker to PNG pictures in the artefacts folder,
 * once per colour scheme, and checks a few facts about each picture before saving it. The windows,
 * the icon lookup and the screen are all handed in as fixed values, so the pictures show a known
 * arrangement. The fixture creates the application before each test body, because widgets and
 * icons need it. The scheme is the test parameter: it selects both the palette for rendering and
 * the file name.
 */
#include "support/TestApplication.h"

#include "support/Renders.h"
#include "ui/AppIcons.h"
#include "ui/Appearance.h"
#include "ui/SaveModeView.h"
#include "ui/SaveModel.h"
#include "ui/SymbolIcons.h"
#include "ui/TemplatePicker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QVBoxLayout>

namespace {

WindowSnapshot window(const QString& app, const QString& name, double x, double y, double width, double height)
{
    WindowSnapshot snapshot;
    snapshot.bundleID = app;
    snapshot.appName = name;
    snapshot.x = x;
    snapshot.y = y;
    snapshot.width = width;
    snapshot.height = height;
    return snapshot;
}

// Three applications, one of them not installed (it shows the generic symbol).
std::shared_ptr<SaveModel> sampleModel()
{
    SymbolIcons::icon(QStringLiteral("app")); // sets up the icon theme
    // The Notes application is left out of this table on purpose: value() then returns an empty
    // string and the lookup below falls back to the generic symbol.
    const QHash<QString, QString> themeIcons{{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("accessories-text-editor")},
                                             {QStringLiteral("firefox"), QStringLiteral("web-browser")}};
    auto model = std::make_shared<SaveModel>(
        QList<WindowSnapshot>{window(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 0, 0, 500, 560),
                              window(QStringLiteral("firefox"), QStringLiteral("Firefox"), 260, 40, 520, 420),
                              window(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 60, 80, 400, 300),
                              window(QStringLiteral("com.example.Notes"), QStringLiteral("Notes & <i>Lists</i>"), 500, 300, 300, 280)},
        [themeIcons](const QString& id) {
            const QString name = themeIcons.value(id);
            return name.isEmpty() ? SymbolIcons::icon(QStringLiteral("app")) : AppIcons::themeOrFile(name);
        });
    // The model holds four windows of three applications, since the text editor appears twice. The
    // Notes name carries an ampersand and a tag, so the picture would show it if markup were
    // interpreted.
    model->setName(QStringLiteral("Deep work"));
    return model;
}

class SaveWindowRender : public ::testing::TestWithParam<Appearance::Scheme> {
protected:
    void SetUp() override { ensureApplication(); }

    QString path(const QString& base) const
    {
        // The suffix keeps the two parameter runs from overwriting each other's picture.
        const bool dark = GetParam() == Appearance::Scheme::dark;
        return QDir(artefactsDir()).filePath(base + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    }
};

TEST_P(SaveWindowRender, WritesTheSaveWindow)
{
    const std::shared_ptr<SaveModel> model = sampleModel();
    ASSERT_EQ(model->layoutTemplate(), LayoutTemplate::mainStack);
    // One 1920 × 1080 screen with a panel at the top.
    SaveModeView view(model, {}, {}, [] {
        // The usable area starts at 32 and is 1048 high, so it ends at 1080 with the screen and
        // leaves 32 for the panel.
        return ScreenList{{ScreenInfo{QRectF(0, 0, 1920, 1080), QRectF(0, 32, 1920, 1048)}}, 0};
    });
    const QImage image = render(view, GetParam());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), SaveModeView::width);
    EXPECT_EQ(image.pixelColor(2, 2), Appearance::palette(GetParam()).color(QPalette::Window));
    EXPECT_TRUE(image.save(path(QStringLiteral("save-window")))) << path(QStringLiteral("save-window")).toStdString();
}

TEST_P(SaveWindowRender, WritesTheTemplatePicker)
{
    // Collapsed with the default choice, and expanded with a template outside the short list.
    QWidget both;
    // The layout makes both pickers children of the stack widget, which deletes them at the end of
    // the test.
    auto* column = new QVBoxLayout(&both);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);
    column->addWidget(new TemplatePicker(LayoutTemplate::mainStack, 3, TemplatePicker::Columns{6, 10, 8}));
    column->addWidget(new TemplatePicker(LayoutTemplate::split70, 5, TemplatePicker::Columns{6, 10, 8}));
    both.setFixedWidth(SaveModeView::width);
    const QImage image = render(both, GetParam());
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(path(QStringLiteral("template-picker")))) << path(QStringLiteral("template-picker")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Appearances, SaveWindowRender,
                         ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark), schemeName);

} // namespace
