/*
 * Checks how a mode's open items and shortcut are carried out. Item text is normalized to a link
 * or an existing path and then opened in list order, while a shortcut is an executable in a
 * folder, started by its file name. The fixture keeps that folder in a temporary directory and
 * passes an opener that records URLs instead of launching anything. A shortcut's effect and the
 * list of names may arrive after the call returns, so those tests poll against a deadline.
 */
#include "modes/ModeExtras.h"

#include "platform/ShortcutsFolder.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

struct NormalizedCase {
    const char* name;
    QString input;
    std::optional<QString> expected;
};

TEST(ModeExtras, Normalized)
{
    const QString homePath = QDir::homePath();
    const QString existingFolder = QDir::tempPath();

    const QList<NormalizedCase> cases = {
        {"secure link, spaces around", QStringLiteral("  https://example.com/a?b=1 \n"),
         QStringLiteral("https://example.com/a?b=1")},
        {"capital scheme kept", QStringLiteral("HTTPS://Example.com"), QStringLiteral("HTTPS://Example.com")},
        {"plain web link", QStringLiteral("http://example.com"), QStringLiteral("http://example.com")},
        {"bare host with path", QStringLiteral("example.com/docs"), QStringLiteral("https://example.com/docs")},
        {"single word", QStringLiteral("example"), std::nullopt},
        {"space, no path", QStringLiteral("some thing.txt"), std::nullopt},
        {"host with port", QStringLiteral("localhost.dev:8080"), std::nullopt},
        {"file-transfer link", QStringLiteral("ftp://example.com/file"), std::nullopt},
        {"mail link", QStringLiteral("mailto:someone@example.com"), std::nullopt},
        {"link without host", QStringLiteral("https://"), std::nullopt},
        {"empty", QStringLiteral("  \t\n"), std::nullopt},
        {"tilde", QStringLiteral("~"), homePath},
        {"existing absolute folder", existingFolder, existingFolder},
        {"missing absolute path", QStringLiteral("/no/such/place"), std::nullopt},
        {"relative path", QStringLiteral("Documents/report"), std::nullopt},
    };
    for (const NormalizedCase& c : cases)
        EXPECT_EQ(ModeExtras::normalized(c.input), c.expected) << c.name;
}

TEST(ModeExtras, NormalizedExpandsATildeBeforeAFolder)
{
    // A home folder of the test's own.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray realHome = qgetenv("HOME");
    // QDir::homePath() reads HOME on Unix, so the tilde now leads into the temporary folder. The
    // variable belongs to the whole process, which is why the old value is put back at the end.
    qputenv("HOME", QFile::encodeName(home.path()));
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Projects")));

    EXPECT_EQ(ModeExtras::normalized(QStringLiteral("~/Projects")), home.path() + QStringLiteral("/Projects"));
    EXPECT_EQ(ModeExtras::normalized(QStringLiteral("~/Missing")), std::nullopt);
    qputenv("HOME", realHome);
}

TEST(ModeExtras, Title)
{
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("https://example.com/docs"), QStringLiteral("example.com/docs")},
        {QStringLiteral("http://example.com"), QStringLiteral("http://example.com")},
        {QStringLiteral("/home/u/Projects/report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("/home/u/Projects/"), QStringLiteral("Projects")},
        {QStringLiteral("/"), QStringLiteral("/")},
    };
    for (const auto& [item, title] : cases)
        EXPECT_EQ(ModeExtras::title(item), title) << item.toStdString();
}

class ModeExtrasRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    QList<QUrl> opened;
    // Members are built in declaration order: dir must come before shortcuts, which takes its
    // path, and shortcuts before extras, which takes it in turn.
    ShortcutsFolder shortcuts{dir.path()};
    ModeExtras extras{shortcuts, [this](const QUrl& url) {
                          opened.append(url);
                          return true;
                      }};
};

TEST_F(ModeExtrasRun, OpensLinksAndExistingFilesInOrderAndSkipsTheRest)
{
    const QString existing = path(QStringLiteral("notes.txt"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    Mode mode;
    // Two of the five items are opened, the link with its spaces trimmed. "~/" opens nothing here,
    // although a lone "~" normalizes to the home folder.
    mode.openItems = QStringList{QStringLiteral(" https://example.com/a "), path(QStringLiteral("missing.txt")),
                                 existing, QStringLiteral("~/"), QStringLiteral("ftp://example.com")};
    extras.run(mode);

    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/a")), QUrl::fromLocalFile(existing)}));
}

TEST_F(ModeExtrasRun, RunsTheShortcutAfterTheItemsUnlessItsNameIsEmpty)
{
    const QString marker = path(QStringLiteral("marker"));
    const QString script = path(QStringLiteral("Focus time"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    file.close();
    // A newly created file is not executable, so the right is added by hand, after the script is
    // closed: Linux refuses to execute a file still open for writing.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    Mode mode;
    // The optional holds a value here, an empty name, which is a different case from no shortcut
    // at all.
    mode.shortcutName = QString();
    extras.run(mode);
    // Nothing signals that a script was not started, so a fixed pause gives a wrongly started one
    // time to leave its marker.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(marker));

    mode.shortcutName = QStringLiteral("Focus time");
    extras.run(mode);
    QDeadlineTimer deadline(30000);
    // Sleeping runs no event loop, so the shortcut has to start without one.
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(marker));
}

TEST_F(ModeExtrasRun, ShortcutNamesComeFromTheFolderSorted)
{
    // Created out of order, so the sorted result cannot be mere creation order. "A" and "a" are
    // two files only on a case-sensitive file system.
    for (const QString& name : {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a")}) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    // Stays without a value until the callback runs, which tells "no answer yet" from an empty
    // list.
    std::optional<QStringList> names;
    extras.shortcutNames([&](const QStringList& list) { names = list; });
    QDeadlineTimer deadline(30000);
    while (!names && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace
