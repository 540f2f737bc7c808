#include "tests/support/wine_teardown.h"

#include <map>
#include <regex>
#include <sstream>
#include <vector>

namespace orvanth::test {

namespace {

// A trace line: "TIME:PID:TID:CLASS:CHANNEL:FUNCTION TEXT".
struct TraceLine {
    std::string time;
    std::string process;
    std::string thread;
    std::string rest;  // from the class on
};

std::optional<TraceLine> parse(const std::string& line) {
    static const std::regex form(R"re(^([0-9]+\.[0-9]+):([0-9a-fA-F]+):([0-9a-fA-F]+):(.*)$)re");
    std::smatch parts;
    if (!std::regex_match(line, parts, form)) return std::nullopt;
    return TraceLine{parts[1], parts[2], parts[3], parts[4]};
}

// The line of the trace where the demo's own program is loaded: its process and main thread.
const std::regex loadedDemo(R"re(^trace:loaddll:build_module Loaded L".*\\orvanth\.exe" at )re");

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::optional<WineTeardownCrash> wineTeardownCrash(std::string_view trace) {
    static const std::regex renamed(R"re(^warn:threadname:.*renamed to L"(.*)")re");
    static const std::regex exitCall(R"re(^trace:msvcrt:exit \((-?[0-9]+)\))re");
    static const std::regex fault(R"re(^trace:seh:([a-z_]+) (code=[cC][0-9a-fA-F]{7} .*)$)re");

    std::optional<TraceLine> start;
    std::map<std::string, std::string> names;
    std::optional<std::pair<std::string, int>> exited;  // when, with which status
    struct Fault {
        std::string time;
        std::string thread;
        std::string function;  // where Wine caught it
        std::string detail;    // its code, address and thread, as traced
    };
    std::optional<Fault> firstFault;
    bool mainFaulted = false;
    std::smatch found;
    for (const std::string& text : linesOf(trace)) {
        const std::optional<TraceLine> line = parse(text);
        if (!line) continue;
        if (!start) {
            if (std::regex_search(line->rest, loadedDemo)) start = line;
            continue;
        }
        if (line->process != start->process) continue;
        const bool onMain = line->thread == start->thread;
        if (std::regex_search(line->rest, found, renamed)) names[line->thread] = found[1];
        if (onMain && !exited && std::regex_search(line->rest, found, exitCall)) {
            exited = {line->time, std::stoi(found[1])};
        }
        if (std::regex_search(line->rest, found, fault)) {
            if (onMain) mainFaulted = true;
            if (!firstFault) firstFault = Fault{line->time, line->thread, found[1], found[2]};
        }
    }
    if (!exited || !firstFault || mainFaulted) return std::nullopt;
    if (std::stod(firstFault->time) < std::stod(exited->first)) return std::nullopt;
    if (firstFault->function != "handle_syscall_fault") return std::nullopt;
    std::string thread = firstFault->thread;
    if (const auto name = names.find(thread); name != names.end()) thread += " (" + name->second + ")";
    std::ostringstream account;
    account << "the demo returned " << exited->second << " (exit() at " << exited->first
            << " s), then Wine crashed ending the process: its thread " << thread
            << " faulted in its system-call layer at " << firstFault->time << " s (" << firstFault->detail << ")";
    return WineTeardownCrash{exited->second, account.str()};
}

std::string wineRunSummary(std::string_view trace) {
    static const std::regex telling(R"re(^(warn:threadname:|trace:msvcrt:exit \(|err:))re"
                                    R"re(|^trace:seh:[a-z_]+ code=[cC][0-9a-fA-F]{7} |returning to user mode)re");
    std::optional<std::string> process;
    std::vector<std::string> kept;
    for (const std::string& text : linesOf(trace)) {
        const std::optional<TraceLine> line = parse(text);
        if (!line) {
            if (text.starts_with("wine: ")) kept.push_back(text);
            continue;
        }
        if (!process && std::regex_search(line->rest, loadedDemo)) process = line->process;
        if (process && line->process == *process && std::regex_search(line->rest, telling)) kept.push_back(text);
    }
    std::string summary;
    for (std::size_t i = kept.size() > 20 ? kept.size() - 20 : 0; i < kept.size(); ++i) summary += kept[i] + "\n";
    return summary;
}

std::string withoutWineLines(std::string_view output) {
    static const std::regex wineLine(R"re(^([0-9]+\.[0-9]+:)?([0-9a-fA-F]+:){1,2}(trace|warn|fixme|err):|^wine: )re");
    std::string kept;
    for (const std::string& line : linesOf(output)) {
        if (!std::regex_search(line, wineLine)) kept += line + "\n";
    }
    return kept;
}

}  // namespace orvanth::test
