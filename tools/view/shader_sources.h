#pragma once
// The viewer's shader texts: which files make up each text (from the shader table the embedded texts come from),
// the files read from a folder and watched for changes, and GL logs pointed at the file and line they are about.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "render/render_pass.h"

namespace orvanth::view {

// The vertex stage, then the four fragment programs in pass order.
inline constexpr int kTextCount = 1 + kPassCount;
inline constexpr int kVertexText = 0;
inline constexpr int textOfPass(int pass) { return 1 + pass; }

struct ShaderTable {
    std::vector<std::string> files;                      // every file once, in order of first use
    std::array<std::vector<int>, kTextCount> textFiles;  // each text's files in joining order, as indices into files
    std::array<const char*, kTextCount> labels{};        // "vertex stage", "scene program", ...
};

// The table of the built-in texts.
ShaderTable builtInShaderTable();

// The texts that are joined from `file` (an index into table.files).
std::vector<int> textsUsing(const ShaderTable& table, int file);

// Text `text` joined from the files' contents, as the build embeds it.
std::string joinText(const ShaderTable& table, int text, const std::vector<std::string>& contents);

// The GL's log with every location of the joined text ("0:LINE(COLUMN): " as Mesa writes it, "0(LINE) : " as some
// other drivers do) rewritten as "FILE:LINE:COLUMN: " or "FILE:LINE: " in the file it falls in. Other lines are
// kept as they stand.
std::string locateLog(const std::string& log, const ShaderTable& table, int text,
                      const std::vector<std::string>& contents);

// What tells a file's change: its modification time, size and inode (a save by rename gives a new inode).
struct FileStamp {
    long long modifiedNs = 0;
    long long size = 0;
    unsigned long long inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; nothing for anything else or a file that is not there.
std::optional<FileStamp> fileStamp(const std::string& path);

// A file changed this recently (ns) may be halfway through its write: it is read at a later look.
inline constexpr long long kFileSettleNs = 50'000'000;

// The files of a table read from a folder, and polled for changes.
class ShaderFolder {
public:
    // Reads every file of the table from `dir`; false with `error` naming the first file that cannot be read.
    bool load(const std::string& dir, const ShaderTable& table, std::string& error);

    // Looks at every file's stamp; a file whose stamp changed, and has not changed in the last 50 ms, is read again. Returns the files whose contents
    // differ from before. A file that cannot be read just now (an editor between writing and renaming) is looked
    // at again at the next poll.
    std::vector<int> poll();

    const std::vector<std::string>& contents() const { return contents_; }
    // The wall-clock time (seconds since the epoch) of the latest change poll() found in `file`.
    double modifiedAt(int file) const { return static_cast<double>(stamps_[file].modifiedNs) * 1e-9; }

private:
    std::vector<std::string> paths_;
    std::vector<std::string> contents_;
    std::vector<FileStamp> stamps_;
};

}  // namespace orvanth::view
