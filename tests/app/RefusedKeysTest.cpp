// Keys the desktop refuses (its window manager holds them) on the simulated platform, through
// the program's own application object: the popover's clash warning names the window manager,
// and the popover, the quick switcher and the welcome guide stop offering those keys as
// working; under a modifier set whose keys are all free, all of that goes.

#include "support/SimCommandServices.h"
#include "support/TestApplication.h"

#include "core/ShortcutModifier.h"
#include "core/WindowIds.h"
#include "shell/AccessWatcher.h"
#include "shell/HotKeys.h"
#include "ui/MenuLine.h"
#include "ui/ModeButton.h"
#include "ui/OnboardingView.h"
#include "ui/Palette.h"
#include "ui/PaletteList.h"
#include "ui/PaletteRow.h"
#include "ui/PaletteView.h"
#include "ui/PopoverView.h"
#include "ui/SnapButton.h"
#include "ui/StepRow.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

namespace {

using Key = HotKeyGrabber::KeySymbol;

Mode named(const QString& name)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    return mode;
}

QStringList labelTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

// Whether a hint label shows its key as working (not struck through, no note).
bool shownWorking(const QLabel* hint)
{
    return !hint->font().strikeOut() && hint->toolTip().isEmpty();
}

class RefusedKeys : public ::testing::Test, protected SimCommandServices {
protected:
    void SetUp() override
    {
        ensureApplication();
        qunsetenv("QUORVANT_SNAPSHOT_DIR"); // the clash check must look
        // The window manager binds ⌃⌥← (desktop switching), ⌃⌥1 and ⌃⌥S (as IceWM and Xfce may).
        const HotKeyGrabber::Modifiers ctrlAlt = HotKeyGrabber::control | HotKeyGrabber::alt;
        for (const quint32 key : {Key::left, Key::digit(1), Key::letter('s')})
            platform.hotKeys.setTaken(key, ctrlAlt);
        sim.setWindowManagerName(QStringLiteral("Xfwm4"));
        application.hotKeys().registerKeys(true);
    }

    std::unique_ptr<PopoverView> popover()
    {
        return std::make_unique<PopoverView>(application.store(), application.access(), application.popoverActions(),
                                             application.popoverSources(), [] {});
    }

    // Another modifier set, under which nothing is taken.
    void chooseFreeKeys()
    {
        ShortcutModifier::setCurrent(ShortcutModifier::ctrlOptCmd, preferences);
        application.hotKeys().registerKeys(true);
        ASSERT_TRUE(application.hotKeys().failures().isEmpty());
    }
};

TEST_F(RefusedKeys, ThePopoverNamesTheWindowManagerAndStrikesTheRefusedKeysThrough)
{
    store.setModes({named(QStringLiteral("Deep work")), named(QStringLiteral("Coding"))});
    std::unique_ptr<PopoverView> view = popover();

    ASSERT_EQ(view->banner(), PopoverView::Banner::conflict);
    EXPECT_TRUE(labelTexts(view->bannerCard()).contains(QStringLiteral("Xfwm4 is running and may take the same shortcuts.")));
    ASSERT_EQ(view->modeButtons().size(), 2);
    EXPECT_FALSE(view->modeButtons()[0]->hintWorks()) << "⌃⌥1";
    EXPECT_TRUE(view->modeButtons()[1]->hintWorks()) << "⌃⌥2";
    const QLabel* save = view->menuLine(PopoverView::Row::save)->shortcutLabel();
    EXPECT_TRUE(save->font().strikeOut());
    EXPECT_EQ(save->toolTip(), QStringLiteral("This shortcut doesn't work on this desktop."));
    EXPECT_TRUE(shownWorking(view->menuLine(PopoverView::Row::findMode)->shortcutLabel()));
    for (const SnapButton* button : view->snapButtons()) {
        SCOPED_TRACE(button->action().rawValue());
        const bool refused = button->action() == SnapAction::leftHalf;
        EXPECT_EQ(button->keyWorks(), !refused);
        EXPECT_EQ(button->toolTip().endsWith(QStringLiteral("\nThis shortcut doesn't work on this desktop.")), refused);
    }

    chooseFreeKeys();
    view->refresh();
    EXPECT_EQ(view->banner(), PopoverView::Banner::none);
    EXPECT_TRUE(view->modeButtons()[0]->hintWorks());
    EXPECT_TRUE(shownWorking(view->menuLine(PopoverView::Row::save)->shortcutLabel()));
    EXPECT_TRUE(view->snapButtons().first()->keyWorks());
}

TEST_F(RefusedKeys, TheSwitcherStrikesTheRefusedDigitThrough)
{
    store.setModes({named(QStringLiteral("Deep work")), named(QStringLiteral("Coding"))});
    Palette& switcher = application.palette();
    switcher.toggle();
    ASSERT_NE(switcher.view(), nullptr);
    const QList<PaletteRow*>& rows = switcher.view()->list()->rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0]->hintWorks());
    EXPECT_EQ(rows[0]->toolTip(), QStringLiteral("This shortcut doesn't work on this desktop."));
    EXPECT_TRUE(rows[1]->hintWorks());
    EXPECT_TRUE(rows[1]->toolTip().isEmpty());
    switcher.toggle();

    chooseFreeKeys();
    switcher.toggle();
    EXPECT_TRUE(switcher.view()->list()->rows().first()->hintWorks());
    switcher.toggle();
}

TEST_F(RefusedKeys, TheWelcomeGuideSaysWhichOfItsKeysDoNotWork)
{
    application.actions().showOnboarding();
    auto* guide = dynamic_cast<OnboardingView*>(application.host().content(WindowIds::welcome));
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->step(2)->step().help,
              QStringLiteral("⌃⌥S doesn't work on this desktop. Pick other shortcut keys in Settings."));
    EXPECT_EQ(guide->step(3)->step().help,
              QStringLiteral("⌃⌥1 doesn't work on this desktop. Pick other shortcut keys in Settings."));

    chooseFreeKeys();
    application.actions().showOnboarding();
    guide = dynamic_cast<OnboardingView*>(application.host().content(WindowIds::welcome));
    ASSERT_NE(guide, nullptr);
    EXPECT_FALSE(guide->step(2)->step().help);
    EXPECT_FALSE(guide->step(3)->step().help);
    application.host().close(WindowIds::welcome);
}

} // namespace
