#pragma once
// What the demo's programs need of the GL context they run in. The demo's host and the tools that make a context
// of their own ask this one question once their context is current.
#include <string>

namespace orvanth {

// What the current GL context lacks, in one line with the version found ("no suitable GL: GL 4.2 or later with
// the legacy vertex path is needed, found GL 4.1"), or empty when it has GL 4.2 or later with the legacy vertex
// path (a compatibility context, or any context before profiles existed).
std::string missingGLRequirement();

}  // namespace orvanth
