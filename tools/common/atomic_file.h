#pragma once
// Files that appear whole or not at all: written under a temporary name in the same folder, then renamed.
#include <functional>
#include <string>
#include <string_view>

namespace orvanth::tools {

// A temporary file beside `finalPath` (a hidden name that says what it is for), open for writing. While it lives
// it holds a lock on the file (through `lock`, so closing `fd` for a writer that opens it by name keeps it): a
// clean-up of leftovers by another run passes over it.
struct TemporaryFile {
    std::string path;
    int fd = -1;
    int lock = -1;
};

// What a temporary's name says it is: a file being written, or a probe that a check makes and removes at once
// (of the same length, so that a name too long for one is too long for the other).
inline constexpr std::string_view kTemporaryMark = ".partial-";
inline constexpr std::string_view kProbeMark = ".probing-";
static_assert(kTemporaryMark.size() == kProbeMark.size());

// Creates the temporary; on failure returns false with `error` saying why.
bool createTemporaryBeside(const std::string& finalPath, TemporaryFile& temporary, std::string& error,
                           std::string_view mark = kTemporaryMark);

// Closes it (if still open), gives it the usual permissions for a new file and renames it to `finalPath`; removes it on failure.
bool commitTemporary(TemporaryFile& temporary, const std::string& finalPath, std::string& error);

// Closes and removes it (after a failure or an interruption).
void discardTemporary(TemporaryFile& temporary);

// Removes the temporaries in `folder` that a run killed while writing left behind for the files `named` (given
// by file name), so that a run which writes those files again leaves only whole files. A temporary whose run is
// still going (its lock is held) is left alone.
void discardLeftoverTemporaries(const std::string& folder, const std::function<bool(const std::string&)>& named);

// `bytes` written to `finalPath` through a temporary.
bool writeFileAtomically(const std::string& finalPath, const void* bytes, std::size_t size, std::string& error);

// The same, except that a file already under `finalPath` is left as it is (still true): it is never replaced,
// even by a writer racing this one.
bool writeFileUnlessThere(const std::string& finalPath, const void* bytes, std::size_t size, std::string& error);

// Why a file cannot be written under `path` as a run writes it (through its temporary beside it), in one line
// naming the path; "" when it can. A folder under that name, a folder that is not there or cannot be entered, a
// name too long for its temporary: each is said before any work is done.
std::string fileOutputProblem(const std::string& path);

// Whether a file can be made in `folder` ("" is the working folder): a temporary is made and removed again.
bool folderIsWritable(const std::string& folder, std::string& error);

}  // namespace orvanth::tools
