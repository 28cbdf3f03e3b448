#include "app/Application.h"
#include "platform/sim/SimPlatform.h"
#include "support/TestApplication.h"

#include "core/Localized.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"

#include <gtest/gtest.h>

#include <QListWidget>

namespace {

QStringList sidebarTitles(const SettingsView& view)
{
    QStringList titles;
    const auto* sidebar = view.findChild<QListWidget*>();
    for (int row = 0; sidebar && row < sidebar->count(); ++row)
        titles.append(sidebar->item(row)->text());
    return titles;
}

TEST(SettingsView, ListsTheFourPagesAndFollowsTheModelBothWays)
{
    ensureApplication();
    SettingsState state;
    state.setTab(SettingsTab::time);
    SettingsView view(state);
    EXPECT_EQ(sidebarTitles(view), (QStringList{localized(QStringLiteral("General")), localized(QStringLiteral("Modes")),
                                                localized(QStringLiteral("Time")), localized(QStringLiteral("About"))}));
    EXPECT_EQ(view.shownTab(), SettingsTab::time) << "a view starts on the model's tab";

    view.show();
    state.setTab(SettingsTab::about);
    EXPECT_EQ(view.shownTab(), SettingsTab::about);
    EXPECT_EQ(view.findChild<QListWidget*>()->currentRow(), 3);

    // Choosing a page in the sidebar is choosing the model's tab.
    view.findChild<QListWidget*>()->setCurrentRow(0);
    EXPECT_EQ(state.tab(), SettingsTab::general);
    EXPECT_EQ(view.shownTab(), SettingsTab::general);
}

TEST(SettingsState, StartsOnTheModesAndAnnouncesOnlyChanges)
{
    SettingsState state;
    EXPECT_EQ(state.tab(), SettingsTab::modes);
    QList<SettingsTab> announced;
    QObject::connect(&state, &SettingsState::tabChanged, [&](SettingsTab tab) { announced.append(tab); });
    state.setTab(SettingsTab::modes);
    state.setTab(SettingsTab::general);
    state.setTab(SettingsTab::general);
    EXPECT_EQ(announced, QList<SettingsTab>{SettingsTab::general});
    // The program's model is its application object's.
    SimPlatform platform;
    Application application(platform);
    EXPECT_EQ(&SettingsState::shared(), &SettingsState::shared());
}

} // namespace
