// The shortcut-clash warning on a private display under openbox as Debian ships it: its default
// rc.xml binds Ctrl+Alt+Left/Right/Up to desktop switching, so the snap keys are refused. The
// popover, built by the program's own application object, names the window manager in its
// warning and strikes the refused keys through; with ⌃⌥Super chosen every key is ours and the
// warning goes. Under stock openbox, marco and metacity the popover and the General page name
// the window manager that runs.

#include "support/DesktopTestKit.h"
#include "support/LogMessages.h"
#include "support/StockWindowManager.h"
#include "support/X11CommandStack.h"

#include "core/ShortcutModifier.h"
#include "modes/Layout.h"
#include "settings/GeneralTab.h"
#include "settings/SettingsPages.h"
#include "shell/AccessWatcher.h"
#include "shell/HotKeys.h"
#include "ui/PopoverView.h"
#include "ui/SnapButton.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <ostream>

namespace {

QStringList labelTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

QList<int> snapKeysThatWork(const PopoverView& popover)
{
    QList<int> working;
    for (const SnapButton* button : popover.snapButtons()) {
        if (button->keyWorks())
            working.append(button->action().rawValue());
    }
    return working;
}

TEST(ClashWarningUnderStockOpenbox, NamesTheWindowManagerUntilOtherKeysAreChosen)
{
    PrivateDesktop::widgetApplication();
    X11CommandStack stack(PrivateDesktop::Options{.windowManager = false});
    ASSERT_TRUE(stack.display.isRunning()) << stack.display.problem().toStdString();
    StockWindowManager openbox(stack.display, StockWindowManager::Kind::openbox);
    ASSERT_TRUE(openbox.isRunning()) << openbox.problem().toStdString();
    Application& application = stack.application;
    ASSERT_TRUE(application.access().trusted());

    HotKeys& keys = application.hotKeys();
    keys.registerKeys(Layout::snapEnabled(application.preferences()));
    EXPECT_EQ(keys.failedIds(), (QSet<int>{200, 201, 202}));
    EXPECT_TRUE(logMessages(application.log())
                    .contains(QStringLiteral("keys that do not work: ⌃⌥← (another program holds it), "
                                             "⌃⌥→ (another program holds it), ⌃⌥↑ (another program holds it)")));

    PopoverView popover(application.store(), application.access(), application.popoverActions(),
                        application.popoverSources(), [] {});
    ASSERT_EQ(popover.banner(), PopoverView::Banner::conflict);
    EXPECT_TRUE(labelTexts(popover.bannerCard()).contains(QStringLiteral("Openbox is running and may take the same shortcuts.")))
        << labelTexts(popover.bannerCard()).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(snapKeysThatWork(popover), (QList<int>{203, 204, 205, 206}));

    ShortcutModifier::setCurrent(ShortcutModifier::ctrlOptCmd, application.preferences());
    keys.registerKeys(Layout::snapEnabled(application.preferences()));
    EXPECT_TRUE(keys.failures().isEmpty()) << keys.failures().join(QLatin1Char(' ')).toStdString();
    popover.refresh();
    EXPECT_EQ(popover.banner(), PopoverView::Banner::none);
    EXPECT_EQ(snapKeysThatWork(popover), (QList<int>{200, 201, 202, 203, 204, 205, 206}));
}

struct NamedWindowManager {
    StockWindowManager::Kind kind;
    const char* shownAs;

    friend void PrintTo(const NamedWindowManager& manager, std::ostream* out)
    {
        *out << StockWindowManager::name(manager.kind).toStdString() << " as " << manager.shownAs;
    }
};

class ClashWarningUnderStockWindowManagers : public ::testing::TestWithParam<NamedWindowManager> {};

// Each of these binds Ctrl+Alt with the arrow keys as Debian configures it, so the desktop
// refuses the snap keys, and the popover and the General page name the window manager that
// holds them as people know it: marco calls itself "Metacity (Marco)", and it is marco that runs.
TEST_P(ClashWarningUnderStockWindowManagers, NameTheWindowManagerThatRuns)
{
    PrivateDesktop::widgetApplication();
    X11CommandStack stack(PrivateDesktop::Options{.windowManager = false});
    ASSERT_TRUE(stack.display.isRunning()) << stack.display.problem().toStdString();
    StockWindowManager manager(stack.display, GetParam().kind);
    ASSERT_TRUE(manager.isRunning()) << manager.problem().toStdString();
    Application& application = stack.application;
    const QString name = QString::fromLatin1(GetParam().shownAs);

    HotKeys& keys = application.hotKeys();
    keys.registerKeys(Layout::snapEnabled(application.preferences()));
    ASSERT_TRUE(keys.keysTaken()) << keys.failures().join(QLatin1Char(' ')).toStdString();

    PopoverView popover(application.store(), application.access(), application.popoverActions(),
                        application.popoverSources(), [] {});
    ASSERT_EQ(popover.banner(), PopoverView::Banner::conflict);
    EXPECT_TRUE(labelTexts(popover.bannerCard()).contains(name + QStringLiteral(" is running and may take the same shortcuts.")))
        << labelTexts(popover.bannerCard()).join(QLatin1Char('|')).toStdString();

    const std::unique_ptr<QWidget> widget = application.settingsPages().build(SettingsTab::general);
    const auto* page = dynamic_cast<const GeneralTab*>(widget.get());
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->conflictMessage(), nullptr);
    EXPECT_EQ(page->conflictMessage()->text(),
              name + QStringLiteral(" holds some of these shortcuts for itself. Pick other keys under “Shortcut keys” above."))
        << page->conflictMessage()->text().toStdString();
    keys.registerKeys(false);
}

INSTANTIATE_TEST_SUITE_P(Debian, ClashWarningUnderStockWindowManagers,
                         ::testing::Values(NamedWindowManager{StockWindowManager::Kind::openbox, "Openbox"},
                                           NamedWindowManager{StockWindowManager::Kind::marco, "Marco"},
                                           NamedWindowManager{StockWindowManager::Kind::metacity, "Metacity"}),
                         [](const ::testing::TestParamInfo<NamedWindowManager>& param) {
                             return StockWindowManager::name(param.param.kind).toStdString();
                         });

} // namespace
