#pragma once
// The cases that hold for every build of the demo, run by a launcher (tests/support/demo_launcher.h): the end-to-end
// suite runs them with the native demo, the Windows suite with the Windows package under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/demo_launcher.h"
#include "tests/support/virtual_display.h"
#include "tests/support/x11_screen.h"

namespace orvanth::test {

class LaunchedDemo : public testing::TestWithParam<Launcher> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the demo from its folder and waits for its window.
    void startAndWaitForWindow();
    // Waits for the demo's end and expects `status`, and nothing from the demo on standard error.
    void expectEnd(int status, const char* what);

    std::optional<VirtualDisplay> display;
    std::unique_ptr<DemoLauncher> launcher;
    std::filesystem::path folder;  // the demo's working folder, with its data files as shipped
    std::unique_ptr<ChildProcess> demo;
    std::optional<ScreenWindow> window;
};

// The launcher's name as the last part of each case's name.
inline std::string launcherCaseName(const testing::TestParamInfo<Launcher>& info) {
    return launcherName(info.param);
}

}  // namespace orvanth::test
