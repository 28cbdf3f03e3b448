#pragma once

#include "platform/CommandRunner.h"
#include "platform/DesktopPicture.h"

#include <QStringList>

// The desktop picture of desktops that keep it in GSettings (GNOME family, MATE, Cinnamon), read
// and written with `gsettings`. These desktops have one picture for all screens.
class GSettingsDesktopPicture final : public DesktopPicture {
public:
    // Where a desktop keeps its picture: a schema and its key, and the key of the dark style's
    // picture where the desktop keeps one apart. The value is a file URI or a plain path; an
    // empty one is no picture (the desktop's plain colour).
    struct Setting {
        enum class Form {
            fileUri,
            path
        };
        QString schema;
        QString key;
        QString darkKey; // empty: none
        Form form = Form::fileUri;
    };
    // org.gnome.desktop.background: picture-uri and, for the dark style, picture-uri-dark; file
    // URIs.
    static Setting gnome();
    // org.mate.background: picture-filename, a path.
    static Setting mate();
    // org.cinnamon.desktop.background: picture-uri, a file URI.
    static Setting cinnamon();

    GSettingsDesktopPicture(CommandRunner& runner, Setting setting);

    // Whether this machine has the schema with the picture's key.
    static bool available(CommandRunner& runner, const Setting& setting);

    QString monitor(int screen) override;
    std::optional<QString> picture(int screen) override;
    // Sets the dark style's key too where there is one; older releases may lack it, so only
    // the picture's own key decides the result.
    bool setPicture(int screen, const QString& path) override;
    std::optional<QString> darkPicture() override;
    bool setDarkPicture(const QString& path) override;

    // A text as GVariant text syntax ('…' with \ and ' escaped), so gsettings never reads a
    // path as anything but a string.
    static QString variantString(const QString& text);
    // The string inside gsettings' printed form of a string value; nothing when it is not one.
    static std::optional<QString> parseVariantString(const QString& printed);

private:
    std::optional<QString> read(const QString& key);
    bool write(const QString& key, const QString& path);

    CommandRunner& m_runner;
    Setting m_setting;
};
