#pragma once
// The scene program as first written, before any of its work was moved out of the march: the reference the shipped
// scene program must match bit for bit, and the benchmark's point of comparison. Embedded at build time.
namespace orvanth::shaders {

extern const char* const kBaselineSceneProgram;

}  // namespace orvanth::shaders
