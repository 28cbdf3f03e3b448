#pragma once

#include "support/TestApplication.h"
#include "support/X11CommandStack.h"

#include <gtest/gtest.h>

// A settings test on a private 1600 × 1000 display of its own, the command stack's data in
// "data" of its temporary folder. Set-up: the display runs, the folder exists and the screens
// are read; a fixture adds its own set-up after calling this one.
class SettingsOnX11 : public ::testing::Test, protected X11CommandStack {
protected:
    SettingsOnX11()
        : X11CommandStack(PrivateDesktop::Options{true, QSize(1600, 1000)}, QStringLiteral("data"))
    {
    }

    void SetUp() override
    {
        ensureApplication();
        ASSERT_TRUE(display.isRunning()) << display.problem().toStdString();
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(readScreens());
    }
};
