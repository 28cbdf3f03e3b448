#pragma once

#include <QString>

// The identifiers of the program's own windows in the window host: one window per identifier.
namespace WindowIds {

inline const QString save = QStringLiteral("save");
inline const QString welcome = QStringLiteral("welcome");
inline const QString templates = QStringLiteral("templates");
inline const QString settings = QStringLiteral("settings");
inline const QString report = QStringLiteral("report");
inline const QString weekly = QStringLiteral("weekly");
inline const QString update = QStringLiteral("update");

} // namespace WindowIds
