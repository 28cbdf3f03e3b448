/*
 * Reads and writes Plasma's wallpaper by running small JavaScript programs inside the shell
 * through `dbus-send`. Reads run one script that prints a JSON array, which is cut out of the
 * reply, parsed and sorted by Plasma's screen number; the picture and the setting are both worked
 * out from that list. Writes first read the same list to find the target screen's number, then
 * build a second script with the values placed in it as escaped literals. No list is kept between
 * calls, so each call sees the shell's present state at the cost of at least one process run.
 */
#include "platform/PlasmaDesktopPicture.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QUrl>

#include <algorithm>

namespace {

// Calls visit(number, desktop) once for each screen that has a desktop in the current activity.
// Plasma's screen numbers may have gaps, so they are taken from the desktops.
const QString eachScreen = QStringLiteral(
    "function eachScreen(visit) {\n"
    "    var all = desktops();\n"
    "    var seen = {};\n"
    "    for (var i = 0; i < all.length; ++i) {\n"
    "        var number = all[i].screen;\n"
    "        if (number < 0 || seen[number])\n"
    "            continue;\n"
    "        seen[number] = true;\n"
    "        var desktop = desktopForScreen(number);\n"
    "        if (desktop)\n"
    "            visit(number, desktop);\n"
    "    }\n"
    "}\n");

// Each desktop's wallpaper plugin and the image of org.kde.image's settings, also while another
// plugin shows (the program's pictures go there): "" when it was never set, Plasma's default.
const QString readScript = eachScreen
                         + QStringLiteral("var found = [];\n"
                                          "eachScreen(function(number, desktop) {\n"
                                          "    var g = screenGeometry(number);\n"
                                          "    desktop.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                                          "    var image = String(desktop.readConfig(\"Image\", \"\"));\n"
                                          "    found.push({screen: number, x: g.x, y: g.y, width: g.width, height: g.height,\n"
                                          "                plugin: String(desktop.wallpaperPlugin), image: image});\n"
                                          "});\n"
                                          "print(JSON.stringify(found));\n");

// Compared with the plugin name the shell reports, so it must stay the same text as the plugin
// name written inside the scripts.
const QString imagePlugin = QStringLiteral("org.kde.image");

// The default source of screen geometries. The list stays empty unless the application object is a
// QGuiApplication, because Qt's screen list belongs to that class; every screen index then matches
// no Plasma screen and callers take their fallback.
QList<QRect> qtScreenGeometries()
{
    QList<QRect> geometries;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (const QScreen* screen : QGuiApplication::screens())
            geometries.append(screen->geometry());
    }
    return geometries;
}

// The shell owns the bus name org.kde.plasmashell; org.kde.PlasmaShell is its interface.
CommandRunner::Result evaluate(CommandRunner& runner, const QString& script)
{
    // The script travels as one argument of the form string:<script>, with no command shell
    // between, so its quotes and line breaks need no further quoting. Asking for the reply makes
    // dbus-send wait for the answer, and the literal form prints the returned text without type
    // names or quotes around it.
    return runner.run(QStringLiteral("dbus-send"),
                      {QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
                       QStringLiteral("--dest=org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                       QStringLiteral("org.kde.PlasmaShell.evaluateScript"), QStringLiteral("string:") + script});
}

// The script's one printed line, a JSON array, out of dbus-send's reply.
std::optional<QJsonArray> printedArray(const QByteArray& reply)
{
    // Whatever surrounds the array is dropped by taking the first '[' up to the last ']'. For
    // three spaces, [{"screen":0}] and a line break, begin is 3 and end is 16, so 14 bytes are
    // parsed.
    const qsizetype begin = reply.indexOf('[');
    const qsizetype end = reply.lastIndexOf(']');
    // A reply with no ']' has end -1, which is below any valid begin, so this one test covers both
    // missing brackets and brackets in the wrong order.
    if (begin < 0 || end < begin)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(reply.mid(begin, end - begin + 1));
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

// The picture Plasma shows from a wallpaper package, a folder of contents/images/<w>x<h>.<ext>
// (as Plasma's own wallpapers are): the one made for the screen's size, else the largest; empty
// when the folder holds none.
QString packageImage(const QString& folder, const QSize& screen)
{
    // Sorting by name makes the choice repeatable: when two files have equally many pixels, the
    // first by name wins, since only a strictly larger one replaces it.
    const QFileInfoList files =
        QDir(folder + QStringLiteral("/contents/images")).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    QString largest;
    // Starts below zero so that a file whose name holds no size, which counts as 0 pixels, can
    // still be chosen when nothing better exists.
    qint64 largestPixels = -1;
    for (const QFileInfo& file : files) {
        // "1920x1080.png" gives the parts "1920" and "1080". A part that is absent or not a number
        // becomes 0 instead of failing.
        const QStringList size = file.completeBaseName().split(QLatin1Char('x'));
        const QSize made(size.value(0).toInt(), size.value(1).toInt());
        if (made == screen)
            return file.absoluteFilePath();
        // Multiplied as 64-bit numbers, because the sizes come from file names and their product
        // may not fit an int.
        if (qint64(made.width()) * made.height() > largestPixels) {
            largest = file.absoluteFilePath();
            largestPixels = qint64(made.width()) * made.height();
        }
    }
    return largest;
}

} // namespace

// An empty function is replaced by Qt's screen list here, so m_screenGeometries can be called
// without a check; calling an empty std::function would throw. The runner is held by reference and
// must outlive this object.
PlasmaDesktopPicture::PlasmaDesktopPicture(CommandRunner& runner, ScreenGeometries screenGeometries)
    : m_runner(runner)
    , m_screenGeometries(screenGeometries ? std::move(screenGeometries) : ScreenGeometries(qtScreenGeometries))
{
}

// Runs the same script as the real reads, so a yes means that the call succeeded and its output
// parses. An empty array also counts as an answer, although picture() and setting() then have
// nothing to report and the setters fail.
bool PlasmaDesktopPicture::available(CommandRunner& runner)
{
    const CommandRunner::Result result = evaluate(runner, readScript);
    return result.succeeded() && printedArray(result.output).has_value();
}

// Runs the read script and turns its objects into PlasmaScreen values. Nothing means that the
// shell could not be asked or answered with something else, while an empty list means that it
// answered and has no desktops; callers that need a screen test for both.
std::optional<QList<PlasmaDesktopPicture::PlasmaScreen>> PlasmaDesktopPicture::plasmaScreens()
{
    const CommandRunner::Result result = evaluate(m_runner, readScript);
    if (!result.succeeded())
        return std::nullopt;
    const std::optional<QJsonArray> printed = printedArray(result.output);
    if (!printed)
        return std::nullopt;
    QList<PlasmaScreen> screens;
    for (const QJsonValue& value : *printed) {
        const QJsonObject object = value.toObject();
        // The geometry is read as doubles and rounded because QJsonValue::toInt() gives 0 for a
        // number with a fraction: a width of 1535.6 becomes 1536 here, where toInt() would lose
        // it.
        screens.append(PlasmaScreen{
            object.value(QLatin1String("screen")).toInt(),
            QRect(qRound(object.value(QLatin1String("x")).toDouble()), qRound(object.value(QLatin1String("y")).toDouble()),
                  qRound(object.value(QLatin1String("width")).toDouble()),
                  qRound(object.value(QLatin1String("height")).toDouble())),
            object.value(QLatin1String("plugin")).toString(), object.value(QLatin1String("image")).toString()});
    }
    // The order matters to callers: all->first() is their fallback when no screen matches, and
    // sorting makes that the lowest number whatever order the shell listed its desktops in.
    std::sort(screens.begin(), screens.end(), [](const PlasmaScreen& a, const PlasmaScreen& b) { return a.number < b.number; });
    return screens;
}

std::optional<PlasmaDesktopPicture::PlasmaScreen> PlasmaDesktopPicture::plasmaScreenOf(int screen,
                                                                                       const QList<PlasmaScreen>& all) const
{
    // Asked anew on each call, so screens that were added, removed or moved since the last one are
    // taken into account.
    const QList<QRect> geometries = m_screenGeometries();
    if (screen < 0 || screen >= geometries.size())
        return std::nullopt;
    // Position and size must both be equal. If several Plasma screens share a geometry, the one
    // with the lowest number is found, as `all` is sorted.
    for (const PlasmaScreen& plasma : all) {
        if (plasma.geometry == geometries.at(screen))
            return plasma;
    }
    return std::nullopt;
}

// Unlike picture(), this does not fall back to the first screen: a name for the wrong output would
// be worse than none. Plasma's number 2 gives "screen2", whatever the index in Qt's list was.
QString PlasmaDesktopPicture::monitor(int screen)
{
    const std::optional<QList<PlasmaScreen>> all = plasmaScreens();
    if (!all)
        return {};
    const std::optional<PlasmaScreen> found = plasmaScreenOf(screen, *all);
    return found ? QStringLiteral("screen%1").arg(found->number) : QString();
}

std::optional<QString> PlasmaDesktopPicture::picture(int screen)
{
    const std::optional<QList<PlasmaScreen>> all = plasmaScreens();
    if (!all || all->isEmpty())
        return std::nullopt;
    return pictureOf(plasmaScreenOf(screen, *all).value_or(all->first()));
}

// Decides whether a desktop's state can be expressed as a file; setting() relies on the same
// decision, so for one state of the shell only one of picture() and setting() has a value.
std::optional<QString> PlasmaDesktopPicture::pictureOf(const PlasmaScreen& shown)
{
    if (shown.plugin != imagePlugin)
        return std::nullopt;
    const QUrl url(shown.image);
    const QString path = shown.image.startsWith(QLatin1Char('/')) ? shown.image
                       : url.isLocalFile()                        ? url.toLocalFile()
                                                                  : QString();
    if (path.isEmpty())
        return std::nullopt;
    // Only a folder needs more work. A path to a file that has since gone is still returned,
    // because this test asks for a folder and not for existence.
    if (!QFileInfo(path).isDir())
        return path;
    // A package cannot be put back as a file; the picture it shows can.
    const QString image = packageImage(path, shown.geometry.size());
    return image.isEmpty() ? std::nullopt : std::optional(image);
}

std::optional<QString> PlasmaDesktopPicture::setting(int screen)
{
    const std::optional<QList<PlasmaScreen>> all = plasmaScreens();
    if (!all || all->isEmpty())
        return std::nullopt;
    // Takes the same fallback as picture(), so both speak of the same screen.
    const PlasmaScreen shown = plasmaScreenOf(screen, *all).value_or(all->first());
    if (pictureOf(shown))
        return std::nullopt;
    // QJsonObject keeps its keys sorted, so the compact text is the same for equal values;
    // restoreSetting() depends on this when it compares texts.
    const QJsonObject setting{{QStringLiteral("plugin"), shown.plugin}, {QStringLiteral("image"), shown.image}};
    return QString::fromUtf8(QJsonDocument(setting).toJson(QJsonDocument::Compact));
}

bool PlasmaDesktopPicture::restoreSetting(int screen, const QString& setting)
{
    // Text that is not a JSON object yields an empty object here, and the checks below then refuse
    // it before the shell is touched. The image may be empty, which stands for none set, but the
    // plugin may not.
    const QJsonObject object = QJsonDocument::fromJson(setting.toUtf8()).object();
    const QJsonValue plugin = object.value(QLatin1String("plugin"));
    const QJsonValue image = object.value(QLatin1String("image"));
    if (!plugin.isString() || plugin.toString().isEmpty() || !image.isString())
        return false;
    const std::optional<QList<PlasmaScreen>> all = plasmaScreens();
    if (!all || all->isEmpty())
        return false;
    // Without a match the script gets -1, and its test `only >= 0` then lets every desktop
    // through.
    const std::optional<PlasmaScreen> only = plasmaScreenOf(screen, *all);
    // As in setPicture, the texts go in as escaped literals.
    const QString script = eachScreen
                         + QStringLiteral("var plugin = %1;\n"
                                          "var image = %2;\n"
                                          "var only = %3;\n"
                                          "var done = 0;\n"
                                          "eachScreen(function(number, desktop) {\n"
                                          "    if (only >= 0 && number != only)\n"
                                          "        return;\n"
                                          "    desktop.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                                          "    desktop.writeConfig(\"Image\", image);\n"
                                          "    desktop.wallpaperPlugin = plugin;\n"
                                          "    ++done;\n"
                                          "});\n"
                                          "if (done == 0)\n"
                                          "    throw new Error(\"no desktop on that screen\");\n")
                               .arg(scriptString(plugin.toString()), scriptString(image.toString()),
                                    QString::number(only ? only->number : -1));
    // The script throws when it wrote to no desktop, so a screen that vanished after the list was
    // read is not passed over in silence.
    if (!evaluate(m_runner, script).succeeded())
        return false;
    // Reads the shell back instead of relying on the script's success. Both sides are compact JSON
    // with sorted keys, so they compare as plain text. When the desktop now shows a picture file,
    // setting() gives nothing and the result is false. With no matching screen, only the first one
    // is checked.
    return this->setting(screen) == QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool PlasmaDesktopPicture::setPicture(int screen, const QString& path)
{
    const std::optional<QList<PlasmaScreen>> all = plasmaScreens();
    if (!all || all->isEmpty())
        return false;
    const std::optional<PlasmaScreen> only = plasmaScreenOf(screen, *all);
    const QString image = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
    // The picture goes in as an escaped literal, the screen as a number: nothing of the path
    // can become script.
    const QString script = eachScreen
                         + QStringLiteral("var image = %1;\n"
                                          "var only = %2;\n"
                                          "var done = 0;\n"
                                          "eachScreen(function(number, desktop) {\n"
                                          "    if (only >= 0 && number != only)\n"
                                          "        return;\n"
                                          "    desktop.wallpaperPlugin = \"org.kde.image\";\n"
                                          "    desktop.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
                                          "    desktop.writeConfig(\"Image\", image);\n"
                                          "    ++done;\n"
                                          "});\n"
                                          "if (done == 0)\n"
                                          "    throw new Error(\"no desktop on that screen\");\n")
                               .arg(scriptString(image), QString::number(only ? only->number : -1));
    // Success means only that the script ran and wrote to at least one desktop. Whether the
    // picture was taken is for the caller to read back, as SessionDesktopPicture does.
    return evaluate(m_runner, script).succeeded();
}

QString PlasmaDesktopPicture::scriptString(const QString& text)
{
    QString literal = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The list names what may stay, so quotes, backslashes and line breaks are escaped without
        // being named. The ranges are ASCII only; QChar::isLetter() would also let other alphabets
        // through.
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'/'
                        || u == u'.' || u == u'_' || u == u'-';
        if (plain)
            literal.append(c);
        else
            literal.append(QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0')));
    }
    literal.append(QLatin1Char('"'));
    return literal;
}
