#include "tools/common/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "audio/wave_reader.h"

namespace orvanth::tools {

std::string dataFileProblem(const std::string& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) return errno == ENOENT ? "it is not there" : std::strerror(errno);
    if (!S_ISREG(status.st_mode)) return "it is not a regular file (a FIFO, a folder or a device)";
    if (access(file.c_str(), R_OK) != 0) return std::strerror(errno);
    return "";
}

std::optional<std::string> readDataFile(const std::string& file) {
    if (!dataFileProblem(file).empty()) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

std::string folderProblem(const std::string& folder) {
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0) return errno == ENOENT ? "it is not there" : std::strerror(errno);
    if (!S_ISDIR(status.st_mode)) return "it is not a folder";
    return "";
}

std::string soundtrackProblem(const std::string& file) {
    // Judged as the wave device judges it, waiting no longer for a disk that does not answer.
    const audio::WaveVerdict verdict = audio::openWaveFileWithin(file).verdict();
    switch (verdict) {
        case audio::WaveVerdict::Playable: return "";
        case audio::WaveVerdict::NotAFile:
        case audio::WaveVerdict::Unreadable: {
            const std::string why = dataFileProblem(file);
            return why.empty() ? "it " + audio::verdictText(verdict) : why;
        }
        default: return "it " + audio::verdictText(verdict);
    }
}

DataFileJudgement judgeDataFile(const DataFileRole& role, const std::string& file, bool named,
                                const std::string& problem) {
    if (problem.empty()) return {};
    const std::string line = "cannot use " + std::string(role.what) + " " + file + ": " + problem;
    if (named) return {DataFileUse::Refuse, line};
    return {DataFileUse::Warn,
            line + "; " + std::string(role.without) + " (" + std::string(role.option) + " FILE names another)"};
}

}  // namespace orvanth::tools
