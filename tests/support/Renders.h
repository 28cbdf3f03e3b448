#pragma once

// Rendered pictures for people to look at: the folder they go to and an offscreen render of a
// widget in one of the program's appearances.

#include "ui/Appearance.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <string>

class QWidget;

// $QUORVANT_ARTEFACTS_DIR, else the build's "artefacts" folder; created when missing.
QString artefactsDir();

// `content` laid out at its size on a sheet in `scheme` and grabbed; the content is handed
// back to the caller's ownership (unparented) afterwards.
QImage render(QWidget& content, Appearance::Scheme scheme);

// "light" or "dark", for the names of parameterised render tests.
std::string schemeName(const ::testing::TestParamInfo<Appearance::Scheme>& param);
