#pragma once
// The surfaceless backend: a GL context with no window and no display at all (Mesa's surfaceless EGL platform),
// for the hidden windows of the tools and the GL tests where no display can be reached. The SDL backend hands its
// hidden windows here when there is no display.
#include <string>

namespace orvanth::platform::egl {

// A compatibility-profile desktop GL context, not made current; null with the reason in `error`.
void* createSurfacelessContext(std::string& error);
// Makes the context current with no surface; null releases the current one.
bool makeSurfacelessCurrent(void* context);
void deleteSurfacelessContext(void* context);

}  // namespace orvanth::platform::egl
