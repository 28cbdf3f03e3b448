#include "app/Application.h"
#include "platform/sim/SimPlatform.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "shell/HotKeyId.h"
#include "shell/HotKeys.h"
#include "support/ApplicationOptions.h"
#include "support/DesktopTestKit.h"
#include "support/LayoutChecks.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

struct RefusedKeys {
    const char* name;
    QSet<int> identifiers;
};

QSet<int> snapArrows()
{
    return {200, 201, 202};
}

// What a stock window manager with key bindings of its own refuses: the mode digits, save and
// the snap arrows.
QSet<int> digitsSaveAndArrows()
{
    QSet<int> keys = snapArrows();
    for (int digit = raw(HotKeyId::firstMode); digit <= raw(HotKeyId::lastMode); ++digit)
        keys.insert(digit);
    keys.insert(raw(HotKeyId::save));
    return keys;
}

// Every page of the settings window, at its fixed size, under every modifier set, with each set
// of keys another program took: no widget reaches past the window.
TEST(SettingsWidth, NoPageIsWiderThanItsWindowWhateverKeysAreTaken)
{
    ensureApplication();
    const QList<RefusedKeys> cases{{"none", {}}, {"snap arrows", snapArrows()}, {"1-9, S and arrows", digitsSaveAndArrows()}};
    for (const ShortcutModifier modifier : ShortcutModifier::all()) {
        for (const RefusedKeys& refused : cases) {
            SCOPED_TRACE(modifier.glyphs().toStdString() + ", refused: " + refused.name);
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            SimPlatform platform;
            Application application(platform, optionsIn(folder.path()));
            application.settings().setModifier(modifier);
            application.hotKeys().registerKeys(true);
            // The keys as registered, taken by another program from now on.
            for (const SimHotKeyGrabber::Entry& entry : platform.hotKeys.registrations()) {
                if (refused.identifiers.contains(entry.identifier))
                    platform.hotKeys.setTaken(entry.keySymbol, entry.modifiers);
            }
            application.hotKeys().registerKeys(true);
            ASSERT_EQ(application.hotKeys().failedIds(), refused.identifiers);

            for (const SettingsView::Item& item : SettingsView::items()) {
                SCOPED_TRACE(item.title.toStdString());
                application.settings().setTab(item.tab);
                SettingsView view(application.settings(), application.settingsPages());
                view.show();
                ASSERT_TRUE(LayoutChecks::settle(view)) << "the page's layout never came to rest";
                ASSERT_EQ(view.size(), QSize(800, 560));
                const QStringList past = LayoutChecks::outside(view);
                EXPECT_TRUE(past.isEmpty()) << past.join(u'\n').toStdString();
            }
        }
    }
}

} // namespace
