#pragma once

#include "modes/AppRef.h"
#include "modes/LayoutTemplate.h"
#include "modes/ModeTrigger.h"
#include "modes/WindowSnapshot.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>

// One saved mode: a named arrangement of the desktop.
struct Mode {
    QUuid id;
    QString name;
    QList<WindowSnapshot> windows; // also the mode's application list
    bool hideOtherApps = false;
    bool launchMissingApps = false;
    std::optional<LayoutTemplate> layoutTemplate; // JSON key "template"
    std::optional<ModeTrigger> trigger;
    std::optional<QStringList> openItems;
    std::optional<QString> shortcutName;
    std::optional<QMap<QString, QList<WindowSnapshot>>> layouts; // display-set signature -> windows
    std::optional<QList<AppRef>> quitApps;
    std::optional<QString> wallpaper;
    std::optional<QString> symbol;

    bool operator==(const Mode&) const = default;

    // The number of distinct applications among `windows`.
    int appCount() const;
    // The applications of `windows`, each once, in the order of its first window and named
    // after that window's `appName`.
    QList<AppRef> apps() const;

    QJsonObject toJson() const;
    static std::optional<Mode> fromJson(const QJsonValue& json, QString* error = nullptr);

    // A JSON array of modes. Decoding fails as a whole when any mode fails.
    static QJsonArray toJsonArray(const QList<Mode>& modes);
    static std::optional<QList<Mode>> fromJsonArray(const QJsonValue& json, QString* error = nullptr);
    static std::optional<QList<Mode>> decodeList(const QByteArray& bytes, QString* error = nullptr);
    static QByteArray encodeList(const QList<Mode>& modes); // compact
    // One mode's compact text, as encodeList() writes it.
    static QByteArray encode(const Mode& mode);
    // The list of modes whose encode() texts these are; `length`, when known, is the
    // result's size.
    static QByteArray joinEncoded(const QList<QByteArray>& texts, qsizetype length = 0);

    // The identifier's text form: 36 characters, upper-case hexadecimal.
    static QString idText(const QUuid& id);
};

size_t qHash(const Mode& mode, size_t seed = 0) noexcept;
