#pragma once

#include "app/Application.h"

#include <QString>

// The options of an application object whose data, preferences and autostart entry all live in
// `folder` (a test's temporary folder).
Application::Options optionsIn(const QString& folder);
