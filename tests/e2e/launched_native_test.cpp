// The cases every build of the demo passes (tests/launched), with the native demo.
#include "tests/launched/launched_demo.h"

namespace orvanth::test {

INSTANTIATE_TEST_SUITE_P(Native, LaunchedDemo, testing::Values(Launcher::Native), launcherCaseName);

}  // namespace orvanth::test
