#include "platform/LxqtDesktopPicture.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

const QString pcmanfmQt = QStringLiteral("pcmanfm-qt");
const QString pcmanfmQtBusName = QStringLiteral("org.pcmanfm.PCManFM");
// `pcmanfm-qt --set-wallpaper` starts as a whole Qt program before it hands the picture to the
// desktop, and then waits up to 25 s for its answer. Cut short, it may still have handed it over.
constexpr int setWallpaperTimeoutMs = 30000;

// The command line without what Qt's application object takes out of it before pcmanfm-qt
// reads it: Qt's own options that take a value (with one dash or two, anywhere in the line)
// with that value, and those written with theirs as -name=value. Qt's other options take no
// value and cannot be read as a profile.
QStringList withoutQtsOptions(const QStringList& commandLine)
{
    static const QStringList withValue = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("display"),
        QStringLiteral("geometry"), QStringLiteral("title"), QStringLiteral("icon"),
        QStringLiteral("name"), QStringLiteral("style"), QStringLiteral("stylesheet"),
        QStringLiteral("visual"), QStringLiteral("qmljsdebugger")};
    static const QStringList withAssignedValue = {QStringLiteral("qmljsdebugger"), QStringLiteral("style"),
                                                  QStringLiteral("stylesheet")};
    QStringList arguments;
    for (qsizetype i = 0; i < commandLine.size(); ++i) {
        const QString& argument = commandLine.at(i);
        if (i == 0 || !argument.startsWith(u'-')) {
            arguments.append(argument);
            continue;
        }
        const QStringView name = QStringView(argument).mid(argument.startsWith(u"--") ? 2 : 1);
        if (withValue.contains(name)) {
            ++i;
            continue;
        }
        const qsizetype assign = name.indexOf(u'=');
        if (assign < 0 || !withAssignedValue.contains(name.left(assign)))
            arguments.append(argument);
    }
    return arguments;
}

// Whether the name is that of one folder inside another.
bool isFolderName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != u"." && name != u"..";
}

// The process that owns pcmanfm-qt's name on the session bus; 0 when the bus does not tell.
uint busNameOwner(CommandRunner& runner)
{
    const CommandRunner::Result result = runner.run(
        QStringLiteral("dbus-send"),
        {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"), QStringLiteral("--dest=org.freedesktop.DBus"),
         QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
         QStringLiteral("string:") + pcmanfmQtBusName});
    // "   uint32 4242"
    const QList<QByteArray> words = result.output.simplified().split(' ');
    if (!result.succeeded() || words.size() != 2 || words.first() != "uint32")
        return 0;
    return words.last().toUInt();
}

// The command line the process was started with; empty when it cannot be read.
QStringList commandLineOf(uint process)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(process));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    // Each argument ends with a zero byte.
    if (!text.endsWith('\0'))
        return {};
    text.chop(1);
    QStringList arguments;
    for (const QByteArray& argument : text.split('\0'))
        arguments.append(QString::fromLocal8Bit(argument));
    return arguments;
}

// The settings file of the profile the running desktop uses; empty when that cannot be told.
QString runningDesktopSettings(CommandRunner& runner)
{
    const uint owner = busNameOwner(runner);
    if (owner == 0)
        return {};
    const std::optional<QString> profile = LxqtDesktopPicture::profile(commandLineOf(owner));
    if (!profile)
        return {};
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/pcmanfm-qt/")
         + *profile + QStringLiteral("/settings.conf");
}

} // namespace

LxqtDesktopPicture::LxqtDesktopPicture(CommandRunner& runner, QString settingsFile)
    : m_runner(runner)
    , m_settingsFile(settingsFile.isEmpty() ? runningDesktopSettings(runner) : std::move(settingsFile))
{
}

bool LxqtDesktopPicture::available(CommandRunner& runner)
{
    // pcmanfm-qt answers on the bus as a file manager too, and then takes a picture without
    // showing or keeping it.
    const CommandRunner::Result result = runner.run(
        QStringLiteral("dbus-send"),
        {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"), QStringLiteral("--dest=") + pcmanfmQtBusName,
         QStringLiteral("/Application"), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
         QStringLiteral("string:org.pcmanfm.Application"), QStringLiteral("string:desktopManagerEnabled")});
    // "   variant       boolean true"
    return result.succeeded() && result.output.simplified() == "variant boolean true";
}

std::optional<QString> LxqtDesktopPicture::profile(const QStringList& commandLine)
{
    if (commandLine.isEmpty())
        return std::nullopt;
    // pcmanfm-qt's options that take a value, read by Qt's parser as pcmanfm-qt reads them:
    // -pNAME, -p=NAME and -dp NAME too, nothing after "--", the last one counting. Its options
    // without a value are unknown here, which changes none of the values.
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption({QStringLiteral("p"), QStringLiteral("profile")}, {}, QStringLiteral("PROFILE")));
    parser.addOption(QCommandLineOption({QStringLiteral("w"), QStringLiteral("set-wallpaper")}, {}, QStringLiteral("FILE")));
    parser.addOption(QCommandLineOption(QStringLiteral("desktop-pref"), {}, QStringLiteral("NAME")));
    parser.addOption(QCommandLineOption(QStringLiteral("wallpaper-mode"), {}, QStringLiteral("MODE")));
    parser.addOption(QCommandLineOption(QStringLiteral("show-pref"), {}, QStringLiteral("NAME")));
    parser.parse(withoutQtsOptions(commandLine));
    const QStringList profiles = parser.values(QStringLiteral("profile"));
    const QString profile = profiles.isEmpty() ? QStringLiteral("default") : profiles.last();
    if (!isFolderName(profile))
        return std::nullopt;
    return profile;
}

QString LxqtDesktopPicture::monitor(int /*screen*/)
{
    return {}; // one picture for all screens
}

std::optional<QString> LxqtDesktopPicture::picture(int /*screen*/)
{
    if (!QFileInfo::exists(m_settingsFile))
        return std::nullopt;
    const QSettings settings(m_settingsFile, QSettings::IniFormat);
    const QString path = settings.value(QStringLiteral("Desktop/Wallpaper")).toString();
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return path;
}

bool LxqtDesktopPicture::setPicture(int /*screen*/, const QString& path)
{
    // Absolute, so the value can never be read as an option of the tool. The running desktop
    // keeps it in its own profile.
    return m_runner
        .run(pcmanfmQt, {QStringLiteral("--set-wallpaper"), QFileInfo(path).absoluteFilePath()}, setWallpaperTimeoutMs)
        .succeeded();
}
