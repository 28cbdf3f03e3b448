/*
 * Checks how desktop entries are found in a list of data folders, and how an ID or a window class
 * leads to one. The tests write files into two temporary folders, then load both at once and ask
 * the resulting DesktopEntries. The files have to be written before load(), and the first folder
 * takes precedence over the second. The last test needs no files: it checks which data folders
 * follow from the XDG environment variables.
 */
#include "platform/DesktopEntries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Data folders with "applications/" in each, filled with desktop entries.
class DesktopEntriesTest : public ::testing::Test {
protected:
    QString dataDir(int n) { return m_root.filePath(QStringLiteral("data%1").arg(n)); }

    // A relative path may name a sub-folder, such as "kde/viewer.desktop", so the parent folder of
    // the file is created first. An assertion that fails here ends only this helper, not the test
    // that called it.
    void write(int dir, const QString& relativePath, const QByteArray& content)
    {
        const QString path = dataDir(dir) + QStringLiteral("/applications/") + relativePath;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Exec=true names the standard "true" program, which makes the entry launchable unless the
    // extra lines say otherwise. These are appended as they are, so each needs its own line end.
    static QByteArray app(const QByteArray& name, const QByteArray& extra = {})
    {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n" + extra;
    }

    // The order of the two folders is what decides between entries of the same ID: folder 1 stands
    // for the user's own, folder 2 for the system's.
    DesktopEntries load() { return DesktopEntries({dataDir(1), dataDir(2)}); }

    QTemporaryDir m_root;
};

TEST_F(DesktopEntriesTest, ReadsTheFieldsAndNamesNestedEntriesByTheirPath)
{
    write(1, QStringLiteral("org.example.Editor.desktop"),
          app("Example Editor", "StartupWMClass=QuorvantEditor\nIcon=accessories-text-editor\n"));
    write(1, QStringLiteral("kde/viewer.desktop"), app("Viewer"));

    const DesktopEntries entries = load();
    const auto editor = entries.entry(QStringLiteral("org.example.Editor"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->name, QStringLiteral("Example Editor"));
    EXPECT_EQ(editor->startupWMClass, QStringLiteral("QuorvantEditor"));
    EXPECT_EQ(editor->icon, QStringLiteral("accessories-text-editor"));
    EXPECT_EQ(editor->path, dataDir(1) + QStringLiteral("/applications/org.example.Editor.desktop"));
    EXPECT_TRUE(editor->launchable);

    // A file in a sub-folder has the folder in its ID, joined with "-".
    EXPECT_TRUE(entries.entry(QStringLiteral("kde-viewer")));
    EXPECT_FALSE(entries.entry(QStringLiteral("viewer")));

    QStringList ids;
    for (const DesktopEntry& entry : entries.entries())
        ids.append(entry.id);
    // The list comes in the order of the IDs, not of writing: the editor was written first, but
    // "kde-viewer" sorts before "org.example.Editor".
    EXPECT_EQ(ids, (QStringList{QStringLiteral("kde-viewer"), QStringLiteral("org.example.Editor")}));
}

TEST_F(DesktopEntriesTest, EarlierFolderWinsAndHiddenRemovesTheEntry)
{
    write(1, QStringLiteral("shadowed.desktop"), app("Mine"));
    write(2, QStringLiteral("shadowed.desktop"), app("System"));
    // Hidden=true in the earlier folder does more than drop this file: it also covers the complete
    // entry of the same ID in folder 2.
    write(1, QStringLiteral("removed.desktop"), "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    write(2, QStringLiteral("removed.desktop"), app("Removed", "StartupWMClass=Removed\n"));

    const DesktopEntries entries = load();
    ASSERT_TRUE(entries.entry(QStringLiteral("shadowed")));
    EXPECT_EQ(entries.entry(QStringLiteral("shadowed"))->name, QStringLiteral("Mine"));
    EXPECT_FALSE(entries.entry(QStringLiteral("removed")));
    // The removed entry must be gone from the window class lookup too, both by its StartupWMClass
    // and by its ID, which is passed as the instance.
    EXPECT_FALSE(entries.identityForWindowClass(QStringLiteral("Removed"), QStringLiteral("removed")));
}

TEST_F(DesktopEntriesTest, SkipsWhatIsNotAnApplicationAndTellsWhatCanBeLaunched)
{
    // An entry of another type and a file without any group are left out altogether, whereas an
    // application that can't be started stays in the list with launchable unset.
    write(1, QStringLiteral("link.desktop"), "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\n");
    write(1, QStringLiteral("broken.desktop"), "not a key file at all");
    write(1, QStringLiteral("nothing-to-run.desktop"), "[Desktop Entry]\nType=Application\nName=Nothing\n");
    write(1, QStringLiteral("missing-program.desktop"), app("Missing", "TryExec=quorvant-no-such-program-here\n"));
    // A TryExec without a slash is looked up in PATH, where "sh" can be expected.
    write(1, QStringLiteral("present-program.desktop"), app("Present", "TryExec=sh\n"));
    // There is no Exec line here: being activatable over D-Bus is enough to make the entry
    // launchable.
    write(1, QStringLiteral("bus.desktop"), "[Desktop Entry]\nType=Application\nName=Bus\nDBusActivatable=true\n");

    const DesktopEntries entries = load();
    EXPECT_FALSE(entries.entry(QStringLiteral("link")));
    EXPECT_FALSE(entries.entry(QStringLiteral("broken")));
    const struct {
        const char* id;
        bool launchable;
    } cases[] = {
        {"nothing-to-run", false},
        {"missing-program", false},
        {"present-program", true},
        {"bus", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto entry = entries.entry(QString::fromLatin1(c.id));
        // Stops before the entry is read, since an empty optional must not be dereferenced.
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->launchable, c.launchable);
    }
}

TEST_F(DesktopEntriesTest, WindowClassLeadsToTheIdentity)
{
    write(1, QStringLiteral("org.example.Editor.desktop"), app("Editor", "StartupWMClass=QuorvantEditor\n"));
    write(1, QStringLiteral("alpha.desktop"), app("Alpha"));
    write(1, QStringLiteral("beta.desktop"), app("Beta", "StartupWMClass=BetaWindows\n"));
    // One entry is named like another's window class: the declared class wins.
    write(1, QStringLiteral("claimed.desktop"), app("Claimed by ID"));
    write(1, QStringLiteral("claimer.desktop"), app("Claims the class", "StartupWMClass=Claimed\n"));
    // Two entries declare one class: the launchable one, then the first ID.
    write(1, QStringLiteral("a-shared.desktop"), "[Desktop Entry]\nType=Application\nName=A\nStartupWMClass=Shared\n");
    // With a-shared lacking an Exec line, b-shared and c-shared remain for the class "Shared", and
    // b-shared has the first ID of the two.
    write(1, QStringLiteral("b-shared.desktop"), app("B", "StartupWMClass=Shared\n"));
    write(1, QStringLiteral("c-shared.desktop"), app("C", "StartupWMClass=Shared\n"));

    const DesktopEntries entries = load();
    const struct {
        const char* wmClass;
        const char* instance;
        const char* identity; // nullptr: no entry
    } cases[] = {
        {"QuorvantEditor", "editor", "org.example.Editor"},
        {"QUORVANTEDITOR", "editor", "org.example.Editor"},      // without regard to case
        {"Unknown", "quorvanteditor", "org.example.Editor"},     // the instance when the class fails
        {"Unknown", "ORG.EXAMPLE.EDITOR", "org.example.Editor"}, // an ID matches too
        {"Alpha", "betawindows", "alpha"},                       // the class before the instance
        {"Claimed", "claimed", "claimer"},
        {"Shared", "shared", "b-shared"},
        {"Unknown", "unknown", nullptr},
        {"", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wmClass) + " / " + c.instance);
        const auto identity = entries.identityForWindowClass(QString::fromLatin1(c.wmClass),
                                                             QString::fromLatin1(c.instance));
        // A missing identity is turned into an empty string, so that the comparison fails with a
        // readable message instead of reading an empty optional.
        if (c.identity)
            EXPECT_EQ(identity.value_or(QString()), QString::fromLatin1(c.identity));
        else
            EXPECT_FALSE(identity) << identity->toStdString();
    }
}

TEST(DesktopEntriesEnvironment, DataFoldersFollowTheXdgVariables)
{
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const QByteArray oldDirs = qgetenv("XDG_DATA_DIRS");
    // qgetenv() gives an empty array both for an unset variable and for an empty one, so whether
    // it was set is kept apart. Otherwise the end of the test could not put back the same state.
    const bool hadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const bool hadDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS");

    qputenv("XDG_DATA_HOME", "/tmp/home-data");
    // The empty part between the two colons is dropped, so three folders are expected: the home
    // one first, then the two of XDG_DATA_DIRS in their order.
    qputenv("XDG_DATA_DIRS", "/opt/one::/opt/two");
    EXPECT_EQ(DesktopEntries::dataDirsFromEnvironment(),
              (QStringList{QStringLiteral("/tmp/home-data"), QStringLiteral("/opt/one"), QStringLiteral("/opt/two")}));

    // With neither variable set, the defaults apply: .local/share in the home folder, followed by
    // the two system folders.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(DesktopEntries::dataDirsFromEnvironment(),
              (QStringList{QDir::homePath() + QStringLiteral("/.local/share"), QStringLiteral("/usr/local/share"),
                           QStringLiteral("/usr/share")}));

    // Both variables are unset at this point, so one that was not set before needs nothing. The
    // checks above are EXPECTs, which let the test go on to this step even when they fail.
    if (hadHome)
        qputenv("XDG_DATA_HOME", oldHome);
    if (hadDirs)
        qputenv("XDG_DATA_DIRS", oldDirs);
}

} // namespace
