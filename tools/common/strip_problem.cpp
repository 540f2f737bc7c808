#include "tools/common/strip_problem.h"

#include <epoxy/gl.h>

#include "render/strip_size_bound.h"
#include "tools/common/data_file.h"

namespace orvanth::tools {

std::string stripProblem(const std::string& file, StripLoad outcome) {
    if (outcome == StripLoad::Loaded) return "";
    if (std::string problem = dataFileProblem(file); !problem.empty()) return problem;
    switch (outcome) {
        case StripLoad::Loaded: return "";
        case StripLoad::Unreadable: return "it is not an image that can be read";
        case StripLoad::TooLarge: {
            GLint maxSide = 0;
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
            return "it is larger than a strip may be (" + std::to_string(maxSide) + " pixels a side and " +
                   std::to_string(kMaxStripPixelBytes >> 20) + " MiB of pixels at most)";
        }
        case StripLoad::UploadFailed: return "the GL could not take it as a texture";
    }
    return "";
}

}  // namespace orvanth::tools
