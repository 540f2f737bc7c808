#include "tests/support/gl_context.h"

#include <memory>
#include <string>

#include "tools/common/offscreen_context.h"

namespace orvanth::test {

bool requireGL() {
    static std::string error;
    static std::unique_ptr<tools::OffscreenContext> context = tools::createOffscreenContext(error);
    if (!context) {
        ADD_FAILURE() << "no GL context for the GL tests: " << error;
        return false;
    }
    // Tests of the demo's window make contexts of their own current; GL tests always get this one back.
    if (!context->makeCurrent()) {
        ADD_FAILURE() << "the GL tests' context cannot be made current again";
        return false;
    }
    return true;
}

}  // namespace orvanth::test
