#pragma once
// The demo's pipeline in this process, at the capture tests' size, with the composite pass drawn into an 8-bit
// target: the frames the tool's files are compared with.
#include <filesystem>
#include <memory>

#include "render/offscreen_target.h"
#include "render/pipeline.h"
#include "render/readback.h"

namespace orvanth::test {

struct InProcessFrames {
    std::unique_ptr<Pipeline> pipeline;
    OffscreenTarget backBuffer;

    explicit InProcessFrames(const std::filesystem::path& strip);

    // The final picture at t, every pass at t.
    PixelsRGBA8 picture(float t) const;
    // The scene pass alone at t.
    PixelsRGBA8 scene(float t) const;
};

}  // namespace orvanth::test
