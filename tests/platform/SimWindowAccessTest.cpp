/*
 * Runs the shared WindowAccessSuite against the simulated desktop through SimDesktopDriver.
 */
#include "platform/WindowAccessSuite.h"

#include "support/SimDesktopDriver.h"

INSTANTIATE_TYPED_TEST_SUITE_P(Sim, WindowAccessSuite, ::testing::Types<SimDesktopDriver>);
