#pragma once

#include <QJsonObject>
#include <QRectF>
#include <QString>

#include <optional>

// One saved window, as capture found it.
struct WindowSnapshot {
    QString bundleID;
    QString appName;
    QString title;    // empty when the window has none
    qint64 index = 0; // position among the application's standard windows at capture
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // What a capture for an undo also keeps, to put the window back as it was; never saved
    // with a mode. Its workspace (Desktop::everyWorkspace: all of them); nothing means the
    // workspace in view, wherever that is when the window is placed. Where the window manager
    // names its workspaces, also the name, by which the workspace is found again: its number
    // may have changed meanwhile.
    std::optional<qint64> workspace{};
    std::optional<QString> workspaceName{};
    bool minimized = false;

    QRectF frame() const { return {x, y, width, height}; }
    void setFrame(const QRectF& frame);

    bool operator==(const WindowSnapshot&) const = default;

    QJsonObject toJson() const;
    // Nothing (and a reason in `error`) when a key is missing or has the wrong type.
    static std::optional<WindowSnapshot> fromJson(const QJsonValue& json, QString* error = nullptr);
};

size_t qHash(const WindowSnapshot& window, size_t seed = 0) noexcept;
