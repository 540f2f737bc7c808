#pragma once
// The data files the tools read (the strip, the soundtrack), and the one rule every tool applies to them: a file
// named on the command line must be usable, or the tool refuses; the default one may be missing or unusable, and
// the tool goes on without it and says so. Only regular files are opened, since the open of a FIFO waits for a
// writer that may never come and a device has no end to read to.
#include <optional>
#include <string>
#include <string_view>

namespace orvanth::tools {

// "" when `file` is a regular file this process may read; otherwise why not, in a few words: "it is not there",
// "it is not a regular file (a FIFO, a folder or a device)", or the system's reason ("Permission denied", "File
// name too long", ...).
std::string dataFileProblem(const std::string& file);

// The whole of `file` when dataFileProblem finds nothing against it and it reads to its end; nothing otherwise.
std::optional<std::string> readDataFile(const std::string& file);

// "" when `folder` is a folder that is there; otherwise why not, in the same words: "it is not there", "it is not
// a folder", or the system's reason.
std::string folderProblem(const std::string& folder);

// "" when the demo would play the soundtrack in `file`; otherwise why not, as dataFileProblem says it or by what
// the demo's judgement of its header found ("it plays at a rate outside 8 to 192 kHz"), within the time the demo
// waits for a header.
std::string soundtrackProblem(const std::string& file);

// What a data file is to a tool: its name in a line, its option, and what the tool does without it.
struct DataFileRole {
    std::string_view what;     // "the strip"
    std::string_view option;   // "--strip"
    std::string_view without;  // "the greetings stay blank"
};

enum class DataFileUse { Usable, Warn, Refuse };

struct DataFileJudgement {
    DataFileUse use = DataFileUse::Usable;
    std::string line;  // what the tool says: the refusal, or the warning; "" when usable
};

// The judgement of `file` in its role, given why it cannot be used (`problem`, "" when it can) and whether the
// command line named it.
DataFileJudgement judgeDataFile(const DataFileRole& role, const std::string& file, bool named,
                                const std::string& problem);

}  // namespace orvanth::tools
