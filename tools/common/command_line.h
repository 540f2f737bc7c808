#pragma once
// The tools' command lines through CLI11. Each tool declares its options once on a CLI::App, checked by the
// validators here, and reads its arguments with readCommandLine: the checks, their messages and --help all come
// from those declarations.
#include <CLI/CLI.hpp>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/option_values.h"

namespace orvanth::tools {

// What every tool's command line shares, set before its options are declared: -h and --help, a flag that takes no
// value, and the layout of the help.
void setUpCommandLine(CLI::App& app, const std::string& description);

// Validators for option values. Each reads the whole text strictly, refuses with a message saying what was given
// and what is wanted, and describes the values it takes (--help shows that beside the option).
// The numeric ones also rewrite the text into a form that CLI11's own conversion reads as exactly the number they
// read (it would take a leading 0 for octal, and round a decimal twice through long double), so they are attached
// with transform(), which lets a validator change the text; check() would keep the text as given.
CLI::Validator wholeNumberIn(WholeRange range);               // "1 to 240"
CLI::Validator wholeNumberAmong(std::span<const int> values);  // "1, 2, 4 or 8"; `values` must outlive the app
CLI::Validator secondsIn(double low, double high);             // a finite decimal number of seconds
CLI::Validator pictureSizeIn(WholeRange sides);                // WIDTHxHEIGHT
CLI::Validator notEmpty();

// The value of a --size that pictureSizeIn took.
PictureSize pictureSizeOf(const std::string& text);

struct CommandLineRead {
    bool help = false;  // --help or -h: the app's help goes to standard output, status 0
    std::string error;  // one line when the command line is refused; "" when it was read
};

// Parses `args` (the words after the program's name) into what `app` declared.
CommandLineRead readCommandLine(CLI::App& app, const std::vector<std::string_view>& args);

}  // namespace orvanth::tools
