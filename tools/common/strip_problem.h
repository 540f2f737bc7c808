#pragma once
// What the tools say when the greetings strip cannot be used.
#include <string>

#include "render/strip_loader.h"

namespace orvanth::tools {

// Why the strip in `file` cannot be used, in a few words; "" when it was loaded. Asks the current GL for its
// largest texture side when the strip is too large.
std::string stripProblem(StripLoad outcome, const std::string& file);

// Why `file` cannot be read as the strip before it is opened (a FIFO, a folder, ...), as one line; "" when it can.
std::string stripFileProblem(const std::string& file);

}  // namespace orvanth::tools
