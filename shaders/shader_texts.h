#pragma once
// The shader texts, embedded from the .glsl files of this folder at build time. Each is one NUL-terminated string.
#include <array>
#include <span>

namespace orvanth::shaders {

extern const char* const kVertexStage;
extern const char* const kSceneProgram;  // interface + toolkit + map + shading, in that order
extern const char* const kHorizontalBlurProgram;
extern const char* const kVerticalBlurProgram;
extern const char* const kCompositeProgram;

// The fragment programs in pass order: scene, horizontal blur, vertical blur, composite. The render passes are
// counted from this list.
inline auto fragmentProgramsInPassOrder() {
    return std::to_array({kSceneProgram, kHorizontalBlurProgram, kVerticalBlurProgram, kCompositeProgram});
}

// The .glsl files of this folder each text above is joined from, in order, by name: this table is where the texts
// come from, so a tool that reads them from a copy of the folder joins the same files.
extern const std::span<const char* const> kVertexStageFiles;
extern const std::span<const char* const> kSceneProgramFiles;
extern const std::span<const char* const> kHorizontalBlurProgramFiles;
extern const std::span<const char* const> kVerticalBlurProgramFiles;
extern const std::span<const char* const> kCompositeProgramFiles;

// The files of the fragment programs, in pass order.
inline auto fragmentProgramFilesInPassOrder() {
    return std::to_array({kSceneProgramFiles, kHorizontalBlurProgramFiles, kVerticalBlurProgramFiles,
                          kCompositeProgramFiles});
}
static_assert(std::tuple_size_v<decltype(fragmentProgramFilesInPassOrder())> ==
                  std::tuple_size_v<decltype(fragmentProgramsInPassOrder())>,
              "every fragment program has its list of files");

// Pieces of the scene program, for the shader probes that compile the toolkit and the map with a probe main.
extern const char* const kSceneInterface;
extern const char* const kSceneToolkit;
extern const char* const kSceneMap;

}  // namespace orvanth::shaders
