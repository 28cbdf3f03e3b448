// quorvant-screenshot: saves a picture of the whole X screen as a PNG.
//
// Usage:
//   quorvant-screenshot OUT.png
// Uses the display in $DISPLAY. Exits with 0 once the picture is written, 1 when the screen
// cannot be grabbed or the file cannot be written, 2 on a usage error.

#include <QGuiApplication>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    // The picture is of the X screen, whatever platform the caller's environment names.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || arguments.at(1).startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: quorvant-screenshot OUT.png\n");
        return 2;
    }
    const QString path = arguments.at(1);

    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "quorvant-screenshot: no screen\n");
        return 1;
    }
    // The root window spans every monitor; grabWindow() takes coordinates relative to this
    // screen, so ask for the whole virtual desktop from there.
    const QRect all = screen->virtualGeometry();
    const QRect own = screen->geometry();
    const QPixmap picture = screen->grabWindow(0, all.x() - own.x(), all.y() - own.y(), all.width(), all.height());
    if (picture.isNull()) {
        std::fprintf(stderr, "quorvant-screenshot: cannot grab the screen\n");
        return 1;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "quorvant-screenshot: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
