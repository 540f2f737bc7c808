/*
 * Turns the first failed test on a path into a short reason, and gives an empty string when all
 * pass.
 */
#include "tools/common/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

namespace orvanth::tools {

std::string dataFileProblem(const std::string& file) {
    // stat follows symbolic links, so a link to a regular file passes.
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) return "it is not there";
    if (!S_ISREG(status.st_mode)) return "it is not a regular file (a FIFO, a folder or a device)";
    if (access(file.c_str(), R_OK) != 0) return "it cannot be read";
    return "";
}

}  // namespace orvanth::tools
