#include "tools/view/shader_sources.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <span>
#include <sstream>

#include "shaders/shader_texts.h"
#include "tools/common/data_file.h"

namespace orvanth::view {

namespace {

// Where line `line` (from 1) of a joined text lies: the file and the line within it. A file that does not end in
// a line end shares its last line with the next file; that line is counted as the next file's.
std::pair<int, int> fileAndLine(const ShaderTable& table, int text, const std::vector<std::string>& contents,
                                int line) {
    const std::vector<int>& files = table.textFiles[text];
    int start = 1;
    for (std::size_t i = 0; i + 1 < files.size(); ++i) {
        const std::string& body = contents[files[i]];
        const int next = start + static_cast<int>(std::count(body.begin(), body.end(), '\n'));
        if (line < next) return {files[i], line - start + 1};
        start = next;
    }
    return {files.back(), line - start + 1};
}

}  // namespace

ShaderTable builtInShaderTable() {
    ShaderTable table;
    const auto fragments = shaders::fragmentProgramFilesInPassOrder();
    // Slot 0 is the vertex stage and pass p fills slot p + 1, so the text numbers must keep that
    // layout.
    std::array<std::span<const char* const>, kTextCount> lists{shaders::kVertexStageFiles};
    std::copy(fragments.begin(), fragments.end(), lists.begin() + 1);
    table.labels[kVertexText] = "vertex stage";
    for (int p = 0; p < kPassCount; ++p) table.labels[textOfPass(p)] = kPassLabels[p];
    for (int text = 0; text < kTextCount; ++text) {
        for (const char* name : lists[text]) {
            auto found = std::find(table.files.begin(), table.files.end(), name);
            // insert returns the new element, so found gives the file's number either way. A file
            // shared by several texts is listed once.
            if (found == table.files.end()) found = table.files.insert(found, name);
            table.textFiles[text].push_back(static_cast<int>(found - table.files.begin()));
        }
    }
    return table;
}

std::vector<int> textsUsing(const ShaderTable& table, int file) {
    std::vector<int> texts;
    for (int text = 0; text < kTextCount; ++text) {
        const auto& files = table.textFiles[text];
        if (std::find(files.begin(), files.end(), file) != files.end()) texts.push_back(text);
    }
    return texts;
}

std::string joinText(const ShaderTable& table, int text, const std::vector<std::string>& contents) {
    std::string joined;
    // Nothing is put between the files; fileAndLine counts on that.
    for (const int file : table.textFiles[text]) joined += contents[file];
    return joined;
}

std::string locateLog(const std::string& log, const ShaderTable& table, int text,
                      const std::vector<std::string>& contents) {
    static const std::regex mesa(R"(^\d+:(\d+)\((\d+)\): )");
    static const std::regex other(R"(^\d+\((\d+)\) ?: )");
    std::istringstream lines(log);
    std::string located;
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, mesa) || std::regex_search(line, match, other)) {
            const auto [file, fileLine] = fileAndLine(table, text, contents, std::stoi(match[1].str()));
            std::string place = table.files[file] + ":" + std::to_string(fileLine) + ":";
            if (match.size() > 2 && match[2].matched) place += match[2].str() + ":";
            line = place + " " + match.suffix().str();
        }
        if (!located.empty()) located += '\n';
        located += line;
    }
    return located;
}

bool ShaderFolder::load(const std::string& dir, const ShaderTable& table, std::string& error) {
    for (const std::string& name : table.files) {
        const std::string path = (std::filesystem::path(dir) / name).string();
        const auto stamp = fileStamp(path);
        const auto text = stamp ? tools::readDataFile(path) : std::nullopt;
        if (!text) {
            const std::string why = tools::dataFileProblem(path);
            error = "cannot use the shaders folder " + dir + ": cannot read " + name + " there" +
                    (why.empty() ? "" : " (" + why + ")");
            return false;
        }
        paths_.push_back(path);
        stamps_.push_back(*stamp);
        contents_.push_back(*text);
    }
    return true;
}

std::optional<FileStamp> fileStamp(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return FileStamp{static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000LL + status.st_mtim.tv_nsec,
                     static_cast<long long>(status.st_size), static_cast<unsigned long long>(status.st_ino)};
}

std::vector<int> ShaderFolder::poll() {
    std::vector<int> changed;
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    for (std::size_t f = 0; f < paths_.size(); ++f) {
        const auto stamp = fileStamp(paths_[f]);
        if (!stamp || *stamp == stamps_[f]) continue;
        // Written in the last moments: an editor (or cp) may be halfway through; it is read at a later poll.
        if (const long long age = now - stamp->modifiedNs; age >= 0 && age < kFileSettleNs) continue;
        const auto text = tools::readDataFile(paths_[f]);
        if (!text) continue;
        stamps_[f] = *stamp;
        if (*text == contents_[f]) continue;
        contents_[f] = *text;
        changed.push_back(static_cast<int>(f));
    }
    return changed;
}

}  // namespace orvanth::view
