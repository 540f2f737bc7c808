#pragma once
// The data files the tools read (the strip, the soundtrack): only regular files are opened, since the open of a
// FIFO waits for a writer that may never come and a device has no end to read to.
#include <string>

namespace orvanth::tools {

// "" when `file` is a regular file this process may read; otherwise why not: "it is not there", "it is not a
// regular file (a FIFO, a folder or a device)" or "it cannot be read".
std::string dataFileProblem(const std::string& file);

}  // namespace orvanth::tools
