// The cases every build of the demo passes (tests/launched), with the Windows package under Wine.
#include "tests/launched/launched_demo.h"

namespace orvanth::test {

INSTANTIATE_TEST_SUITE_P(Wine, LaunchedDemo, testing::Values(Launcher::Wine), launcherCaseName);

}  // namespace orvanth::test
