/*
 * Checks ModeEdit, a handle made from a store and a mode's id, against a ModeStore that writes to
 * a temporary folder. Both tests take the handle first and then change the list behind it, by a
 * reorder or by a deletion, so a handle that remembered a position or a copy would fail. The
 * outcome is judged by the store's change signal, by what the handle reads back and by the names
 * in the saved file.
 */
#include "settings/ModeEdit.h"

#include "modes/ModeStore.h"
#include "modes/WindowService.h"
#include "platform/Preferences.h"
#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Mode named(const QString& name)
{
    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = name;
    return mode;
}

class ModeEditTest : public ::testing::Test {
protected:
    // The names in the mode-list file, in order, once the store's write has ended.
    QStringList storedNames()
    {
        store.finishSaving();
        QStringList names;
        // A file that does not decode counts as an empty list, so the comparison of names fails
        // instead of the read.
        for (const Mode& mode : Mode::decodeList(TestFiles::readAll(store.filePath())).value_or(QList<Mode>()))
            names.append(mode.name);
        return names;
    }

    // The order matters: the desktop, the windows and the store are built from members above them.
    QTemporaryDir folder;
    FakeClock clock;
    SimDesktop desktop{clock};
    Preferences preferences{folder.filePath(QStringLiteral("preferences.json"))};
    WindowService windows{desktop};
    ModeStore store{folder.filePath(QStringLiteral("modes.json")), preferences, clock, windows};
};

TEST_F(ModeEditTest, AChangeLandsOnTheModeWithTheIdWhereverTheListMovedItAndSavesOnce)
{
    const Mode a = named(QStringLiteral("A")), b = named(QStringLiteral("B")), c = named(QStringLiteral("C"));
    store.setModes({a, b, c});
    const ModeEdit edit(store, b.id);
    // A save elsewhere moves the mode to the front.
    store.setModes({b, c, a});

    // Counting starts after both setModes() calls, so it sees the edit's own change alone.
    int assignments = 0;
    QObject::connect(&store, &ModeStore::modesChanged, [&] { ++assignments; });
    edit.change([](Mode& mode) {
        mode.name = QStringLiteral("Bee");
        mode.id = QUuid::createUuid(); // an edit cannot move the change to another id
    });
    EXPECT_EQ(assignments, 1);
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("Bee"), QStringLiteral("C"), QStringLiteral("A")}));
    ASSERT_TRUE(edit.mode());
    EXPECT_EQ(edit.mode()->id, b.id);
    EXPECT_EQ(edit.id(), b.id);
}

TEST_F(ModeEditTest, OnceTheModeIsGoneThereIsNothingToReadAndAChangeWritesNothing)
{
    const Mode a = named(QStringLiteral("A")), b = named(QStringLiteral("B"));
    store.setModes({a, b});
    const ModeEdit edit(store, a.id);
    store.deleteMode(a.id);

    int assignments = 0;
    QObject::connect(&store, &ModeStore::modesChanged, [&] { ++assignments; });
    bool called = false;
    edit.change([&](Mode&) { called = true; });
    EXPECT_FALSE(edit.mode());
    EXPECT_FALSE(called);
    EXPECT_EQ(assignments, 0);
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("B")});
}

} // namespace
