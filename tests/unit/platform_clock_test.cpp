/*
 * Brackets a 60 ms sleep with two timeGetTime readings to pin the unit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win32.h"

namespace {

TEST(MillisecondClock, CountsMillisecondsAsTheyPass) {
    const DWORD before = timeGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Unsigned subtraction gives the right span even when the count wraps.
    const DWORD elapsed = timeGetTime() - before;
    EXPECT_GE(elapsed, 60u);
    EXPECT_LT(elapsed, 10000u) << "the count is in milliseconds, not a finer unit";
}

}  // namespace
