/*
 * Sets pictures as the root window's background on a private display and reads them back, through
 * X11DesktopPicture itself and through xprop as an outside client. The picture counts as ours as
 * long as the root's pixmap property still names the pixmap that was set with it. The tests cover
 * replacing one picture by another, a background announced by another tool, and files or displays
 * that cannot be used.
 */
#include "platform/x11/X11DesktopPicture.h"

#include "support/PrivateDesktop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Saves a plain image of that size in the test's folder and returns its full path. The image lasts
// as long as the folder does, so the folder must outlive the reads of it.
QString makeImage(const QTemporaryDir& dir, const QString& name, const QColor& colour, const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(dir.path()).filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

// The pixmap id a root property names, as xprop prints it; 0 when absent.
quint64 rootPixmap(const PrivateDesktop& display, const QString& property)
{
    const QString text = display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), property});
    // The first hexadecimal number in the text is the id. The text for a missing property has
    // none, so the match fails and the result is 0, which is no valid pixmap id.
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    const QRegularExpressionMatch match = id.match(text);
    return match.hasMatch() ? match.captured().toULongLong(nullptr, 16) : 0;
}

TEST(X11DesktopPicture, SetsTheRootBackgroundAndReadsThePathBack)
{
    PrivateDesktop display;
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The two pictures differ in shape, one wide and one tall, and the second has a space in its
    // name, which the path read back must keep.
    const QString first = makeImage(dir, QStringLiteral("first.png"), Qt::darkCyan, QSize(64, 40));
    const QString second = makeImage(dir, QStringLiteral("second picture.png"), Qt::darkRed, QSize(30, 90));

    X11DesktopPicture picture(display.displayName());
    EXPECT_FALSE(picture.picture(0)); // a fresh server shows no picture of ours

    ASSERT_TRUE(picture.setPicture(0, first));
    EXPECT_EQ(picture.picture(0), first);
    EXPECT_EQ(picture.picture(1), first); // one picture for the whole root
    const quint64 firstPixmap = rootPixmap(display, QStringLiteral("_XROOTPMAP_ID"));
    EXPECT_NE(firstPixmap, 0u);
    // Both properties must name the same pixmap, since programs that draw on top of the root
    // picture may look at either of them.
    EXPECT_EQ(rootPixmap(display, QStringLiteral("ESETROOT_PMAP_ID")), firstPixmap);

    ASSERT_TRUE(picture.setPicture(0, second));
    EXPECT_EQ(picture.picture(0), second);
    const quint64 secondPixmap = rootPixmap(display, QStringLiteral("_XROOTPMAP_ID"));
    // A new picture gets a pixmap of its own, so a client that watches the property sees a new
    // value.
    EXPECT_NE(secondPixmap, firstPixmap);
    EXPECT_EQ(rootPixmap(display, QStringLiteral("ESETROOT_PMAP_ID")), secondPixmap);

    // Back to the previous one, as a switch to a mode without a picture does.
    ASSERT_TRUE(picture.setPicture(0, first));
    EXPECT_EQ(picture.picture(0), first);
}

TEST(X11DesktopPicture, AnotherToolsBackgroundIsNotReportedAsOurs)
{
    PrivateDesktop display;
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    X11DesktopPicture picture(display.displayName());
    // Ours is set first, so that the later empty answer comes from the foreign pixmap and not from
    // a root without a picture.
    ASSERT_TRUE(picture.setPicture(0, makeImage(dir, QStringLiteral("p.png"), Qt::gray, QSize(8, 8))));

    // Another root-picture tool announces its own pixmap.
    display.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-format"),
                                          QStringLiteral("_XROOTPMAP_ID"), QStringLiteral("32x"), QStringLiteral("-set"),
                                          QStringLiteral("_XROOTPMAP_ID"), QStringLiteral("0x1234")});
    // The path was stored by the call above, but the root now names pixmap 0x1234, which is not
    // the one set with that path, so no picture is reported.
    EXPECT_FALSE(picture.picture(0));
}

TEST(X11DesktopPicture, RefusesWhatIsNoImageOrNoDisplay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PrivateDesktop display;
    ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();

    X11DesktopPicture picture(display.displayName());
    EXPECT_FALSE(picture.setPicture(0, QDir(dir.path()).filePath(QStringLiteral("missing.png"))));
    EXPECT_FALSE(picture.picture(0));

    // No server is expected under this display number. Construction must still succeed, and the
    // failure shows as false from setPicture and as no value from picture.
    X11DesktopPicture nowhere(QByteArrayLiteral(":65534"));
    EXPECT_FALSE(nowhere.setPicture(0, makeImage(dir, QStringLiteral("p.png"), Qt::gray, QSize(8, 8))));
    EXPECT_FALSE(nowhere.picture(0));
}

} // namespace
