#include "shell/Shortcuts.h"

#include "platform/sim/FakeClock.h"
#include "platform/sim/SimDesktop.h"

#include <gtest/gtest.h>

namespace {

class ShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hadSnapshotDir = qEnvironmentVariableIsSet("QUORVANT_SNAPSHOT_DIR");
        m_snapshotDir = qgetenv("QUORVANT_SNAPSHOT_DIR");
        qunsetenv("QUORVANT_SNAPSHOT_DIR");
    }
    void TearDown() override
    {
        if (m_hadSnapshotDir)
            qputenv("QUORVANT_SNAPSHOT_DIR", m_snapshotDir);
        else
            qunsetenv("QUORVANT_SNAPSHOT_DIR");
    }

    void run(const QString& identity)
    {
        m_desktop.addApp(SimAppSpec{++m_pid, identity, identity});
    }

    FakeClock m_clock;
    SimDesktop m_desktop{m_clock};

private:
    qint64 m_pid = 100;
    bool m_hadSnapshotDir = false;
    QByteArray m_snapshotDir;
};

} // namespace

TEST(Shortcuts, KnowsTwelveWindowTools)
{
    const QMap<QString, QString>& known = Shortcuts::knownWindowManagers();
    EXPECT_EQ(known.size(), 12);
    EXPECT_EQ(known.value(QStringLiteral("com.mizage.Divvy")), QStringLiteral("Divvy"));
    EXPECT_EQ(known.value(QStringLiteral("com.mizage.direct.Divvy")), QStringLiteral("Divvy"));
    EXPECT_EQ(known.value(QStringLiteral("com.knollsoft.Rectangle")), QStringLiteral("Rectangle"));
}

TEST_F(ShortcutsTest, NoKnownToolRunningGivesNothing)
{
    run(QStringLiteral("org.gnome.Terminal"));
    run(QStringLiteral("firefox"));
    run(QString()); // no identity at all
    EXPECT_TRUE(Shortcuts::conflictingApps(m_desktop).isEmpty());
}

TEST_F(ShortcutsTest, NamesEachRunningToolOnceInCharacterOrder)
{
    run(QStringLiteral("com.knollsoft.Rectangle"));
    run(QStringLiteral("firefox"));
    run(QStringLiteral("com.koekeishiya.yabai"));
    run(QStringLiteral("com.mizage.direct.Divvy"));
    run(QStringLiteral("com.mizage.Divvy"));
    // Identities are matched without regard to letter case.
    run(QStringLiteral("COM.AMETHYST.AMETHYST"));

    EXPECT_EQ(Shortcuts::conflictingApps(m_desktop),
              (QStringList{QStringLiteral("Amethyst"), QStringLiteral("Divvy"), QStringLiteral("Rectangle"),
                           QStringLiteral("yabai")}));
}

TEST_F(ShortcutsTest, TheScreenshotRunSeesNoClash)
{
    run(QStringLiteral("com.knollsoft.Rectangle"));
    ASSERT_EQ(Shortcuts::conflictingApps(m_desktop), QStringList{QStringLiteral("Rectangle")});

    qputenv("QUORVANT_SNAPSHOT_DIR", QByteArray()); // present, even empty, is enough
    EXPECT_TRUE(Shortcuts::conflictingApps(m_desktop).isEmpty());
}
