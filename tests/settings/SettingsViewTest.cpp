/*
 * Tests the settings window from the outside: real widgets are shown, clicked and drawn, and the
 * results are compared with the settings model. The model's tab is the shared state: a row click
 * changes it, and the view follows with its page and highlight, as it does when the tab is set
 * elsewhere. Further tests open the window twice through its host to separate what is rebuilt from
 * what lives on, and compare drawn pixels with computed colours in both looks. The last one ties
 * the shared model to the application.
 */
#include "app/Application.h"
#include "app/CommandWindows.h"
#include "platform/LoginItem.h"
#include "platform/Preferences.h"
#include "platform/sim/SimPlatform.h"
#include "support/DesktopTestKit.h"
#include "support/LayoutChecks.h"
#include "support/Renders.h"
#include "support/TestApplication.h"

#include "core/Localized.h"
#include "settings/GeneralTab.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/SidebarItem.h"
#include "shell/WindowHost.h"
#include "ui/Brand.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

namespace {

// Holds a model over files of its own. The members are built before SetUp has ensured the
// application, so no widget may be a member here; tests create their views in the body.
class SettingsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(m_folder.isValid());
    }

    // Makes a new set of pages at each call, since every view takes one of its own. The page
    // sources are left empty.
    SettingsPages pages() { return SettingsPages({m_state, GeneralTab::Sources{}, std::nullopt, std::nullopt, std::nullopt}); }

    // Sends the events directly to the widget, without the window system finding the target under
    // the pointer. On release the list of held buttons is empty, because Qt leaves out the button
    // that was just let go.
    static void clickAt(QWidget& widget, const QPoint& at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&widget, &press);
        QApplication::sendEvent(&widget, &release);
    }

    // Returns a list and not a single tab, so that two highlighted rows, or none, fail the
    // comparison.
    static QList<SettingsTab> selectedRows(const SettingsView& view)
    {
        QList<SettingsTab> selected;
        for (const SettingsView::Item& item : SettingsView::items()) {
            if (view.sidebarItem(item.tab)->isSelected())
                selected.append(item.tab);
        }
        return selected;
    }

    // Declared first because the paths below are made from it, and destroyed last for the same
    // reason.
    QTemporaryDir m_folder;
    Preferences m_preferences{m_folder.filePath(QStringLiteral("preferences.json"))};
    LoginItem m_login{m_folder.filePath(QStringLiteral("autostart/quorvant.desktop")), QStringLiteral("/bin/quorvant")};
    // The effects can be empty because these tests change just the tab and the selection of this
    // model.
    SettingsState m_state{SettingsState::Services{m_preferences, m_login, {}, {}}};
};

TEST_F(SettingsViewTest, ShowsThePageOfTheModelAndARowClickAnywhereSwitchesPageAndHighlightTogether)
{
    m_state.setTab(SettingsTab::general);
    SettingsView view(m_state, pages());
    view.show();
    EXPECT_EQ(view.size(), QSize(800, 560));
    EXPECT_EQ(view.minimumSize(), view.maximumSize()) << "never another size";
    // The page takes 592 of the 800 pixels in width, which leaves 208 for the sidebar's side, and
    // the full height.
    EXPECT_EQ(view.pageArea()->size(), QSize(592, 560));

    QStringList titles;
    for (const SettingsView::Item& item : SettingsView::items())
        titles.append(view.sidebarItem(item.tab)->text());
    EXPECT_EQ(titles, (QStringList{localized(QStringLiteral("General")), localized(QStringLiteral("Modes")),
                                   localized(QStringLiteral("Time")), localized(QStringLiteral("About"))}));
    EXPECT_EQ(selectedRows(view), QList<SettingsTab>{SettingsTab::general});
    EXPECT_NE(dynamic_cast<GeneralTab*>(view.page()), nullptr);

    // The highlighted row again: the same page stays.
    QWidget* general = view.page();
    SidebarItem* generalRow = view.sidebarItem(SettingsTab::general);
    // Four pixels inside the right edge and at half height, well away from the title's start.
    clickAt(*generalRow, QPoint(generalRow->width() - 4, generalRow->height() / 2));
    EXPECT_EQ(view.page(), general);

    // The empty part of a row, between its title and the column's edge, takes the click.
    SidebarItem* about = view.sidebarItem(SettingsTab::about);
    clickAt(*about, QPoint(about->width() - 4, about->height() / 2));
    EXPECT_EQ(m_state.tab(), SettingsTab::about);
    EXPECT_EQ(view.shownTab(), SettingsTab::about);
    EXPECT_EQ(selectedRows(view), QList<SettingsTab>{SettingsTab::about});
    EXPECT_EQ(dynamic_cast<GeneralTab*>(view.page()), nullptr);
    EXPECT_EQ(view.pageArea()->size(), QSize(592, 560));

    // A tab set from elsewhere is followed too.
    m_state.setTab(SettingsTab::general);
    EXPECT_EQ(selectedRows(view), QList<SettingsTab>{SettingsTab::general});
    EXPECT_NE(dynamic_cast<GeneralTab*>(view.page()), nullptr);
}

TEST_F(SettingsViewTest, EveryOpeningBuildsANewViewOnThePageAskedForWhileTheModelLivesOn)
{
    WindowHost host;
    // The pages come from a function and not as a value, because each opening needs a fresh set.
    const auto open = CommandWindows::settingsOpener(host, m_state, [this] { return pages(); });
    open(SettingsTab::general);
    QWidget* window = host.window(QStringLiteral("settings"));
    ASSERT_NE(window, nullptr);
    auto* first = dynamic_cast<SettingsView*>(host.content(QStringLiteral("settings")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->shownTab(), SettingsTab::general);
    EXPECT_EQ(window->windowTitle(), localized(QStringLiteral("Quorvant Settings")));
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window cannot be resized";
    EXPECT_EQ(window->size(), QSize(800, 560));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);

    const QUuid selected = QUuid::createUuid();
    m_state.setSelection(selected);
    // The model is left on the time tab on purpose: the next opening asks for modes, and the page
    // asked for must win over the remembered one.
    m_state.setTab(SettingsTab::time);
    window->close();
    open(SettingsTab::modes); // the popover's settings button
    auto* second = dynamic_cast<SettingsView*>(host.content(QStringLiteral("settings")));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->shownTab(), SettingsTab::modes);
    EXPECT_EQ(m_state.selection(), selected);
    // Only the content is new; the host keeps its window and puts the second view into it.
    EXPECT_EQ(host.window(QStringLiteral("settings")), window) << "the one settings window";
    window->close();
}

// The settings window on its General page in both looks, for people to look at; the selected
// row carries the look's lavender.
class SettingsViewLooks : public SettingsViewTest, public ::testing::WithParamInterface<Appearance::Scheme> {};

TEST_P(SettingsViewLooks, DrawTheSelectedRowInTheLooksLavender)
{
    // Makes General the highlighted row; Modes then serves as the row without a highlight.
    m_state.setTab(SettingsTab::general);
    // On screen for a while first, as in the window: the page's scrolling form lays itself out
    // in later turns of the event loop.
    QWidget sheet;
    // Applied before the view is created, so the view is built under a parent that already has the
    // look.
    Appearance::apply(sheet, GetParam());
    // The sheet is the parent and deletes the view when it goes out of scope, hence the plain new.
    const SettingsView& view = *new SettingsView(m_state, pages(), &sheet);
    sheet.resize(view.size());
    sheet.show();
    ASSERT_TRUE(LayoutChecks::settle(sheet)) << "the page's layout never came to rest";
    const QImage image = sheet.grab().toImage();
    // The grab is in device pixels: at a ratio of 2 the image is 1600 by 1120, which divides back
    // to 800 by 560.
    ASSERT_EQ(image.size() / image.devicePixelRatio(), QSize(800, 560));
    const QString name = QStringLiteral("settings-window-%1.png")
                             .arg(GetParam() == Appearance::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
    // Saved before the colours are checked, so there is a picture to look at when a check fails.
    image.save(QDir(artefactsDir()).filePath(name));

    const QPalette palette = Appearance::palette(GetParam());
    const QColor window = palette.color(QPalette::Window);
    const QColor lavender = Brand::lavender(palette);
    // The lavender may be translucent, so the expected colour is mixed with the window behind it.
    // With an alpha of 0.25, a channel of 200 over 240 gives 50 + 180 = 230.
    const qreal a = lavender.alphaF();
    const QColor expected = QColor::fromRgbF(float(lavender.redF() * a + window.redF() * (1 - a)),
                                             float(lavender.greenF() * a + window.greenF() * (1 - a)),
                                             float(lavender.blueF() * a + window.blueF() * (1 - a)));
    // Inside the General row, right of its title.
    const QRect row = view.sidebarItem(SettingsTab::general)->geometry().translated(view.sidebarItem(SettingsTab::general)->parentWidget()->pos());
    const QPoint inside(row.right() - 8, row.center().y());
    // The point is in logical pixels and is scaled to the image's device pixels before the lookup.
    const QColor found = image.pixelColor(inside * image.devicePixelRatio());
    // Two steps of tolerance per channel allow for rounding when the colours are blended.
    EXPECT_NEAR(found.red(), expected.red(), 2);
    EXPECT_NEAR(found.green(), expected.green(), 2);
    EXPECT_NEAR(found.blue(), expected.blue(), 2);
    const QRect modes = view.sidebarItem(SettingsTab::modes)->geometry().translated(view.sidebarItem(SettingsTab::modes)->parentWidget()->pos());
    // Compared exactly, as no blending is expected here: even a faint tint on this row would fail.
    EXPECT_EQ(image.pixelColor(QPoint(modes.right() - 8, modes.center().y()) * image.devicePixelRatio()), window)
        << "other rows stay clear";
}

// Runs the test once per look, with schemeName supplying the readable suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(BothLooks, SettingsViewLooks,
                         ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark), schemeName);

TEST(SettingsState, TheProgramsModelIsItsApplicationObjects)
{
    ensureApplication();
    SimPlatform platform;
    Application application(platform);
    // Compares addresses: an equal copy would not do, since changes made to one would not reach
    // the other.
    EXPECT_EQ(&SettingsState::shared(), &application.settings());
}

} // namespace
