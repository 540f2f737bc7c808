/*
 * Words the reasons a strip cannot be used, both before it is opened and after a load attempt. An
 * empty string means there is no problem.
 */
#include "tools/common/strip_problem.h"

#include <epoxy/gl.h>

#include "render/strip_size_bound.h"
#include "tools/common/data_file.h"

namespace orvanth::tools {

std::string stripProblem(StripLoad outcome, const std::string& file) {
    switch (outcome) {
        case StripLoad::Loaded: return "";
        case StripLoad::Unreadable: return "\"" + file + "\" is not an image that can be read";
        case StripLoad::TooLarge: {
            GLint maxSide = 0;
            // This needs a current GL context; the other outcomes make no GL call.
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
            // Shifting right by 20 turns bytes into whole MiB.
            return "\"" + file + "\" is larger than a strip may be (" + std::to_string(maxSide) +
                   " pixels a side and " + std::to_string(kMaxStripPixelBytes >> 20) + " MiB of pixels at most)";
        }
        case StripLoad::UploadFailed: return "the GL could not take \"" + file + "\" as a texture";
    }
    // Reached only by a value outside the cases above.
    return "";
}

std::string stripFileProblem(const std::string& file) {
    const std::string why = dataFileProblem(file);
    return why.empty() ? "" : "cannot read the strip " + file + ": " + why;
}

}  // namespace orvanth::tools
