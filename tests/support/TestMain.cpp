// The main of every unit and robustness test program. Each test process gets an X server
// (Xvfb) with a window manager (openbox) of its own before its tests run, and DISPLAY names
// it: whatever display the user has, no test window, GL context or demo run lands there.
// Listing the tests (as CTest's discovery does) starts nothing.
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/support/PrivateDisplay.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!::testing::GTEST_FLAG(list_tests)) {
        const PrivateDisplay& display = ProcessDisplay();
        if (!display.Ok()) {
            std::fprintf(stderr, "no private X server with a window manager for the tests: %s\n",
                         display.Error().c_str());
            return 1;
        }
    }
    return RUN_ALL_TESTS();
}
