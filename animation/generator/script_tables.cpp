// orvanth-script-tables SCRIPT OUTPUT.cpp: the build's step from the script's text to the demo's constant key
// tables. Reads SCRIPT with the script's reader; writes the track table, each float as an exact hexadecimal
// literal. A script that does not read stops the build with the reader's one line and status 2.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "animation/script_text.h"

namespace {

using namespace orvanth;

std::string literal(float value) {
    char text[48];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::hex);
    std::string digits(text, result.ptr);
    const bool negative = digits[0] == '-';
    return (negative ? "-0x" + digits.substr(1) : "0x" + digits) + "f";
}

std::string tablesSource(const script::Script& script, const std::string& from) {
    std::string out = "// Made by the build from " + from + ": the script's key tables. Do not edit.\n";
    out += "#include \"animation/parameter_tracks.h\"\n\nnamespace orvanth {\n\nnamespace {\n\n";
    for (int track = 0; track < script::kScriptTrackCount; ++track) {
        const int components = kTrackShapes[track].componentCount;
        out += "// " + std::string(kTrackShapes[track].name) + "\n";
        out += "constexpr float kKeys" + std::to_string(track) + "[] = {\n";
        for (const script::Key& key : script.tracks[track].keys) {
            out += "    " + literal(key.time);
            for (int k = 0; k < components; ++k) out += ", " + literal(key.values[k]);
            out += ",\n";
        }
        out += "};\n\n";
    }
    out += "}  // namespace\n\n";
    out += "static_assert(kTrackShapes.size() == kTrackCount, \"the script keys one track per parameter slot\");\n\n";
    out += "constinit const TrackTable kParameterTracks{{\n";
    for (int track = 0; track < script::kScriptTrackCount; ++track) {
        const std::string keys = "kKeys" + std::to_string(track);
        out += "    {kTrackShapes[" + std::to_string(track) + "].name, " +
               std::to_string(kTrackShapes[track].componentCount) + ", " +
               std::to_string(script.tracks[track].keys.size()) + ", " + keys + "},\n";
    }
    out += "}};\n\n}  // namespace orvanth\n";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "orvanth-script-tables: usage: orvanth-script-tables SCRIPT OUTPUT.cpp\n");
        return 2;
    }
    const script::ScriptRead read = script::readScriptFile(argv[1]);
    if (!read.script) {
        std::fprintf(stderr, "%s\n", read.problem.c_str());
        return 2;
    }
    const std::string source = tablesSource(*read.script, std::filesystem::path(argv[1]).filename().string());
    const std::string partial = std::string(argv[2]) + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << source;
        if (!out.flush()) {
            std::fprintf(stderr, "orvanth-script-tables: %s: cannot be written\n", partial.c_str());
            return 3;
        }
    }
    if (std::rename(partial.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "orvanth-script-tables: %s: cannot be written\n", argv[2]);
        return 3;
    }
    return 0;
}
