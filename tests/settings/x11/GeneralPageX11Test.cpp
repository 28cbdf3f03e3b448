// The General page on a real X display: the program's own application object over the X11
// platform of a private Xvfb with openbox (whose generated configuration binds no keys, so
// Ctrl+Alt with the arrows is free), keys typed by xdotool, other programs' grabs made by a
// second grabber on the same display. The page's widgets themselves are drawn off screen.

#include "settings/x11/SettingsOnX11.h"
#include "support/DesktopTestKit.h"
#include "support/LogMessages.h"
#include "support/TestApplication.h"
#include "support/X11CommandStack.h"

#include "modes/ModeStore.h"
#include "platform/x11/X11HotKeyGrabber.h"
#include "settings/FormSwitch.h"
#include "settings/GeneralTab.h"
#include "settings/SettingsPages.h"
#include "settings/SettingsState.h"
#include "settings/ShortcutKeys.h"
#include "shell/HotKeyDispatcher.h"
#include "shell/HotKeys.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include <memory>

namespace {

class GeneralPageX11Test : public SettingsOnX11 {
protected:
    void SetUp() override
    {
        SettingsOnX11::SetUp();
        if (HasFatalFailure())
            return;
        desk.id = QUuid::createUuid();
        desk.name = QStringLiteral("Desk");
        application.store().setModes({desk});
        // As the launch does.
        application.hotKeys().registerKeys(true);
        ASSERT_TRUE(application.hotKeys().failures().isEmpty())
            << application.hotKeys().failures().join(QLatin1Char(' ')).toStdString();
        m_widget = application.settingsPages().build(SettingsTab::general);
        page = dynamic_cast<GeneralTab*>(m_widget.get());
        ASSERT_NE(page, nullptr);
    }

    void TearDown() override
    {
        m_widget.reset();
        application.hotKeys().registerKeys(false);
        stop();
    }

    void choose(int modifierIndex) const
    {
        page->modifierPicker()->setCurrentIndex(modifierIndex);
        Q_EMIT page->modifierPicker()->activated(modifierIndex);
    }

    void key(const QString& combination) const
    {
        display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), combination});
    }

    qsizetype presses(int identifier) const
    {
        return logMessages(log).count(QStringLiteral("pressed id %1").arg(identifier));
    }

    // Types a combination the program holds and waits until its press has been handled, so
    // every key typed before it has been seen.
    bool typeMarker(const QString& combination, int identifier)
    {
        const qsizetype before = presses(identifier);
        key(combination);
        return pumpUntil([&] {
            return presses(identifier) > before && application.hotKeyDispatcher().pendingPresses() == 0;
        });
    }

    // Whether another X client can take the combination now (and gives it back at once).
    bool freeForOthers(quint32 keySymbol, HotKeyGrabber::Modifiers modifiers) const
    {
        X11HotKeyGrabber other(display.displayName());
        return other.registerHotKey(1, keySymbol, modifiers).status == HotKeyGrabber::ok;
    }

    Mode desk;
    GeneralTab* page = nullptr;
    std::unique_ptr<QWidget> m_widget;
};

constexpr HotKeyGrabber::Modifiers ctrlAltSuper = HotKeyGrabber::control | HotKeyGrabber::alt | HotKeyGrabber::super;

TEST_F(GeneralPageX11Test, ChoosingControlAltSuperMovesTheKeysAndSnappingOffFreesTheSnapKeys)
{
    choose(1);
    ASSERT_EQ(application.settings().modifier(), ShortcutModifier::ctrlOptCmd);
    EXPECT_TRUE(application.hotKeys().failures().isEmpty());

    key(QStringLiteral("ctrl+alt+super+1"));
    EXPECT_TRUE(pumpUntil([&] { return application.store().lastApplied() == desk.id; }))
        << "Ctrl+Alt+Super+1 switches to the first mode";

    application.store().setLastApplied(std::nullopt);
    const qsizetype firstBefore = presses(1);
    key(QStringLiteral("ctrl+alt+1"));
    ASSERT_TRUE(typeMarker(QStringLiteral("ctrl+alt+super+9"), 9));
    EXPECT_EQ(presses(1), firstBefore) << "Ctrl+Alt+1 is no longer the program's";
    EXPECT_FALSE(application.store().lastApplied());
    EXPECT_TRUE(freeForOthers(HotKeyGrabber::KeySymbol::digit(1), HotKeyGrabber::control | HotKeyGrabber::alt));

    // The snap keys are held under the new set until snapping is switched off.
    EXPECT_FALSE(freeForOthers(HotKeyGrabber::KeySymbol::left, ctrlAltSuper));
    page->snapSwitch()->click();
    ASSERT_FALSE(application.settings().snapEnabled());
    EXPECT_FALSE(page->showsSnapRows());
    for (const quint32 snapKey : {HotKeyGrabber::KeySymbol::left, HotKeyGrabber::KeySymbol::right,
                                  HotKeyGrabber::KeySymbol::up, HotKeyGrabber::KeySymbol::letter('c'),
                                  HotKeyGrabber::KeySymbol::letter('d'), HotKeyGrabber::KeySymbol::letter('f'),
                                  HotKeyGrabber::KeySymbol::letter('g')})
        EXPECT_TRUE(freeForOthers(snapKey, ctrlAltSuper)) << snapKey;
    EXPECT_FALSE(freeForOthers(HotKeyGrabber::KeySymbol::letter('s'), ctrlAltSuper)) << "the other keys stay";
}

TEST_F(GeneralPageX11Test, AKeyTakenByAnotherClientIsSaidOnThePage)
{
    choose(1);
    // Another program takes Ctrl+Alt+S while the program holds other keys.
    X11HotKeyGrabber other(display.displayName());
    ASSERT_EQ(other.registerHotKey(1, HotKeyGrabber::KeySymbol::letter('s'), HotKeyGrabber::control | HotKeyGrabber::alt)
                  .status,
              HotKeyGrabber::ok);

    choose(0);
    EXPECT_EQ(application.hotKeys().failures(), QStringList{QStringLiteral("100:10")});
    const QList<ShortcutKeys*>& rows = page->shortcutKeys();
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows[1]->refusedKeys(), QStringList{QStringLiteral("⌃⌥S")});
    EXPECT_TRUE(rows[1]->note()->isVisibleTo(rows[1]));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i != 1) {
            EXPECT_TRUE(rows[i]->refusedKeys().isEmpty()) << i;
        }
    }

    // Another set avoids the taken key, and the page says nothing any more.
    choose(2);
    EXPECT_TRUE(application.hotKeys().failures().isEmpty());
    EXPECT_TRUE(rows[1]->refusedKeys().isEmpty());
    EXPECT_FALSE(rows[1]->note()->isVisibleTo(rows[1]));
}

TEST_F(GeneralPageX11Test, AKeyAKeyboardChangeTakesIsSaidOnThePageUntilAChangeGivesItBack)
{
    const HotKeyGrabber::Modifiers ctrlAlt = HotKeyGrabber::control | HotKeyGrabber::alt;
    X11HotKeyGrabber other(display.displayName());
    ASSERT_EQ(other.registerHotKey(1, HotKeyGrabber::KeySymbol::letter('x'), ctrlAlt).status, HotKeyGrabber::ok);
    HotKeys& keys = application.hotKeys();
    const QList<ShortcutKeys*>& rows = page->shortcutKeys();
    ASSERT_EQ(rows.size(), 11);

    // S and X trade keys: S's new key is the one the other program holds.
    display.run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode 39 = x X"),
                                            QStringLiteral("-e"), QStringLiteral("keycode 53 = s S")});
    ASSERT_TRUE(pumpUntil([&] { return keys.failedIds().contains(100); }));
    EXPECT_EQ(keys.failedIds(), QSet<int>{100});
    EXPECT_TRUE(keys.keysTaken());
    EXPECT_TRUE(logMessages(log).contains(
        QStringLiteral("keys that do not work after a keyboard change: ⌃⌥S (another program holds it)")));
    page->refresh();
    EXPECT_EQ(rows[1]->refusedKeys(), QStringList{QStringLiteral("⌃⌥S")});
    EXPECT_TRUE(rows[1]->note()->isVisibleTo(rows[1]));

    display.run(QStringLiteral("xmodmap"), {QStringLiteral("-e"), QStringLiteral("keycode 39 = s S"),
                                            QStringLiteral("-e"), QStringLiteral("keycode 53 = x X")});
    ASSERT_TRUE(pumpUntil([&] { return keys.failedIds().isEmpty(); }));
    EXPECT_FALSE(keys.keysTaken());
    EXPECT_TRUE(logMessages(log).contains(QStringLiteral("keys that work again after a keyboard change: ⌃⌥S")));
    page->refresh();
    EXPECT_TRUE(rows[1]->refusedKeys().isEmpty());
    EXPECT_FALSE(rows[1]->note()->isVisibleTo(rows[1]));
    EXPECT_FALSE(freeForOthers(HotKeyGrabber::KeySymbol::letter('s'), ctrlAlt)) << "the program holds S again";
}

} // namespace
