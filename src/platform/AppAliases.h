#pragma once

#include <QString>
#include <QStringList>

// Built-in tables (ready-made modes, clashing window tools) name applications by
// macOS-style identifiers such as "com.google.Chrome". This table maps each of them to the
// desktop-entry IDs of the same application on Linux ("google-chrome", "chromium").
namespace AppAliases {

// The Linux desktop IDs that `identity` stands for, in order of preference; an identity
// that is not in the table stands for itself only.
QStringList candidates(const QString& identity);

// Whether `found` (an identity seen on this desktop) is the application `wanted` names.
bool matches(const QString& wanted, const QString& found);

} // namespace AppAliases
