#pragma once

#include "platform/CommandRunner.h"
#include "platform/DesktopPicture.h"

// The desktop picture of GNOME-family desktops: the keys picture-uri and picture-uri-dark of
// org.gnome.desktop.background, read and written with `gsettings`. The desktop has one picture
// for all screens; the light key is the one reported.
class GnomeDesktopPicture final : public DesktopPicture {
public:
    explicit GnomeDesktopPicture(CommandRunner& runner);

    // Whether this machine has the schema at all.
    static bool available(CommandRunner& runner);

    QString monitor(int screen) override;
    std::optional<QString> picture(int screen) override;
    bool setPicture(int screen, const QString& path) override;

    // A text as GVariant text syntax ('…' with \ and ' escaped), so gsettings never reads a
    // path as anything but a string.
    static QString variantString(const QString& text);
    // The string inside gsettings' printed form of a string value; nothing when it is not one.
    static std::optional<QString> parseVariantString(const QString& printed);

private:
    CommandRunner& m_runner;
};
