#include "tools/common/tool_report.h"

#include <cstdio>
#include <exception>
#include <new>

namespace orvanth::tools {

std::string exitStatusText(std::initializer_list<int> statuses) {
    std::string text;
    for (const ExitMeaning& row : kExitMeanings) {
        for (const int status : statuses) {
            if (status != row.status) continue;
            text += (text.empty() ? "Exit status: " : ", ") + std::to_string(row.status) + " " +
                    std::string(row.meaning);
        }
    }
    return text;
}

namespace {

void writeLine(std::FILE* stream, std::string_view tool, const std::string& line) {
    std::fprintf(stream, "%.*s: %s\n", static_cast<int>(tool.size()), tool.data(), line.c_str());
    std::fflush(stream);
}

}  // namespace

void sayLine(std::string_view tool, const std::string& line) { writeLine(stderr, tool, line); }

void tellLine(std::string_view tool, const std::string& line) { writeLine(stdout, tool, line); }

int runTool(std::string_view tool, const std::function<Outcome(const ToolVoice&)>& body) {
    Outcome outcome;
    try {
        outcome = body(ToolVoice{tool});
    } catch (const std::bad_alloc&) {
        outcome = failed(kExitFault, "out of memory");
    } catch (const std::exception& error) {
        outcome = failed(kExitFault, std::string("unexpected failure: ") + error.what());
    }
    for (const std::string& warning : outcome.warnings) sayLine(tool, warning);
    if (!outcome.line.empty()) sayLine(tool, outcome.line);
    return outcome.status;
}

}  // namespace orvanth::tools
