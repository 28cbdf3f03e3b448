// The mode editor's sections driving what a switch does, on a private X display: the program's
// own application object over the X11 platform of a private Xvfb with openbox, automatic
// switching watching that display's application launches, and the project's test client as the
// application. The sections' widgets themselves are drawn off screen.

#include "settings/x11/SettingsOnX11.h"
#include "support/DesktopTestKit.h"
#include "support/TestApplication.h"
#include "support/X11CommandStack.h"

#include "modes/ModeStore.h"
#include "settings/AutoSwitchSection.h"
#include "settings/FocusSection.h"
#include "shell/AppActions.h"
#include "ui/WidgetDialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>

namespace {

const QString clientClass = QStringLiteral("QuorvantEditorClient");

class EditorSectionsX11Test : public SettingsOnX11 {
protected:
    void SetUp() override
    {
        SettingsOnX11::SetUp();
        if (HasFatalFailure())
            return;
        startServices();

        WindowSnapshot clientWindow;
        clientWindow.bundleID = clientClass;
        clientWindow.appName = QStringLiteral("Editor client");
        clientWindow.x = 100;
        clientWindow.y = 100;
        clientWindow.width = 600;
        clientWindow.height = 400;
        writing.id = QUuid::createUuid();
        writing.name = QStringLiteral("Writing");
        writing.windows = {clientWindow};
        quiet.id = QUuid::createUuid();
        quiet.name = QStringLiteral("Quiet");
        store->setModes({writing, quiet});
        // As the launch does: the program's own switch command and launch watcher.
        application.autoSwitch().start(platform.launchWatcher());
    }

    void TearDown() override { stop(); }

    // The editor's change function for the mode `id`: the edit goes into the mode list.
    SectionChange editing(const QUuid& id)
    {
        return [this, id](const std::function<void(Mode&)>& edit) {
            QList<Mode> modes = store->modes();
            for (Mode& mode : modes) {
                if (mode.id == id)
                    edit(mode);
            }
            store->setModes(modes);
        };
    }

    Mode stored(const QUuid& id) const
    {
        for (const Mode& mode : store->modes()) {
            if (mode.id == id)
                return mode;
        }
        return {};
    }

    // Redraws `section` with its mode at every change of the list, as the editor does.
    template <typename Section>
    void follow(Section& section, const QUuid& id)
    {
        QObject::connect(store, &ModeStore::modesChanged, &section, [this, &section, id] { section.refresh(stored(id)); });
        section.refresh(stored(id));
    }

    Mode writing;
    Mode quiet;
};

TEST_F(EditorSectionsX11Test, AnAppTriggerSwitchesWhenTheClientStartsAndTheQuitListClosesItOnTheNextSwitch)
{
    AutoSwitchSection automatic(platform.clock(), {}, editing(writing.id));
    follow(automatic, writing.id);
    const int appOpened = int(ModeTrigger::allKinds().indexOf(ModeTrigger::Kind::appOpened)) + 1;
    automatic.kindPicker()->setCurrentIndex(appOpened);
    Q_EMIT automatic.kindPicker()->activated(appOpened);
    ASSERT_TRUE(stored(writing.id).trigger);
    EXPECT_EQ(stored(writing.id).trigger->bundleID, clientClass);

    ASSERT_FALSE(store->lastApplied());
    const AppHandle client =
        driver->startClient({QStringLiteral("--class"), clientClass, QStringLiteral("--window"), QStringLiteral("title=Draft;geometry=600x400+100+100")},
                            clientClass, clientClass.toLower());
    ASSERT_FALSE(driver->windowIds(client).isEmpty());
    EXPECT_TRUE(pumpUntil([this] { return store->lastApplied() == writing.id; }))
        << "starting the client switches to the mode whose trigger names it";

    WidgetDialogs dialogs;
    FocusSection focusSection(*focus, dialogs, {}, editing(quiet.id));
    follow(focusSection, quiet.id);
    focusSection.fillAddMenu();
    QAction* clientItem = nullptr;
    const QList<AppRef> offered = focus->closableApps(stored(quiet.id));
    const QList<QAction*> items = focusSection.addMenu()->actions();
    ASSERT_EQ(items.size(), offered.size());
    for (qsizetype i = 0; i < offered.size(); ++i) {
        if (offered.at(i).bundleID == clientClass)
            clientItem = items.at(i);
    }
    ASSERT_NE(clientItem, nullptr) << "the running client is offered";
    clientItem->trigger();
    ASSERT_TRUE(stored(quiet.id).quitApps);
    EXPECT_EQ(stored(quiet.id).quitApps->size(), 1);

    application.actions().apply(stored(quiet.id), false);
    EXPECT_TRUE(pumpUntil([&] { return driver->processesEnded(client); }, 15000)) << "the switch asks the client to quit";
    EXPECT_EQ(store->lastApplied(), quiet.id);
}

} // namespace
