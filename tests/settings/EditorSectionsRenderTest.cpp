// Pictures of the mode editor's sections with sample data, in both looks, for people to look
// at (build/artefacts/editor-section-*.png). Each section is drawn under its title as the
// editor draws it, at the width of the editor's pane.

#include "settings/AlsoOpenSection.h"
#include "settings/AutoSwitchSection.h"
#include "settings/DisplaySetupsSection.h"
#include "settings/FocusSection.h"

#include "modes/Focus.h"
#include "modes/ModeExtras.h"
#include "platform/Preferences.h"
#include "platform/ShortcutsFolder.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/ManualWorkQueues.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimDesktopPicture.h"
#include "settings/ExtrasForm.h"
#include "settings/FakeDialogs.h"
#include "settings/FormGroup.h"
#include "settings/SectionHarness.h"
#include "support/Renders.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace {

// Sets just the identity and an 800 by 600 size; the snapshot's other fields keep their defaults.
WindowSnapshot window(const char* bundleID, const char* appName)
{
    WindowSnapshot snapshot;
    snapshot.bundleID = QString::fromUtf8(bundleID);
    snapshot.appName = QString::fromUtf8(appName);
    snapshot.width = 800;
    snapshot.height = 600;
    return snapshot;
}

Mode sampleMode()
{
    Mode mode;
    mode.name = QStringLiteral("Deep work");
    mode.windows = {window("org.gnome.TextEditor", "Text Editor"), window("firefox", "Firefox")};
    ModeTrigger trigger;
    trigger.kind = ModeTrigger::Kind::schedule;
    // 7 * 60 + 30 gives 450 minutes, half past seven when counted from midnight.
    trigger.minutes = 7 * 60 + 30;
    trigger.days = ModeTrigger::Days::weekdays;
    mode.trigger = trigger;
    // The first key is the same text that the test's display callback answers below, so one stored
    // setup is the current one and the other is not.
    mode.layouts = QMap<QString, QList<WindowSnapshot>>{{QStringLiteral("1440x900"), {}},
                                                        {QStringLiteral("1440x900+2560x1440"), {}}};
    mode.quitApps = QList<AppRef>{{QStringLiteral("slack"), QStringLiteral("Slack")},
                                  {QStringLiteral("discord"), QStringLiteral("Discord")}};
    // The file name is long for the pane, so the picture shows how the section fits it.
    mode.wallpaper = QStringLiteral("/home/someone/Pictures/Wallpapers/Quiet mountains at dawn, early light.jpg");
    // A web link, a file with a long name and a folder path ending in a slash, so the list shows
    // one of each kind.
    mode.openItems = QStringList{QStringLiteral("https://docs.example.com/team/handbook"),
                                 QStringLiteral("/home/someone/Documents/Quarterly plan with a rather long name.odt"),
                                 QStringLiteral("/home/someone/Projects/")};
    mode.shortcutName = QStringLiteral("Do not disturb");
    return mode;
}

class EditorSectionsRender : public ::testing::TestWithParam<Appearance::Scheme> {
protected:
    // The fixture's members are already constructed when this runs, so none of them may need the
    // application object in its constructor.
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(folder.isValid());
        // A Monday, some seven hours past the sample's 7:30, so text that depends on the current
        // time comes out the same in every run.
        clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(14, 23), Qt::LocalTime));
        desktop.addApp(SimAppSpec{1, QStringLiteral("thunderbird"), QStringLiteral("Thunderbird")});
    }

    // The section under its title, as the editor lays it out, saved under `name`.
    void save(ModeSection* section, const QString& title, const QString& symbol, const QString& name)
    {
        // Draws whatever `mode` holds at this moment, so a test has to change `mode` before it
        // calls save.
        section->refresh(mode);
        auto pane = std::make_unique<QWidget>();
        pane->setFixedWidth(editorFormWidth());
        auto* layout = new QVBoxLayout(pane.get());
        layout->setContentsMargins(editorFormMargin, editorFormMargin, editorFormMargin, editorFormMargin);
        // The pane's layout makes the group a child of the pane, and the pane is deleted when this
        // method returns. Don't touch a section after handing it over.
        layout->addWidget(FormGroup::section(section, title, symbol));
        const QImage image = render(*pane, GetParam());
        // A failure here leaves just this helper; the test carries on with its next section.
        ASSERT_FALSE(image.isNull());
        const QString look = GetParam() == Appearance::Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
        // "focus" in the dark look becomes editor-section-focus-dark.png. Two calls with the same
        // name would overwrite each other's picture.
        EXPECT_TRUE(image.save(QDir(artefactsDir()).filePath(QStringLiteral("editor-section-%1-%2.png").arg(name, look))));
    }

    // The order of the members matters: the paths below come from the folder, the clock feeds the
    // desktop and the queues, and Focus takes four members declared before it.
    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop desktop{clock};
    SimDesktopPicture picture;
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    ManualWorkQueues queues{clock};
    Focus focus{desktop, picture, preferences, queues};
    ShortcutsFolder shortcuts{folder.filePath(QStringLiteral("Shortcuts")),
                              [](const QString&) { return QStringList{QStringLiteral("Play music")}; }};
    // The opener reports success without opening anything.
    ModeExtras extras{shortcuts, [](const QUrl&) { return true; }};
    FakeDialogs dialogs;
    Mode mode = sampleMode();
    // Edits go straight into the fixture's mode and redraw nothing.
    SectionChange change = [this](const std::function<void(Mode&)>& edit) { edit(mode); };
};

// All calls share one mode, so the order counts: first the full sample, then the sample with
// another trigger, then an empty mode.
TEST_P(EditorSectionsRender, DrawsEachSectionWithData)
{
    save(new AutoSwitchSection(clock, {}, change), QStringLiteral("Automatic switching"), QStringLiteral("bolt.fill"),
         QStringLiteral("automatic"));
    save(new DisplaySetupsSection([] { return QStringLiteral("1440x900"); }, change),
         QStringLiteral("An arrangement per display setup"), QStringLiteral("display.2"), QStringLiteral("displays"));
    save(new FocusSection(focus, dialogs, {}, change), QStringLiteral("Focus"), QStringLiteral("moon.fill"),
         QStringLiteral("focus"));

    // The form holds the rejected text and its message before the section is built. It also
    // outlives the section, which is gone once save returns.
    ExtrasForm form(extras);
    form.setNewItem(QStringLiteral("not a link"));
    form.setError(QStringLiteral("That isn't a web link or an existing file."));
    save(new AlsoOpenSection(form, dialogs, change), QStringLiteral("Also open with this mode"), QStringLiteral("link"),
         QStringLiteral("also-open"));

    // The application trigger.
    ModeTrigger opens;
    // Names one of the sample's own windows, the one whose application name is Firefox.
    opens.kind = ModeTrigger::Kind::appOpened;
    opens.bundleID = QStringLiteral("firefox");
    mode.trigger = opens;
    save(new AutoSwitchSection(clock, {}, change), QStringLiteral("Automatic switching"), QStringLiteral("bolt.fill"),
         QStringLiteral("automatic-app"));

    // The empty states.
    mode = Mode{};
    save(new AutoSwitchSection(clock, {}, change), QStringLiteral("Automatic switching"), QStringLiteral("bolt.fill"),
         QStringLiteral("automatic-empty"));
    // The callback still reports a display setup, but the mode now stores no arrangement for it.
    save(new DisplaySetupsSection([] { return QStringLiteral("1440x900"); }, change),
         QStringLiteral("An arrangement per display setup"), QStringLiteral("display.2"), QStringLiteral("displays-empty"));
    save(new FocusSection(focus, dialogs, {}, change), QStringLiteral("Focus"), QStringLiteral("moon.fill"),
         QStringLiteral("focus-empty"));
    // A second form, because the first still carries the rejected text and its error.
    ExtrasForm emptyForm(extras);
    save(new AlsoOpenSection(emptyForm, dialogs, change), QStringLiteral("Also open with this mode"),
         QStringLiteral("link"), QStringLiteral("also-open-empty"));
}

// One run per look: nine sections each, so eighteen pictures.
INSTANTIATE_TEST_SUITE_P(Looks, EditorSectionsRender,
                         ::testing::Values(Appearance::Scheme::light, Appearance::Scheme::dark), schemeName);

} // namespace
