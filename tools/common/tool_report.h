#pragma once
// How every tool ends. The lower rooms hand an outcome up (a status and the line that says it); the tool's entry
// runs its body through runTool, which prints that one line. The exit statuses are one table: every tool's help
// footer is made from it, and the README's rows are checked against those footers.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orvanth::tools {

inline constexpr int kExitDone = 0;
inline constexpr int kExitNoGl = 1;
inline constexpr int kExitBadInput = 2;
inline constexpr int kExitWriteFailed = 3;
inline constexpr int kExitStopped = 4;
inline constexpr int kExitFault = 70;  // a fault of the tool itself; the line says what it was
inline constexpr int kExitSignalBase = 128;

struct ExitMeaning {
    int status;
    std::string_view meaning;
};

// What each status means, for every tool alike.
inline constexpr ExitMeaning kExitMeanings[] = {
    {kExitDone, "done"},
    {kExitNoGl, "no display or no usable GL"},
    {kExitBadInput, "a refused command line, data file, output or missing helper program"},
    {kExitWriteFailed, "writing failed"},
    {kExitStopped, "stopped before its work was done"},
    {kExitFault, "a fault of the tool itself"},
    {kExitSignalBase, "+ the signal when interrupted (130 for Ctrl-C, 143 for SIGTERM)"},
};

// "Exit status: 0 done, 2 a refused ..., 3 writing failed" for the statuses a tool ends with, in the table's order.
std::string exitStatusText(std::initializer_list<int> statuses);

// How a piece of work ended: its status and the line that says so ("" says nothing), with the warnings met on
// the way, which are said before it.
struct Outcome {
    int status = kExitDone;
    std::string line;
    std::vector<std::string> warnings;
};

inline Outcome done(std::string line = {}) { return {kExitDone, std::move(line), {}}; }
inline Outcome refused(std::string line) { return {kExitBadInput, std::move(line), {}}; }
inline Outcome failed(int status, std::string line) { return {status, std::move(line), {}}; }

// "TOOL: LINE" on standard error.
void sayLine(std::string_view tool, const std::string& line);

// "TOOL: LINE" on standard output: news of the work, not a problem ("saved orvanth-view-1.000s.png").
void tellLine(std::string_view tool, const std::string& line);

// What a tool's body may say before it ends: a warning that matters while it still runs.
struct ToolVoice {
    std::string_view tool;
    void warn(const std::string& line) const { sayLine(tool, line); }
};

// Runs the body and says its outcome (warnings, then the line) on standard error; returns the exit status. An
// exception the body lets through ends the tool the same way, as kExitFault with its message.
int runTool(std::string_view tool, const std::function<Outcome(const ToolVoice&)>& body);

}  // namespace orvanth::tools
