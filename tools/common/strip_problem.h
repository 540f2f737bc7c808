#pragma once
// Why the greetings strip cannot be used, in the words the data-file judgement takes.
#include <string>

#include "render/strip_loader.h"

namespace orvanth::tools {

// Why the strip `file`, for which the loader gave `outcome`, cannot be used, in a few words; "" when it was loaded.
// The file's own problem comes first: the loader opens no FIFO and says only that it cannot use it. Asks the
// current GL for its largest texture side when the strip is too large.
std::string stripProblem(const std::string& file, StripLoad outcome);

}  // namespace orvanth::tools
