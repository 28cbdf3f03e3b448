#include "platform/WindowAccessSuite.h"

#include "support/X11DesktopDriver.h"

// The shared window-access behaviour on a private Xvfb display with openbox.
INSTANTIATE_TYPED_TEST_SUITE_P(X11, WindowAccessSuite, ::testing::Types<X11DesktopDriver>);
