// Tests that need an OpenGL feature some drivers lack. Where the driver lacks it the test is
// skipped, and the skip names the feature (CTest lists a skipped test as "Skipped" in the
// suite's summary). Mesa's software rasteriser, llvmpipe, which draws wherever there is no GPU
// (CI among them), has every feature the suite asks for: there a missing one is a fault of the
// loader or the test, so the test fails instead of skipping.
#pragma once

#include <string>

#include <gtest/gtest.h>

// The current context's GL_RENDERER when it is llvmpipe, else an empty text.
std::string RendererWithEveryFeature();

// Ends the test when `available` is false: a failure on llvmpipe, a skip elsewhere.
#define SKIP_WITHOUT_GL_FEATURE(available, feature)                                                \
    do {                                                                                           \
        if (!(available)) {                                                                        \
            const std::string everyFeature = RendererWithEveryFeature();                           \
            if (!everyFeature.empty())                                                             \
                FAIL() << everyFeature << " has " << (feature) << ", but the test found none";     \
            GTEST_SKIP() << "the driver has no " << (feature);                                     \
        }                                                                                          \
    } while (false)
