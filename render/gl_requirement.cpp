/*
 * Checks the version and profile of the GL context, which must already be current, and words a
 * failure as one line.
 */
#include "render/gl_requirement.h"

#include <epoxy/gl.h>

namespace orvanth {

std::string missingGLRequirement() {
    // Epoxy gives ten times the major version plus the minor, so 4.1 comes as 41.
    const int version = epoxy_gl_version();
    bool legacyVertexPath = true;  // before 3.2 there are no profiles: every context has it
    // The profile mask can only be queried from 3.2 on.
    if (version >= 32) {
        GLint profile = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        legacyVertexPath = (profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
    }
    if (version >= 42 && legacyVertexPath) return {};
    return "no suitable GL: GL 4.2 or later with the legacy vertex path is needed, found GL " +
           std::to_string(version / 10) + "." + std::to_string(version % 10) +
           (legacyVertexPath ? "" : " (core profile)");
}

}  // namespace orvanth
