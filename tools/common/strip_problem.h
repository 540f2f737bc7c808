#pragma once
// Why the greetings strip cannot be used, in the words the data-file judgement takes.
#include <string>

#include "render/strip_loader.h"

namespace orvanth::tools {

// Why the strip that the loader gave `outcome` for cannot be used, in a few words; "" when it was loaded. Asks the
// current GL for its largest texture side when the strip is too large.
std::string stripProblem(StripLoad outcome);

}  // namespace orvanth::tools
