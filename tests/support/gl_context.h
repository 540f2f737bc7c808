#pragma once
// One offscreen GL context per test process, made current on first use. GL tests call requireGL() first:
// when no context can be made the test fails with the reason (GL tests never skip).
#include <gtest/gtest.h>

namespace orvanth::test {

// Returns true when a GL 4.2+ legacy context is current; otherwise records a failure naming what is missing.
bool requireGL();

}  // namespace orvanth::test

#define ORVANTH_REQUIRE_GL() \
    do {                     \
        if (!::orvanth::test::requireGL()) return; \
    } while (false)
