#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// An application named by its identity and its display name.
struct AppRef {
    QString bundleID;
    QString name;

    const QString& id() const { return bundleID; }
    bool operator==(const AppRef&) const = default;

    QJsonObject toJson() const;
    static std::optional<AppRef> fromJson(const QJsonValue& json, QString* error = nullptr);
};

size_t qHash(const AppRef& app, size_t seed = 0) noexcept;
