// The entry routine: start-up in a fixed order, the frame loop, shutdown.
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "demo_facts.h"
#include "host/demo_time.h"
#include "host/demo_window.h"
#include "host/display_mode.h"
#include "host/frame_loop.h"
#include "host/gl_context.h"
#include "host/soundtrack.h"
#include "platform/win32.h"
#include "render/pipeline.h"

namespace {

// Without a window or a suitable GL context nothing can be shown: say what is missing and stop.
int reportStartupFailure(const std::string& missing) {
    std::fprintf(stderr, "orvanth: %s\n", missing.c_str());
    return orvanth::kCannotStartStatus;
}

std::string describeMissingWindow() {
    if (GetSystemMetrics(SM_CXSCREEN) == 0) return "no display: there is no screen to open the demo's window on";
    return "no window: the display could not open the demo's full-screen GL window";
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace orvanth::host;

    switchDisplayMode();
    HWND window = createDemoWindow(instance);
    if (window == nullptr) return reportStartupFailure(describeMissingWindow());

    RECT rect{};
    GetWindowRect(window, &rect);
    const int outputWidth = rect.right - rect.left;
    const int outputHeight = rect.bottom - rect.top;

    HDC deviceContext = createGLContext(window);
    if (const std::string missing = missingGLRequirement(); !missing.empty()) return reportStartupFailure(missing);

    glClearColor(orvanth::kClearColour[0], orvanth::kClearColour[1], orvanth::kClearColour[2],
                 orvanth::kClearColour[3]);
    ShowCursor(FALSE);

    // The vertex stage, the four passes in pass order and the strip texture (its load result is not looked at),
    // then the sampler units 0 and 1. A program that fails to build is reported once here and the demo goes on.
    const std::unique_ptr<orvanth::Pipeline> pipeline = orvanth::buildPipeline(outputWidth, outputHeight);
    for (const std::string& report : pipeline->buildReports) std::fprintf(stderr, "orvanth: %s\n", report.c_str());
    const orvanth::FrameInputs& frame = pipeline->frame;
    // The GL generates the programs' code at their first draw; done now, it does not eat into demo time.
    orvanth::warmUpPasses(frame);

    const DWORD startTime = timeGetTime();
    startSoundtrack(window);

    const orvanth::DemoClock clock = [startTime] { return sampleDemoTime(startTime); };
    const int exitCode = runFrameLoop(deviceContext, [&] { orvanth::renderFrame(frame, clock); });
    return exitCode;  // the strip texture goes with the pipeline on the way out, the GL context still current
}
