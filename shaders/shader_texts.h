#pragma once
// The shader texts, embedded from the .glsl files of this folder at build time. Each is one NUL-terminated string.
#include <array>

namespace orvanth::shaders {

extern const char* const kVertexStage;
extern const char* const kSceneProgram;  // interface + toolkit + map + shading, in that order
extern const char* const kHorizontalBlurProgram;
extern const char* const kVerticalBlurProgram;
extern const char* const kCompositeProgram;

// The four fragment programs in pass order: scene, horizontal blur, vertical blur, composite.
inline std::array<const char*, 4> fragmentProgramsInPassOrder() {
    return {kSceneProgram, kHorizontalBlurProgram, kVerticalBlurProgram, kCompositeProgram};
}

// Pieces of the scene program, for the shader probes that compile the toolkit and the map with a probe main.
extern const char* const kSceneInterface;
extern const char* const kSceneToolkit;
extern const char* const kSceneMap;

}  // namespace orvanth::shaders
