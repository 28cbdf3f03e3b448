// The program itself on a private display with a window manager: a second start with a
// transfer file hands the file to the running instance and ends; the running instance imports
// it and opens the settings window. The program gets throw-away configuration, data and
// runtime folders whose preferences say the welcome guide was finished.

#include "support/PrivateDesktop.h"

#include "modes/Mode.h"
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

constexpr int giveUpMs = 20000;

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = giveUpMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileHandOverOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test program's one application object; the program under test runs on a
        // display of its own, so its windows never meet the other tests'.
        PrivateDesktop::widgetApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_TRUE(home.isValid());
        QDir root(home.path());
        for (const char* sub : {"config/Quorvant", "data", "cache", "runtime", "files"})
            ASSERT_TRUE(root.mkpath(QString::fromLatin1(sub)));
        ASSERT_TRUE(QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        ASSERT_TRUE(writeFile(home.filePath(QStringLiteral("config/Quorvant/preferences.json")),
                              "{\"onboarded\": true}\n"));
    }

    void TearDown() override
    {
        for (QProcess* program : {&second, &first}) {
            if (program->state() == QProcess::NotRunning)
                continue;
            program->terminate();
            if (!program->waitForFinished(5000)) {
                program->kill();
                program->waitForFinished(5000);
            }
        }
    }

    QString runtime() const { return home.filePath(QStringLiteral("runtime")); }
    QString modesFile() const { return home.filePath(QStringLiteral("data/Quorvant/modes.json")); }

    void start(QProcess& program, const QStringList& arguments, const QString& log)
    {
        QProcessEnvironment environment = display.environment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        program.setProcessEnvironment(environment);
        program.setStandardInputFile(QProcess::nullDevice());
        program.setStandardOutputFile(home.filePath(log));
        program.setStandardErrorFile(home.filePath(log));
        program.start(QStringLiteral(QUORVANT_PROGRAM), arguments);
    }

    QString log(const char* name) const
    {
        return QString::fromUtf8(readFile(home.filePath(QString::fromLatin1(name))));
    }

    // The windows of this display whose title is exactly `title`, visible ones only.
    QString visibleWindowsTitled(const QString& title) const
    {
        return display.run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--name"), QLatin1Char('^') + title + QLatin1Char('$')})
            .trimmed();
    }

    PrivateDesktop display;
    QTemporaryDir home;
    QProcess first;
    QProcess second;
};

TEST_F(FileHandOverOnX11, ASecondStartHandsItsFileToTheRunningInstance)
{
    start(first, {}, QStringLiteral("first.log"));
    ASSERT_TRUE(first.waitForStarted(giveUpMs));
    const SingleInstance paths(home.filePath(QStringLiteral("data/Quorvant")), runtime());
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(paths.socketPath()) || first.state() != QProcess::Running; }));
    ASSERT_EQ(first.state(), QProcess::Running) << log("first.log").toStdString();
    EXPECT_TRUE(QFileInfo::exists(paths.lockPath()));
    EXPECT_TRUE(visibleWindowsTitled(QStringLiteral("Quorvant Settings")).isEmpty());

    Mode mode;
    mode.id = QUuid::createUuid();
    mode.name = QStringLiteral("Brought along ✈️");
    mode.windows = {WindowSnapshot{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"),
                                   QStringLiteral("notes.txt"), 0, 40, 60, 800, 600}};
    const QJsonObject transfer{{QStringLiteral("format"), QStringLiteral("quorvant-modes")},
                               {QStringLiteral("version"), 1},
                               {QStringLiteral("modes"), QJsonArray{mode.toJson()}}};
    const QString file = home.filePath(QStringLiteral("files/from the other machine.quorvant"));
    ASSERT_TRUE(writeFile(file, QJsonDocument(transfer).toJson()));

    start(second, {file}, QStringLiteral("second.log"));
    ASSERT_TRUE(second.waitForFinished(giveUpMs)) << "the second start does not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << log("second.log").toStdString();

    std::optional<QList<Mode>> stored;
    EXPECT_TRUE(waitUntil([&] {
        stored = Mode::decodeList(readFile(modesFile()));
        return stored && !stored->isEmpty();
    })) << "the running instance imported nothing\n"
        << log("first.log").toStdString();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1);
    EXPECT_EQ(stored->first().name, mode.name);
    EXPECT_NE(stored->first().id, mode.id) << "an imported mode gets an id of its own";
    EXPECT_EQ(stored->first().windows, mode.windows);

    EXPECT_TRUE(waitUntil([&] { return !visibleWindowsTitled(QStringLiteral("Quorvant Settings")).isEmpty(); }))
        << "no settings window\n"
        << display.run(QStringLiteral("wmctrl"), {QStringLiteral("-l")}).toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << "the running instance is still there";
}

} // namespace
