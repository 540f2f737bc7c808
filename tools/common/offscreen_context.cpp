#include "tools/common/offscreen_context.h"

#include <epoxy/gl.h>

#include "render/gl_requirement.h"

namespace orvanth::tools {

std::unique_ptr<OffscreenContext> createOffscreenContext(std::string& error) {
    namespace device = platform::device;
    auto result = std::make_unique<OffscreenContext>();
    device::WindowDescription description;
    description.mode = device::WindowMode::Hidden;
    description.width = 16;
    description.height = 16;
    description.title = "orvanth offscreen";
    std::string why;
    result->window.reset(device::openWindow(description, why));
    if (result->window) result->context.reset(device::createContext(result->window.get(), why));
    if (!result->context || !result->makeCurrent()) {
        error = "no GL context: " + (why.empty() ? std::string("the context cannot be made current") : why);
        return nullptr;
    }
    result->glVersion = epoxy_gl_version();
    error = missingGLRequirement();
    return error.empty() ? std::move(result) : nullptr;
}

}  // namespace orvanth::tools
